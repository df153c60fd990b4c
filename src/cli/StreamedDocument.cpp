/*
 * Handles a document given as "-". CheckStreaming rejects options that need files, folders or
 * several sources; StreamedDocument copies standard input into a file in a private work folder,
 * keeping any problem in problem_ instead of throwing; shown rewrites a finished record so its
 * paths read "(standard input)" and "(standard output)"; SendOutput copies the converted file to a
 * stream and answers the reason it could not, or an empty string.
 */
#include "StreamedDocument.h"

#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstring>

#include "conversion/WorkFolder.h"
#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

const QString kStandardInput = QStringLiteral("(standard input)");
const QString kStandardOutput = QStringLiteral("(standard output)");
constexpr qsizetype kPieceBytes = 64 * 1024;

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Copies 64 KiB at a time until the end of input, retrying a read interrupted by a signal; answers
// 0 at the end, else the failing read's errno or the write's error.
int copyInput(int input, WritableFile& file) {
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(input, piece.data(), static_cast<size_t>(piece.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        // Only the bytes read are written: a read of 100 bytes writes 100, not the whole piece.
        if (const int error = file.write(QByteArrayView(piece).first(got)); error != 0)
            return error;
    }
}

}  // namespace

bool IsStreaming(const Options& options) {
    return options.paths.contains(QStringLiteral("-"));
}

void CheckStreaming(const Options& options) {
    if (options.paths.size() != 1 || !options.filesFrom.isEmpty())
        throw UsageError(
            QStringLiteral("- (standard input) is one document: it takes no other "
                           "file, folder or --files-from"));
    if (!options.outFolder.isEmpty())
        throw UsageError(QStringLiteral("--out: the output of - goes to standard output"));
    if (!options.shard.isWhole())
        throw UsageError(QStringLiteral("--shard: - (standard input) is one document"));
    if (!options.comparePages.isEmpty())
        throw UsageError(QStringLiteral("--compare-pages needs files: - has none to draw"));
}

StreamedDocument::StreamedDocument(int input)
    : folder_(std::make_unique<WorkFolder>(QStringLiteral("stream"))) {
    // Without a work folder there is nowhere to keep the input; source_ stays empty.
    if (!folder_->problem().isEmpty()) {
        problem_ = folder_->problem();
        return;
    }
    // Named as any Writer document: the office tells a template or an older
    // package by its contents.
    source_ = folder_->path() + QStringLiteral("/document.odt");
    int error = 0;
    {
        // Made new and readable by the owner only.
        WritableFile file(source_, WritableFile::Opening::kNew, 0600);
        error = file.isOpen() ? copyInput(input, file) : file.openError();
    }
    if (error != 0)
        problem_ = QStringLiteral("the standard input cannot be kept in %1: %2")
                       .arg(folder_->path(), reason(error));
}

StreamedDocument::~StreamedDocument() = default;

FileRecord StreamedDocument::shown(const FileRecord& record) const {
    FileRecord shown = record;
    // Both error and note get every private path replaced by its label.
    for (QString* text : {&shown.error, &shown.note}) {
        if (!record.output.isEmpty()) text->replace(record.output, kStandardOutput);
        text->replace(source_, kStandardInput);
    }
    shown.source = kStandardInput;
    if (!record.output.isEmpty()) shown.output = kStandardOutput;
    return shown;
}

QString SendOutput(const QString& output, std::FILE* stream) {
    ReadableFile file(output);
    if (!file.isOpen()) return QStringLiteral("the output cannot be read");
    // A reader that went answers EPIPE here instead of ending the command
    // before its private folder goes. The offices have ended by now.
    ::signal(SIGPIPE, SIG_IGN);
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (;;) {
        int error = 0;
        // Answers the bytes read, 0 at the end, or a negative count with error set.
        const qint64 got = file.read(piece.data(), piece.size(), &error);
        if (got < 0) return reason(error);
        if (got == 0) break;
        // A short write counts as a failure, reported with errno.
        if (std::fwrite(piece.constData(), 1, static_cast<std::size_t>(got), stream) !=
            static_cast<std::size_t>(got))
            return reason(errno);
    }
    // Buffered bytes count too: a failing flush is reported like a failing write.
    return std::fflush(stream) == 0 ? QString() : reason(errno);
}

}  // namespace larkspan::cli
