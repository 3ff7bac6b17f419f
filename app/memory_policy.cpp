#include "app/memory_policy.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace glacimel {

void UseReturningLargeBlocks() {
#if defined(__GLIBC__)
    // Setting either value by hand also stops glibc adjusting both on its own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
#endif
}

} // namespace glacimel
