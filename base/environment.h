#pragma once
// Settings the user gives in the environment.

#include <cstdint>
#include <optional>

// The bytes of a whole number of MiB in the environment variable name, when
// it is set to digits only and names fewer than limitMiB MiB; else nothing.
std::optional<std::uint64_t> MiBFromEnvironment(const char* name, std::uint64_t limitMiB);
