#include "Failure.h"

#include <cerrno>

namespace larkspan {

Failure FailureFromErrno(int error, const QString& what) {
    switch (error) {
        case EACCES:
        case EPERM:
            return Failure(FailureNumber::kPermissionDenied, what);
        case ENOENT:
        case ENOTDIR:
            return Failure(FailureNumber::kPathNotFound, what);
        default:
            // The folder scan drops a folder only for the two above: anything else
            // (a loop of links, a device error) leaves it in the list.
            return Failure(FailureNumber::kPathFileAccessError, what);
    }
}

}  // namespace larkspan
