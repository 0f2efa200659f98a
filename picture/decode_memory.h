#pragma once
// libjpeg's whole-picture work arrays (the coefficients of a progressive or
// multi-scan file, the picture kept for two-pass colour quantisation) may take
// up to 1 GiB per decode. Every decode running at once draws them from one
// allowance, so the process never holds more than that however many workers
// decode: a decode whose arrays do not fit waits until running decodes have
// given theirs back. The engine owns the program's one allowance.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TDecodeMemory {
public:
    explicit TDecodeMemory(std::uint64_t limit) : limit_(limit) {}
    TDecodeMemory(const TDecodeMemory&) = delete;
    TDecodeMemory& operator=(const TDecodeMemory&) = delete;

    std::uint64_t Limit() const { return limit_; }
    // Waits until bytes (at most the limit) fit beside what is drawn, then
    // draws them. Returns what was drawn, to be given back.
    std::uint64_t Draw(std::uint64_t bytes);
    void GiveBack(std::uint64_t bytes);

    std::uint64_t Drawn() const;
    // The most drawn at once since the last ResetPeak.
    std::uint64_t Peak() const;
    void ResetPeak();

private:
    mutable std::mutex mutex_;
    std::condition_variable givenBack_;
    const std::uint64_t limit_;
    std::uint64_t drawn_ = 0;
    std::uint64_t peak_ = 0;
};
