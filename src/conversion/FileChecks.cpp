#include "FileChecks.h"

#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "OutputNames.h"
#include "TemporaryJournal.h"
#include "ZipPackage.h"
#include "conversion/office/OfficeTexts.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

QString folderOf(const QString& output) {
    QString folder = ExtractFolder(output);
    if (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

// The problem an errno names for a folder that was to be written into.
QString folderErrorText(const QString& folder, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("cannot write into %1: permission denied").arg(folder);
        case EROFS:
            return QStringLiteral("%1 is on a read-only file system").arg(folder);
        case ENOSPC:
        case EDQUOT:
            return NoSpaceLeftText(folder);
        case ENOENT:
            return QStringLiteral("cannot write into %1: no such folder").arg(folder);
        case ENOTDIR:
            return QStringLiteral("cannot write into %1: it is not a folder").arg(folder);
        default: {
            QString reason = QString::fromLocal8Bit(std::strerror(error));
            if (!reason.isEmpty()) reason[0] = reason[0].toLower();
            return QStringLiteral("cannot write into %1: %2").arg(folder, reason);
        }
    }
}

// Writes and removes a hidden file of `bytes` bytes; the errno of the first
// failure, or 0.
int tryWriting(const QString& folder, qint64 bytes) {
    const QString name =
        folder + u'/' + TemporaryNamePrefix(QStringLiteral("probe")) +
        QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    int error = 0;
    {
        WritableFile probe(name, WritableFile::Opening::kNew, 0600);
        if (!probe.isOpen()) return probe.openError();
        static const QByteArray block(64 * 1024, '\0');
        for (qint64 left = bytes; left > 0 && error == 0; left -= block.size())
            error = probe.write(QByteArrayView(block).first(std::min<qint64>(left, block.size())));
        // Space is taken for sure only once the data reaches the device.
        if (error == 0) error = probe.sync();
    }
    RemoveFile(name);
    return error;
}

// A source that is no regular file, an empty one, a package of another kind, or
// one the office hangs on.
CheckProblem sourceContentProblem(const QString& source) {
    // A folder or a pipe put in a source's place: a pipe would hold the office
    // until the time limit.
    if (!IsRegularFile(source))
        return {"not_a_file",
                QStringLiteral("%1 is neither a regular file nor a folder.").arg(source)};
    if (FileSize(source) == 0)
        return {"empty_source", QStringLiteral("The document %1 is empty.").arg(source)};
    // The office would call it an input/output error; nothing failed but the
    // guess that a file named as a Writer document is one.
    if (!WriterInputFilter(source).isEmpty() && IsRegularFile(source)) {
        const auto start = ReadFileBytes(source, 2);
        if (start && *start != "PK")
            return {"not_opendocument", QStringLiteral("%1 is no OpenDocument file.").arg(source)};
    }
    const QString mimeType = PackageMimeType(source);
    const QString kind = ForeignPackageKind(mimeType);
    if (!kind.isEmpty())
        return {"not_writer",
                QStringLiteral("The document %1 is no Writer text document: it is %2 (%3).")
                    .arg(source, kind, mimeType)};
    return {};
}

CheckProblem sourceMissing(const QString& source) {
    if (PathExists(source)) return {};
    return {"source_missing", QStringLiteral("%1 no longer exists").arg(source)};
}

void checkSourceContent(const QString& source) {
    if (const CheckProblem problem = sourceContentProblem(source); problem.code)
        throw Failure(FailureNumber::kAutomationError, problem.text);
}

}  // namespace

void CheckOutputIsNotSource(const QString& source, const QString& output) {
    if (SameFile(source, output) || CleanAbsolutePath(source) == CleanAbsolutePath(output))
        throw Failure(FailureNumber::kAutomationError,
                      QStringLiteral("The output %1 is the source itself: the source is left "
                                     "as it is.")
                          .arg(output));
}

void CheckSource(const QString& source) {
    if (const CheckProblem problem = sourceMissing(source); problem.code)
        throw Failure(FailureNumber::kFileNotFound, problem.text);
    checkSourceContent(source);
}

QString ForeignPackageKind(const QString& mimeType) {
    static const QStringList writer{
        QStringLiteral("application/vnd.oasis.opendocument.text"),
        QStringLiteral("application/vnd.oasis.opendocument.text-template"),
        QStringLiteral("application/vnd.sun.xml.writer"),
        QStringLiteral("application/vnd.sun.xml.writer.template"),
        QStringLiteral("application/vnd.sun.xml.writer.web"),
    };
    if (mimeType.isEmpty() || writer.contains(mimeType)) return {};
    static const std::pair<const char*, const char*> kinds[] = {
        {"opendocument.spreadsheet", "a spreadsheet"},
        {"sun.xml.calc", "a spreadsheet"},
        {"opendocument.presentation", "a presentation"},
        {"sun.xml.impress", "a presentation"},
        {"opendocument.graphics", "a drawing"},
        {"sun.xml.draw", "a drawing"},
        {"opendocument.chart", "a chart"},
        {"sun.xml.chart", "a chart"},
        {"opendocument.formula", "a formula"},
        {"sun.xml.math", "a formula"},
        {"opendocument.base", "a database"},
        {"opendocument.database", "a database"},
        {"opendocument.text-master", "a master document"},
        {"sun.xml.writer.global", "a master document"},
        {"opendocument.text-web", "a web page template"},
        {"opendocument.image", "an image"},
    };
    for (const auto& [marker, kind] : kinds) {
        if (mimeType.contains(QLatin1String(marker))) {
            const bool isTemplate = mimeType.endsWith(QLatin1String("-template")) ||
                                    mimeType.endsWith(QLatin1String(".template"));
            return QLatin1String(kind) + (isTemplate ? QStringLiteral(" template") : QString());
        }
    }
    return QStringLiteral("a package of type %1").arg(mimeType);
}

CheckProblem OutputFolderError(const QString& output, qint64 probeBytes) {
    const QString folder = folderOf(output);
    try {
        NativePath(folder);
    } catch (const Failure&) {
        return {};  // left to the office, which names the file
    }
    const auto problem = [&](int error) {
        return CheckProblem{FolderProblemCode(error), folderErrorText(folder, error), error};
    };
    if (const int error = FolderWriteError(folder); error != 0) return problem(error);
    if (probeBytes > 0)
        if (const int error = tryWriting(folder, probeBytes); error != 0) return problem(error);
    return {};
}

void CheckOutputFolder(const QString& output) {
    if (const CheckProblem problem = OutputFolderError(output); problem.code)
        throw FailureFromErrno(problem.error, problem.text);
}

void CheckOutputFolderUnchanged(const QString& output, const std::optional<FolderIdentity>& seen) {
    const QString folder = folderOf(output);
    int error = 0;
    const auto now = StatusOf(folder, &error);
    if (!now) {
        if (error == 0) error = ENOENT;
        throw FailureFromErrno(error, folderErrorText(folder, error));
    }
    if (seen && FolderIdentityOf(folder) != seen)
        throw FailureFromErrno(
            ENOENT,
            QStringLiteral("cannot write into %1: it was removed during the run").arg(folder));
}

const char* FolderProblemCode(int error) {
    return error == ENOSPC || error == EDQUOT ? "no_space" : "output_folder";
}

CheckProblem CodedProblemBeforeOffice(const QString& source, const QString& output) {
    try {
        CheckOutputIsNotSource(source, output);
    } catch (const Failure& failure) {
        return {"output_is_source", failure.description()};
    }
    if (CheckProblem problem = sourceMissing(source); problem.code) return problem;
    if (CheckProblem problem = OutputFolderError(output); problem.code) return problem;
    return sourceContentProblem(source);
}

CheckProblem SourceCheckProblem(const QString& source) {
    if (CheckProblem problem = sourceMissing(source); problem.code) return problem;
    return sourceContentProblem(source);
}

namespace {

// The size of the trial file when nothing better is known: a small document's output.
constexpr qint64 kSmallestProbe = 64 * 1024;

// Whether the office's message names the temporary, as a path or a URL.
bool namesTemporary(const QString& message, const QString& temporary) {
    const QString name = ExtractFileName(temporary);
    if (name.isEmpty()) return false;
    if (message.contains(name) ||
        message.contains(QUrl::toPercentEncoding(name, QByteArrayLiteral("~"))))
        return true;
    return message.contains(QUrl::fromLocalFile(temporary).toString(QUrl::FullyEncoded));
}

}  // namespace

CheckProblem CodedOfficeFailure(const QString& source, const QString& output,
                                const QString& temporary, const QString& officeMessage,
                                const char* officeCode) {
    if (CheckProblem problem = sourceMissing(source); problem.code) return problem;
    // A failure to store names the temporary; only then is the folder tried with
    // a file of about the output's size, which finds a device that has filled up.
    if (namesTemporary(officeMessage, temporary)) {
        const qint64 probe = std::max(kSmallestProbe, FileSize(source));
        if (CheckProblem problem = OutputFolderError(output, probe); problem.code) return problem;
    }
    // An office may also stop, or fail in its own words, while its output cannot
    // grow: a device with no block left is named whatever the office said.
    if (CheckProblem problem = OutputFolderError(output);
        problem.error == ENOSPC || problem.error == EDQUOT)
        return problem;
    QString message = WithoutSourceLocations(officeMessage);
    if (!temporary.isEmpty()) {
        try {
            message.replace(FileUrl(temporary), output);
        } catch (const Failure&) {
        }
        message.replace(QUrl::fromLocalFile(temporary).toString(QUrl::FullyEncoded), output);
        message.replace(temporary, output);
    }
    return {officeCode, message};
}

Failure ExplainedOfficeFailure(const Failure& failure, const QString& source, const QString& output,
                               const QString& temporary) {
    return Failure(
        failure.number(),
        CodedOfficeFailure(source, output, temporary, failure.description(), nullptr).text);
}

}  // namespace larkspan
