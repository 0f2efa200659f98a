/*
 * Fills a TFileIdentity from a stat result: device, inode, size and modification and change times,
 * each cast to a fixed-width 64-bit field.
 */
#include "picture/file_identity.h"

#include <sys/stat.h>

TFileIdentity FileIdentity(const struct stat& info) {
    TFileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::int64_t>(info.st_size);
    // Nanoseconds are kept apart from seconds, so two writes within the same second still differ.
    identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    identity.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return identity;
}
