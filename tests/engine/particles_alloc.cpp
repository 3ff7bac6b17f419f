// Global operator new/delete replaced by malloc/free with a switchable counter. Kept in
// its own file so no test sees both halves inlined.
#include "tests/engine/particles_alloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};
// Out of line so a debugger can stop on it to see who allocated.
[[gnu::noinline]] void Counted() { gCount.fetch_add(1, std::memory_order_relaxed); }
} // namespace

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) Counted();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace eng::test {
void StartCountingAllocations() {
    gCount = 0;
    gCounting = true;
}
long StopCountingAllocations() {
    gCounting = false;
    return gCount.load();
}
} // namespace eng::test
