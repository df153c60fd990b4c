#include "SourceIdentity.h"

#include "platform/Paths.h"

namespace larkspan {

std::optional<SourceIdentity> IdentityOf(const QString& path) {
    const auto status = StatusOf(path);
    if (!status) return std::nullopt;
    return SourceIdentity{status->device, status->inode, status->size, status->seconds,
                          status->nanoseconds};
}

}  // namespace larkspan
