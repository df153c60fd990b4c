#include "ResultJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "JsonReport.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {

ResultJournal::~ResultJournal() {
    if (fd_ >= 0) ::close(fd_);
}

void ResultJournal::open(const QString& path, const QString& shard, std::FILE* err) {
    path_ = path;
    err_ = err;
    shard_ = shard;
    fd_ = ::open(NativePath(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw Failure(FailureNumber::kPathNotFound,
                      QStringLiteral("The journal %1 cannot be written: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

void ResultJournal::writeLine(const QJsonObject& object) {
    if (fd_ < 0 || failed_) return;
    QJsonObject line = object;
    line.insert(QStringLiteral("shard"),
                shard_.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(shard_));
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // One write with O_APPEND: the line lands whole after whatever others appended.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // Said once; the batch goes on, its report and exit status still tell.
            failed_ = true;
            std::fprintf(err_, "larkspan-convert: the journal %s cannot be written: %s\n",
                         NativePath(path_).constData(), std::strerror(errno));
            return;
        }
        done += written;
    }
}

void ResultJournal::fileEnded(const FileRecord& record) {
    writeLine(RecordObject(record));
}

void ResultJournal::finish(const FileRecords& records, bool interrupted, double seconds) {
    writeLine(CountsObject(records, interrupted, seconds));
}

}  // namespace larkspan::cli
