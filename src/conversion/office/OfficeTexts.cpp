#include "OfficeTexts.h"

#include <sys/stat.h>

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "conversion/FileChecks.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// The size of the trial file when nothing better is known: a small document's output.
constexpr qint64 kSmallestProbe = 64 * 1024;

}  // namespace

QString WithoutSourceLocations(const QString& message) {
    static const QRegularExpression location(
        QStringLiteral("\\s+at \\S+\\.(?:cxx|hxx|cpp|hpp|c|h):\\d+"));
    return QString(message).remove(location).trimmed();
}

QString ExplainOfficeFailure(const QString& source, const QString& output, const QString& temporary,
                             const QString& officeMessage) {
    if (const QString problem = SourceProblem(source); !problem.isEmpty()) return problem;
    const QString temporaryName = ExtractFileName(temporary);
    // A failure to store names the temporary; only then is the folder tried with
    // a file of about the output's size, which finds a device that has filled up.
    if (!temporaryName.isEmpty() && officeMessage.contains(temporaryName)) {
        struct stat sourceStatus {};
        qint64 sourceSize = 0;
        try {
            if (::stat(NativePath(source).constData(), &sourceStatus) == 0)
                sourceSize = sourceStatus.st_size;
        } catch (const Failure&) {
        }
        const qint64 probe = std::max(kSmallestProbe, sourceSize);
        if (const QString problem = OutputFolderProblem(output, probe); !problem.isEmpty())
            return problem;
    }
    QString message = WithoutSourceLocations(officeMessage);
    if (!temporary.isEmpty()) {
        try {
            message.replace(FileUrl(temporary), output);
        } catch (const Failure&) {
        }
        message.replace(QUrl::fromLocalFile(temporary).toString(QUrl::FullyEncoded), output);
        message.replace(temporary, output);
    }
    return message;
}

Failure ExplainedOfficeFailure(const Failure& failure, const QString& source, const QString& output,
                               const QString& temporary) {
    return Failure(failure.number(),
                   ExplainOfficeFailure(source, output, temporary, failure.description()));
}

QStringList ReshapedTexts(const ReshapeCounts& reshaped) {
    QStringList texts;
    for (const ReshapeCounts::SplitTable& table : reshaped.splitTables)
        texts << QStringLiteral("1 table of %1 columns split into %2 tables")
                     .arg(table.columns)
                     .arg(table.pieces);
    if (reshaped.openedFrames == 1)
        texts << QStringLiteral("1 frame holding a frame opened so that what it holds arrives");
    else if (reshaped.openedFrames > 1)
        texts << QStringLiteral("%1 frames holding frames opened so that what they hold arrives")
                     .arg(reshaped.openedFrames);
    if (reshaped.freedTables == 1)
        texts << QStringLiteral("1 table in a frame taken out of its section so that it arrives");
    else if (reshaped.freedTables > 1)
        texts << QStringLiteral(
                     "%1 tables in frames taken out of their sections so that they arrive")
                     .arg(reshaped.freedTables);
    if (reshaped.restartedLists == 1)
        texts << QStringLiteral("1 list that starts again kept its numbers");
    else if (reshaped.restartedLists > 1)
        texts << QStringLiteral("%1 lists that start again kept their numbers")
                     .arg(reshaped.restartedLists);
    return texts;
}

}  // namespace larkspan
