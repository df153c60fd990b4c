/*
 * Reads a path's file status and turns it into comparable identities; a path whose status cannot
 * be read yields nullopt.
 */
#include "SourceIdentity.h"

#include "platform/Paths.h"

namespace larkspan {

std::optional<SourceIdentity> IdentityOf(const QString& path) {
    const auto status = StatusOf(path);
    if (!status) return std::nullopt;
    // Size and time to the nanosecond together tell a rewrite apart from the file it replaced.
    return SourceIdentity{status->device, status->inode, status->size, status->seconds,
                          status->nanoseconds};
}

std::optional<FolderIdentity> FolderIdentityOf(const QString& folder) {
    const auto status = StatusOf(folder);
    if (!status) return std::nullopt;
    // A folder takes its birth time instead, which stays the same while its files change.
    return FolderIdentity{status->device, status->inode, BirthTime(folder)};
}

}  // namespace larkspan
