#include "OutputFile.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FileChecks.h"
#include "TemporaryJournal.h"
#include "conversion/office/OfficeTexts.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

QString temporaryNameFor(const QString& output, const QString& extension) {
    // Hidden, unique, and in the output's own folder so the final rename cannot
    // cross file systems.
    for (;;) {
        const QString candidate =
            ExtractFolder(output) + TemporaryNamePrefix() +
            QStringLiteral("%1.%2")
                .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'))
                .arg(extension);
        if (!PathExists(candidate)) return candidate;
    }
}

// A store cut short by a full device leaves a file the format check refuses:
// the device is named then, not the format.
Failure NotWrittenAsFormat(const QString& temporary, const QString& output,
                           const OutputFormat& format) {
    constexpr qint64 kProbeBytes = 64 * 1024;
    const CheckProblem problem =
        OutputFolderError(output, std::max(kProbeBytes, FileSize(temporary)));
    if (problem.error == ENOSPC || problem.error == EDQUOT)
        return FailureFromErrno(
            problem.error,
            QStringLiteral("%1 could not be written whole: %2").arg(output, problem.text));
    return Failure(FailureNumber::kAutomationError, NotWrittenAsText(output, format.description));
}

Failure CannotWrite(const QString& output, int error) {
    return FailureFromErrno(error, QStringLiteral("%1 cannot be written: %2")
                                       .arg(output, QString::fromLocal8Bit(std::strerror(error))));
}

void CarryModificationTime(const QString& path, const SourceIdentity& source) {
    if (const int error = SetModificationTime(path, source.seconds, source.nanoseconds); error != 0)
        throw CannotWrite(path, error);
}

void MoveReplacing(const QString& from, const QString& to) {
    if (const int error = RenameFile(from, to); error != 0) throw CannotWrite(to, error);
}

// Never replaces a file at `to`: false when one is there.
bool MoveIfAbsent(const QString& from, const QString& to) {
    const int error = RenameFile(from, to, Replacing::kNever);
    if (error == EEXIST) return false;
    if (error != 0) throw CannotWrite(to, error);
    return true;
}

}  // namespace

OutputFile::OutputFile(QString output, const OutputFormat& format, qint64 officeProcessId)
    : output_(std::move(output)),
      format_(format),
      temporary_(temporaryNameFor(output_, format.extension)),
      created_(QDateTime::currentDateTime()),
      writer_(officeProcessId),
      folder_(FolderIdentityOf(ExtractFolder(output_))) {
    TemporaryJournal::forThisProgram().add(temporary_, created_, writer_);
}

OutputFile::~OutputFile() {
    if (!committed_) RemoveTemporaryWithCompanions(temporary_, 0, created_);
    TemporaryJournal::forThisProgram().drop(temporary_);
}

void OutputFile::setWriter(qint64 officeProcessId) {
    writer_ = officeProcessId;
    TemporaryJournal::forThisProgram().setWriter(temporary_, officeProcessId);
}

OfficeStoreFiles OutputFile::storeFiles() const {
    return {ExtractFolder(temporary_), writer_, created_};
}

void OutputFile::checkFolder() const {
    CheckOutputFolderUnchanged(output_, folder_);
}

bool OutputFile::commit(const QDateTime& notBefore,
                        const std::function<void(const QString& temporary)>& checkContent,
                        const Replaceable& replaceable) {
    const QDateTime written = ModificationTime(temporary_);
    if (!written.isValid()) throw Failure(FailureNumber::kFileNotFound, DidNotWriteText(output_));
    // File times may be rounded down to the second.
    if (written.addSecs(1) < notBefore)
        throw Failure(FailureNumber::kFileNotFound, DidNotWriteDuringRunText(output_));
    if (!formatChecked_ && !format_.check(temporary_))
        throw NotWrittenAsFormat(temporary_, output_, format_);
    if (checkContent) checkContent(temporary_);
    if (sourceTime_) CarryModificationTime(temporary_, *sourceTime_);
    checked_ = true;
    checkFolder();
    switch (replaceable.kind) {
        case Replaceable::Kind::kAny:
            break;
        case Replaceable::Kind::kNone:
            return placeAt(output_);
        case Replaceable::Kind::kOnly:
            return replacePlanned(replaceable.planned);
    }
    MoveReplacing(temporary_, output_);
    return placed();
}

// Swaps the output in, then looks at what it took the place of: a file other
// than the planned one (another run's output, put there since) is swapped back
// and left as it is. A file system that cannot swap is looked at before the
// rename, which leaves a moment for a race.
bool OutputFile::replacePlanned(const SourceIdentity& planned) {
    const int error = ExchangeFiles(temporary_, output_);
    if (error == ENOENT) return placeAt(output_);  // the planned file went
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        if (IdentityOf(output_) != planned) return placeAt(output_);
        MoveReplacing(temporary_, output_);
        return placed();
    }
    if (error != 0) throw CannotWrite(output_, error);
    // The file that was at the output is under the temporary's name now.
    if (IdentityOf(temporary_) == planned) return placed();
    if (const int back = ExchangeFiles(temporary_, output_); back != 0)
        throw CannotWrite(output_, back);
    return placeAt(output_);
}

bool OutputFile::placeAt(const QString& output) {
    Q_ASSERT(checked_ && !committed_);
    checkFolder();
    if (!MoveIfAbsent(temporary_, output)) return false;
    output_ = output;
    return placed();
}

bool OutputFile::placed() {
    committed_ = true;
    // An office that still has the document open, or died with it, keeps a lock
    // under the temporary name.
    RemoveTemporaryWithCompanions(temporary_, 0, created_);
    return true;
}

}  // namespace larkspan
