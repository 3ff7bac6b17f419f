// Large blocks go back to the system when freed, however large a block was freed before.
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/memory_policy.h"

namespace {

// Bytes the heap holds free (resident, not returned).
size_t HeldFree() { return mallinfo2().fordblks; }

TEST(MemoryPolicy, APictureFreedAfterALargeTargetIsReturnedNotKept) {
    glacimel::UseReturningLargeBlocks();
    const size_t before = HeldFree();
    // A multisampled capture target, then a full-screen picture, each written and freed.
    for (size_t bytes : {size_t{8} << 20, size_t{2} << 20}) {
        void* block = std::malloc(bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, bytes);
        std::free(block);
    }
    EXPECT_LT(HeldFree(), before + (size_t{1} << 20)) << "the freed picture stayed in the heap " << before << " " << HeldFree() << " " << mallinfo2().hblkhd << " " << mallinfo2().arena;
}

} // namespace
#endif
