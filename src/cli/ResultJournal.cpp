#include "ResultJournal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstring>

#include "JsonReport.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {

void ResultJournal::open(const QString& path, const QString& shard, std::FILE* err) {
    path_ = path;
    err_ = err;
    shard_ = shard;
    file_ = std::make_unique<WritableFile>(path, WritableFile::Opening::kAppend);
    if (const int error = file_->openError(); error != 0)
        throw FailureFromErrno(error, QStringLiteral("The journal %1 cannot be written: %2")
                                          .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

void ResultJournal::writeLine(const QJsonObject& object) {
    if (!isOpen() || failed_) return;
    QJsonObject line = object;
    line.insert(QStringLiteral("shard"),
                shard_.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(shard_));
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // One write with O_APPEND: the line lands whole after whatever others appended.
    if (const int error = file_->write(bytes); error != 0) {
        // Said once; the batch goes on, its report and exit status still tell.
        failed_ = true;
        std::fprintf(err_, "larkspan-convert: the journal %s cannot be written: %s\n",
                     NativePath(path_).constData(), std::strerror(error));
    }
}

void ResultJournal::fileEnded(const FileRecord& record) {
    writeLine(RecordObject(record));
}

void ResultJournal::finish(const FileRecords& records, bool interrupted, double seconds) {
    // A stopped batch names what it left, so that a reader of the journal alone
    // can tell what a rerun must still convert.
    for (const FileRecord& record : records)
        if (record.status == FileStatus::kNotConverted) writeLine(RecordObject(record));
    writeLine(CountsObject(records, interrupted, seconds));
}

}  // namespace larkspan::cli
