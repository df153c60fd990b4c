#include "SourceIdentity.h"

#include <sys/stat.h>

#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {

std::optional<SourceIdentity> IdentityOf(const QString& path) {
    struct stat status {};
    try {
        if (::stat(NativePath(path).constData(), &status) != 0) return std::nullopt;
    } catch (const Failure&) {
        return std::nullopt;  // no file can carry the name
    }
    return SourceIdentity{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino),
                          static_cast<qint64>(status.st_size),
                          static_cast<qint64>(status.st_mtim.tv_sec),
                          static_cast<qint64>(status.st_mtim.tv_nsec)};
}

}  // namespace larkspan
