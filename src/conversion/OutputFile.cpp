#include "OutputFile.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "TemporaryJournal.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

QString temporaryNameFor(const QString& output, const QString& extension) {
    // Hidden, unique, and in the output's own folder so the final rename cannot
    // cross file systems.
    for (;;) {
        const QString candidate =
            ExtractFolder(output) +
            QStringLiteral(".~larkspan-%1-%2.%3")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'))
                .arg(extension);
        if (!PathExists(candidate)) return candidate;
    }
}

}  // namespace

OutputFile::OutputFile(QString output, const OutputFormat& format, qint64 officeProcessId)
    : output_(std::move(output)),
      format_(format),
      temporary_(temporaryNameFor(output_, format.extension)),
      created_(QDateTime::currentDateTime()),
      writer_(officeProcessId) {
    TemporaryJournal::forThisProgram().add(temporary_, created_, writer_);
}

OutputFile::~OutputFile() {
    if (!committed_) RemoveTemporaryWithCompanions(temporary_, writer_, created_);
    TemporaryJournal::forThisProgram().drop(temporary_);
}

void OutputFile::setWriter(qint64 officeProcessId) {
    writer_ = officeProcessId;
    TemporaryJournal::forThisProgram().setWriter(temporary_, officeProcessId);
}

void OutputFile::commit(const QDateTime& notBefore,
                        const std::function<void(const QString& temporary)>& checkContent) {
    const QDateTime written = ModificationTime(temporary_);
    if (!written.isValid())
        throw Failure(FailureNumber::kFileNotFound,
                      QStringLiteral("The office did not write %1").arg(output_));
    // File times may be rounded down to the second.
    if (written.addSecs(1) < notBefore)
        throw Failure(FailureNumber::kFileNotFound,
                      QStringLiteral("The office did not write %1 during this run").arg(output_));
    if (!format_.check(temporary_))
        throw Failure(FailureNumber::kAutomationError,
                      QStringLiteral("The office wrote %1, but not as a %2 document")
                          .arg(output_, format_.description));
    if (checkContent) checkContent(temporary_);
    if (std::rename(NativePath(temporary_).constData(), NativePath(output_).constData()) != 0)
        throw Failure(
            errno == EACCES ? FailureNumber::kPermissionDenied : FailureNumber::kPathNotFound,
            QStringLiteral("%1 cannot be written: %2")
                .arg(output_, QString::fromLocal8Bit(std::strerror(errno))));
    committed_ = true;
    // An office that still has the document open, or died with it, keeps a lock
    // under the temporary name.
    RemoveTemporaryWithCompanions(temporary_, 0, created_);
}

}  // namespace larkspan
