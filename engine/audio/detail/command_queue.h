// Internal: a bounded single-producer single-consumer ring, lock-free and allocation-free
// after construction. The producer is the main thread, the consumer the mixer.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace eng::detail {

template <typename T, size_t Capacity>
class SpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer only. False when full.
    bool TryPush(const T& item) {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= Capacity) return false;
        items_[tail & (Capacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Consumer only. False when empty.
    bool TryPop(T& out) {
        const uint64_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = items_[head & (Capacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    // Items ever popped: with in-order consumption, item n (1-based) was applied once
    // popped() >= n.
    uint64_t popped() const { return head_.load(std::memory_order_acquire); }
    uint64_t pushed() const { return tail_.load(std::memory_order_relaxed); }

private:
    std::array<T, Capacity> items_{};
    alignas(64) std::atomic<uint64_t> head_{0};
    alignas(64) std::atomic<uint64_t> tail_{0};
};

} // namespace eng::detail
