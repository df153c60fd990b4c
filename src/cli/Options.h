#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <stdexcept>

#include "conversion/OutputFormat.h"
#include "conversion/pages/PageComparison.h"

namespace larkspan::cli {

// What to do with an output that exists before the batch starts. kNewer skips
// it when it is newer than its source and converts the source again otherwise.
enum class ExistingOutputs { kOverwrite, kSkip, kFail, kNewer };

// This run's share of a batch split over `count` workers: shard `index`.
struct Shard {
    int index = 0;
    int count = 1;
    bool isWhole() const { return count == 1; }
    // "K/N".
    QString text() const { return QStringLiteral("%1/%2").arg(index).arg(count); }
};

struct Options {
    QStringList paths;
    // A file of paths, one a line; "-" for standard input; empty for none.
    QString filesFrom;
    // Empty: each output beside its source.
    QString outFolder;
    // Lower case, without a dot; "*" for every file.
    QStringList extensions;
    ExistingOutputs existing = ExistingOutputs::kOverwrite;
    const OutputFormat* format = &Word97Format();
    Shard shard;
    // One JSON line per file as it ends; empty for none.
    QString journalFile;
    int jobs = 1;
    std::chrono::milliseconds timeout{0};
    // Resident bytes past which an office is ended and its file fails.
    qint64 memoryLimit = 0;
    // How long an office may report no progress on a file before it is ended.
    std::chrono::milliseconds quietLimit{0};
    QString reportFile;
    // Every output is read back and compared with its source (--verify): by
    // Larkspan's own reading where the format has one (content), or always in
    // the office (office).
    bool readBack = true;
    bool readBackInOffice = false;
    // Existing outputs are compared with their sources; nothing is converted
    // (--audit).
    bool audit = false;
    // An output that lost content fails (--on-loss fail) instead of being kept.
    bool failOnLoss = false;
    // A Word 97 file's copy is reshaped so that it holds what the format would
    // lose (--reshape).
    bool reshape = true;
    // Where each converted file's pages are compared with its source's
    // (--compare-pages); empty: they are not.
    QString comparePages;
    // Pages compared of each document at most (--page-limit).
    int pageLimit = PageBounds::kDefaultMostPages;
    bool help = false;
    bool version = false;
};

// Bad usage: the message says what was wrong.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// "content", "office" or "none": the --verify mode the options hold.
QString VerifyModeName(const Options& options);

// Parses the arguments after the program name. Throws UsageError.
Options ParseOptions(const QStringList& arguments);

// The --help text.
QString UsageText();

}  // namespace larkspan::cli
