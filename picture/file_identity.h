#pragma once
// Which file, with which contents, a picture was loaded from: device, inode,
// size, and modification and change times to the nanosecond. A file replaced
// (new inode) or written to (new change time) no longer has the same identity.

#include <cstdint>

struct stat;

struct TFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const TFileIdentity&) const = default;
};

TFileIdentity FileIdentity(const struct stat& info);
