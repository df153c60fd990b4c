#pragma once

#include <QString>
#include <optional>

namespace larkspan {

// What tells one state of a source from another: a file saved, truncated or
// replaced under the same name has another identity.
struct SourceIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    bool operator==(const SourceIdentity&) const = default;
};

// The identity of the file a path names now, following links; none when it
// names nothing.
std::optional<SourceIdentity> IdentityOf(const QString& path);

// What tells a folder from another made at its path since: its device, inode
// and the time it was made (which stays while files come and go in it).
struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 born = 0;

    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> FolderIdentityOf(const QString& folder);

}  // namespace larkspan
