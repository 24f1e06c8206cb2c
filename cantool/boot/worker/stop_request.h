#pragma once
#include <atomic>

// A request to stop the running operation (a transfer, the automatic
// sequence, a device search) after its current block. Any thread may make
// it, and so may a signal handler: request() is one store to a lock-free
// atomic. It stays made until clear(): the one who starts the next
// operation clears it.
class StopRequest {
public:
    static_assert(std::atomic<bool>::is_always_lock_free);

    void request() noexcept { flag_.store(true, std::memory_order_release); }
    bool requested() const noexcept { return flag_.load(std::memory_order_acquire); }
    void clear() noexcept { flag_.store(false, std::memory_order_release); }
    // For a wait that checks a plain flag at its pauses (the link's).
    const std::atomic<bool>& flag() const noexcept { return flag_; }

private:
    std::atomic<bool> flag_{false};
};
