/*
 * Fills the four-part version from the build's generated version macros.
 */
#include "platform/version.h"

#include "lintrova_version.h"

namespace lintrova {

Version ProgramVersion() {
  return {LINTROVA_VERSION_MAJOR, LINTROVA_VERSION_MINOR, LINTROVA_VERSION_PATCH, LINTROVA_VERSION_BUILD};
}

}  // namespace lintrova
