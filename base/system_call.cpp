/*
 * Writes a whole buffer to a descriptor, retrying interrupted writes and resuming after partial
 * ones.
 */
#include "base/system_call.h"

#include <unistd.h>

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = RetryOnInterrupt([&] { return ::write(fd, bytes, size); });
        // Zero bytes written also counts as failure, so the loop cannot spin without progress.
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}
