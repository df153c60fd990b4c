#include "JsonReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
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

QByteArray JsonReport(const FileRecords& records, bool interrupted, double seconds) {
    QJsonArray files;
    for (const FileRecord& record : records) {
        files.append(QJsonObject{
            {QStringLiteral("source"), record.source},
            {QStringLiteral("output"), textOrNull(record.output)},
            {QStringLiteral("status"), StatusName(record.status)},
            {QStringLiteral("seconds"), rounded(record.seconds)},
            {QStringLiteral("error"), textOrNull(record.error)},
        });
    }
    const BatchCounts counts = CountRecords(records);
    const QJsonObject report{
        {QStringLiteral("interrupted"), interrupted},
        {QStringLiteral("seconds"), rounded(seconds)},
        {QStringLiteral("total"), counts.total},
        {QStringLiteral("converted"), counts.converted},
        {QStringLiteral("failed"), counts.failed},
        {QStringLiteral("skipped"), counts.skipped},
        {QStringLiteral("not_converted"), counts.interrupted},
        {QStringLiteral("files"), files},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

void WriteJsonReport(const QString& path, const QByteArray& report) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit())
        throw Failure(
            FailureNumber::kPathNotFound,
            QStringLiteral("The report %1 cannot be written: %2").arg(path, file.errorString()));
}

}  // namespace larkspan::cli
