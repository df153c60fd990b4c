#include "JsonReport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cmath>

#include "platform/Failure.h"

namespace larkspan::cli {
namespace {

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Milliseconds are all the precision a reader can use.
double rounded(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

QJsonObject RecordObject(const FileRecord& record) {
    const bool hasOutput =
        record.status == FileStatus::kConverted || record.status == FileStatus::kSkipped;
    QJsonArray lost;
    for (const ContentLoss& loss : record.losses) lost.append(loss.text);
    return QJsonObject{
        {QStringLiteral("source"), record.source},
        {QStringLiteral("output"), textOrNull(hasOutput ? record.output : QString())},
        {QStringLiteral("status"), StatusName(record.status)},
        {QStringLiteral("seconds"), rounded(record.seconds)},
        {QStringLiteral("error"), textOrNull(record.error)},
        {QStringLiteral("lost"), lost},
        {QStringLiteral("content"),
         record.content.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(record.content)},
    };
}

QJsonObject CountsObject(const FileRecords& records, bool interrupted, double seconds) {
    const BatchCounts counts = CountRecords(records);
    return QJsonObject{
        {QStringLiteral("interrupted"), interrupted},
        {QStringLiteral("seconds"), rounded(seconds)},
        {QStringLiteral("total"), counts.total},
        {QStringLiteral("converted"), counts.converted},
        {QStringLiteral("failed"), counts.failed},
        {QStringLiteral("skipped"), counts.skipped},
        {QStringLiteral("not_converted"), counts.interrupted},
    };
}

QByteArray JsonReport(const FileRecords& records, bool interrupted, double seconds) {
    QJsonArray files;
    for (const FileRecord& record : records) files.append(RecordObject(record));
    QJsonObject report = CountsObject(records, interrupted, seconds);
    report.insert(QStringLiteral("files"), files);
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

void CheckReportWritable(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        throw Failure(FailureNumber::kPathNotFound,
                      QStringLiteral("The report %1 cannot be written: it is a folder").arg(path));
    // The report is written as a new file beside its place, then renamed: try that.
    QTemporaryFile trial(info.absolutePath() + QStringLiteral("/.~larkspan-report-XXXXXX"));
    if (!trial.open())
        throw Failure(
            FailureNumber::kPathNotFound,
            QStringLiteral("The report %1 cannot be written: %2").arg(path, trial.errorString()));
}

void WriteJsonReport(const QString& path, const QByteArray& report) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit())
        throw Failure(
            FailureNumber::kPathNotFound,
            QStringLiteral("The report %1 cannot be written: %2").arg(path, file.errorString()));
}

}  // namespace larkspan::cli
