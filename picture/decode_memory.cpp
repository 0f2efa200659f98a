/*
 * Keeps a thread-shared count of bytes drawn against a fixed limit. Draw waits on a condition
 * variable until a request fits, and GiveBack lowers the count and wakes all waiters.
 */
#include "picture/decode_memory.h"

#include <algorithm>


std::uint64_t TDecodeMemory::Draw(std::uint64_t bytes) {
    // Capped so that an oversized request is still granted once nothing else is drawn, rather than
    // waiting forever.
    bytes = std::min(bytes, limit_);
    std::unique_lock lock(mutex_);
    givenBack_.wait(lock, [&] { return drawn_ + bytes <= limit_; });
    drawn_ += bytes;
    peak_ = std::max(peak_, drawn_);
    return bytes;
}

void TDecodeMemory::GiveBack(std::uint64_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        drawn_ -= std::min(bytes, drawn_);
    }
    givenBack_.notify_all();
}

std::uint64_t TDecodeMemory::Drawn() const {
    const std::lock_guard lock(mutex_);
    return drawn_;
}

std::uint64_t TDecodeMemory::Peak() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

void TDecodeMemory::ResetPeak() {
    const std::lock_guard lock(mutex_);
    peak_ = drawn_;
}
