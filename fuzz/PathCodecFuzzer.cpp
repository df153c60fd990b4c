// File names are bytes: every byte string decodes to a text that gives the same
// bytes back, and every text either gives bytes that decode to it or fails.
#include <QUrl>
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace larkspan;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = PathFromNative(bytes);
    if (NativePath(path) != bytes) std::abort();

    // A file name holds no NUL; the office's URL of it comes back as the same path.
    if (!bytes.contains('\0')) {
        const QString absolute = PathFromNative("/" + bytes);
        if (PathFromFileUrl(QUrl(FileUrl(absolute))) != absolute) std::abort();
    }

    // The same bytes read as UTF-16 text, lone surrogates and all.
    const QString text(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    try {
        if (PathFromNative(NativePath(text)) != text) std::abort();
    } catch (const Failure& failure) {
        if (failure.number() != FailureNumber::kBadFileName) std::abort();
    }
    return 0;
}
