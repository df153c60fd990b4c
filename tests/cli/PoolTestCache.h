#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace larkspan::cli {

// The journal of temporaries goes into a cache folder of the pool tests' own,
// chosen before any test opens it.
inline const QTemporaryDir& cacheFolder() {
    static QTemporaryDir folder;
    return folder;
}
inline const bool kCacheRedirected = [] {
    qputenv("XDG_CACHE_HOME", cacheFolder().path().toLocal8Bit());
    return true;
}();

}  // namespace larkspan::cli
