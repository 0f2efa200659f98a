#pragma once
// System calls that a signal may interrupt before they did anything.

#include <cerrno>

// Runs call again while it fails with EINTR; returns what it returned last.
template <typename Call>
auto RetryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR))
            return result;
    }
}

#include <cstddef>

// Writes all size bytes at data to fd, going on after short writes and
// interruptions; false when a write fails (errno tells why).
bool WriteAll(int fd, const void* data, std::size_t size);
