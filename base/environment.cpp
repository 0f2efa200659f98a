/*
 * Reads a whole number of MiB from the environment and returns it in bytes: "512" gives 512 << 20
 * = 536870912.
 */
#include "base/environment.h"

#include <cstdlib>

std::optional<std::uint64_t> MiBFromEnvironment(const char* name, std::uint64_t limitMiB) {
    const char* text = std::getenv(name);
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long mib = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || mib >= limitMiB)
        return std::nullopt;
    return std::uint64_t{mib} << 20;
}
