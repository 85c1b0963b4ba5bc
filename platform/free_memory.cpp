#include "platform/free_memory.h"

// Any C library header defines __GLIBC__ on the GNU C library; without one
// the test below would always fail and nothing would ever be given back.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lintrova {

void ReturnFreeMemoryToSystem() {
#if defined(__GLIBC__)
  // Every arena, including those of the reader threads.
  ::malloc_trim(0);
#endif
}

}  // namespace lintrova
