// The lines of a --files-from list: each path is kept byte for byte.
#include <QBuffer>
#include <cstdlib>

#include "FuzzInput.h"
#include "cli/SourceCollector.h"
#include "platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace larkspan;
    QByteArray bytes = fuzz::bytesOf(data, size);
    QBuffer list(&bytes);
    list.open(QIODevice::ReadOnly);
    const QStringList paths = cli::ReadPathList(list);
    QByteArray lines;
    for (const QString& path : paths) {
        const QByteArray native = NativePath(path);
        if (native.isEmpty() || native.contains('\n')) std::abort();
        lines += native + "\r\n";
    }
    // Written back one a line, the paths read as themselves (a path may end in a
    // carriage return: the list's own line end is then needed to keep it).
    QBuffer again(&lines);
    again.open(QIODevice::ReadOnly);
    if (cli::ReadPathList(again) != paths) std::abort();
    return 0;
}
