#include "CompoundFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

#include "Word97Bytes.h"
#include "conversion/office/OfficeLimits.h"

namespace larkspan::word97 {
namespace {

// Where the text stream's header says which table stream holds its tables.
constexpr qint64 kFlagsOffset = 0x0A;
constexpr quint16 kTableStreamOne = 0x0200;
// Streams are read in pieces of this size: libgsf hands out at most its own buffer.
constexpr gsf_off_t kReadPiece = 64 * 1024;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

// A stream the file lacks is empty, or a failure when it is `required`.
QByteArray readStream(GsfInfile* file, const char* name, bool required = true) {
    const Owned<GsfInput> stream(gsf_infile_child_by_name(file, name));
    if (!stream && !required) return QByteArray();
    if (!stream) throw Damaged(QStringLiteral("it has no %1 stream").arg(QLatin1String(name)));
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0 || size > Word97Limits::kStreamBytes)
        throw Damaged(QStringLiteral("its %1 stream is larger than %2 MiB")
                          .arg(QLatin1String(name))
                          .arg(Word97Limits::kStreamBytes >> 20));
    // Grown as it is read: a damaged directory may claim more than the file holds.
    QByteArray bytes;
    for (gsf_off_t at = 0; at < size;) {
        const gsf_off_t piece = std::min(kReadPiece, size - at);
        const guint8* read = gsf_input_read(stream.get(), static_cast<size_t>(piece), nullptr);
        if (!read)
            throw Damaged(QStringLiteral("its %1 stream ends early").arg(QLatin1String(name)));
        bytes.append(reinterpret_cast<const char*>(read), static_cast<qsizetype>(piece));
        at += piece;
    }
    return bytes;
}

}  // namespace

Word97Streams ReadWord97Streams(const QByteArray& file) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });
    // The memory stays the caller's: libgsf reads it in place.
    const Owned<GsfInput> input(gsf_input_memory_new(
        reinterpret_cast<const guint8*>(file.constData()), file.size(), FALSE));
    if (!input) throw Damaged(QStringLiteral("it could not be opened"));
    GError* error = nullptr;
    const Owned<GsfInfile> compound(gsf_infile_msole_new(input.get(), &error));
    if (!compound) {
        const QString why = error ? QString::fromUtf8(error->message) : QString();
        if (error) g_error_free(error);
        throw Damaged(QStringLiteral("it is no compound file (%1)").arg(why));
    }
    Word97Streams streams;
    streams.word = readStream(compound.get(), "WordDocument");
    const Bytes word(streams.word, "text");
    word.need(0, kFlagsOffset + 2, "the file's header");
    streams.table =
        readStream(compound.get(), word.u16(kFlagsOffset) & kTableStreamOne ? "1Table" : "0Table");
    streams.data = readStream(compound.get(), "Data", false);
    return streams;
}

}  // namespace larkspan::word97
