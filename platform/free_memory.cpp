#include "platform/free_memory.h"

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
