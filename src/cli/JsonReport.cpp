#include "JsonReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The report's own words for the statuses, in FileStatus's order: the record
// lines show StatusName's, and rewording those must not change what scripts read.
constexpr const char* kStatusKeys[] = {"pending", "converted", "failed", "skipped",
                                       "not_converted"};
static_assert(std::size(kStatusKeys) == static_cast<std::size_t>(FileStatus::kNotConverted) + 1);

QString statusKey(FileStatus status) {
    return QLatin1String(kStatusKeys[static_cast<std::size_t>(status)]);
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
        {QStringLiteral("status"), statusKey(record.status)},
        {QStringLiteral("seconds"), rounded(record.seconds)},
        {QStringLiteral("error"), textOrNull(record.error)},
        {QStringLiteral("note"), textOrNull(record.note)},
        {QStringLiteral("lost"), lost},
        {QStringLiteral("reshaped"), QJsonArray::fromStringList(record.reshaped)},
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
        {QStringLiteral("not_converted"), counts.notConverted},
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
    if (IsFolder(path))
        throw Failure(FailureNumber::kPathNotFound,
                      QStringLiteral("The report %1 cannot be written: it is a folder").arg(path));
    // The report is written as a new file beside its place, then renamed: try that.
    if (const QString problem = ReplaceableFileProblem(path); !problem.isEmpty())
        throw Failure(FailureNumber::kPathNotFound,
                      QStringLiteral("The report %1 cannot be written: %2").arg(path, problem));
}

void WriteJsonReport(const QString& path, const QByteArray& report) {
    if (const QString problem = ReplaceFile(path, report); !problem.isEmpty())
        throw Failure(FailureNumber::kPathNotFound,
                      QStringLiteral("The report %1 cannot be written: %2").arg(path, problem));
}

}  // namespace larkspan::cli
