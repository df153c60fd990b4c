/*
 * Reports a batch's progress as each file ends. fileEnded counts the record, then either writes a
 * record line to out (not a terminal) or redraws a one-line bar in place (terminal); warnings and
 * failures also go to err. Lines and the bar can share one stream, so every line goes through
 * writeLine, which erases the bar first; the next fileEnded or tick draws it again. tick lets the
 * caller redraw between files, setLongestWork supplies the "on FILE for TIME" part, and finish
 * writes the summary to err when the batch failed or stopped, otherwise to out.
 */
#include "ProgressReporter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringList>
#include <cmath>

#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

// Least gap between two redraws, unless the bar was just erased or the last file ended.
constexpr qint64 kRedrawMs = 100;
constexpr int kDefaultWidth = 80;
constexpr int kWidestBar = 40;
constexpr int kNarrowestBar = 10;
// A file that takes longer than this is named on the bar.
constexpr double kNameWorkAfterSeconds = 10;

// Asks the terminal driver for its column count; when the stream is no terminal or reports 0
// columns, 80 is assumed.
int terminalWidth(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kDefaultWidth;
}

// Two decimals below ten seconds, one from there on: 3.456 gives "3.46", 12.34 gives "12.3".
QString secondsText(double seconds) {
    return QString::number(seconds, 'f', seconds < 10 ? 2 : 1);
}

// What a script greps a converted file's line for.
QString marks(const FileRecord& record) {
    QString text;
    if (!record.losses.empty()) text += QStringLiteral(" [lost]");
    if (!record.reshaped.isEmpty()) text += QStringLiteral(" [reshaped]");
    return text;
}

}  // namespace

// Rounds to whole seconds, negatives to 0, and shows hours only when there are any: 125 gives
// "2:05", 3723 gives "1:02:03". Minutes are zero-padded only after an hours field.
QString ClockText(double seconds) {
    const qint64 whole = std::llround(std::max(0.0, seconds));
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole / 60 % 60;
    const qint64 rest = whole % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QChar(u'0'))
            .arg(rest, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QChar(u'0'));
}

bool ProgressReporter::isTerminal(std::FILE* stream) {
    // A dumb terminal counts as none, since the bar relies on carriage return and the ANSI
    // erase-to-end-of-line sequence.
    return ::isatty(::fileno(stream)) == 1 && qgetenv("TERM") != "dumb";
}

ProgressReporter::ProgressReporter(std::FILE* out, std::FILE* err, bool terminal, int total)
    : out_(out), err_(err), terminal_(terminal), total_(total) {
    // clock_ measures the whole run and sinceDraw_ the gap since the last redraw, so tick's first
    // draw waits for the redraw interval.
    clock_.start();
    sinceDraw_.start();
}

double ProgressReporter::elapsedSeconds() const {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

void ProgressReporter::fileEnded(const FileRecord& record) {
    // done_ grows before the counter is built, so the first file shows as 1, and that file's end
    // becomes the rate's starting point.
    if (done_++ == 0) firstEnded_ = elapsedSeconds();
    if (record.status == FileStatus::kFailed) ++failed_;
    // The count is padded to the width of the total: with 400 files the seventh reads "[  7/400]".
    const QString counter = QStringLiteral("[%1/%2]")
                                .arg(done_, static_cast<int>(QString::number(total_).size()))
                                .arg(total_);
    switch (record.status) {
        case FileStatus::kConverted:
            // On a terminal a converted or skipped file gets no line of its own: the bar counts
            // it.
            if (!terminal_)
                writeLine(out_, QStringLiteral("%1 converted %2 -> %3 (%4 s)%5")
                                    .arg(counter, record.source, record.output,
                                         secondsText(record.seconds), marks(record)));
            if (!record.note.isEmpty())
                writeLine(err_, QStringLiteral("larkspan-convert: warning: %1").arg(record.note));
            if (!record.losses.empty())
                writeLine(err_, QStringLiteral("larkspan-convert: warning: %1 lost %2")
                                    .arg(record.output, LossesBrief(record.losses)));
            break;
        case FileStatus::kSkipped:
            if (!terminal_)
                writeLine(
                    out_,
                    QStringLiteral("%1 skipped %2: %3").arg(counter, record.source, record.note));
            break;
        default: {
            // The file is named once: most messages name it already.
            const QString what = record.error.contains(record.source)
                                     ? record.error
                                     : QStringLiteral("%1: %2").arg(record.source, record.error);
            const QString line =
                QStringLiteral("%1 %2 %3").arg(counter, StatusName(record.status), what);
            // Lines on standard error (a streamed document's) say it once.
            if (!terminal_ && out_ != err_) writeLine(out_, line);
            // A diagnostic too, and on a terminal the only line: the bar forgets it.
            writeLine(err_, QStringLiteral("larkspan-convert: ") + line);
            break;
        }
    }
    // A bar erased by a line, or the last file, is drawn at once so the final count always shows;
    // otherwise the redraw interval applies.
    if (terminal_ && (!barShown_ || done_ == total_ || sinceDraw_.hasExpired(kRedrawMs))) drawBar();
}

void ProgressReporter::tick() {
    if (terminal_ && sinceDraw_.hasExpired(kRedrawMs)) drawBar();
}

void ProgressReporter::setLongestWork(const QString& source, double seconds) {
    longestSource_ = source;
    longestSeconds_ = seconds;
}

void ProgressReporter::drawBar() {
    // Measured from the first file on: the offices' start says nothing of the rate.
    const double working = elapsedSeconds() - firstEnded_;
    // The first file only marks the start, so the rate counts the files after it: 11 done 20 s
    // after the first gives 10 / 20 = 0.5 files/s. With one file done the rate is 0, and neither
    // rate nor time left is shown.
    const double rate = done_ > 1 && working > 0 ? (done_ - 1) / working : 0;
    QString tail = QStringLiteral(" %1/%2").arg(done_).arg(total_);
    if (failed_ > 0) tail += QStringLiteral(", %1 failed").arg(failed_);
    if (rate > 0) {
        tail += QStringLiteral(", %1 files/s").arg(rate, 0, 'f', 1);
        if (done_ < total_)
            tail += QStringLiteral(", %1 left").arg(ClockText((total_ - done_) / rate));
    }
    // The longest file is named only once it has run 10 s or more.
    if (!longestSource_.isEmpty() && longestSeconds_ >= kNameWorkAfterSeconds)
        tail += QStringLiteral(", on %1 for %2")
                    .arg(ExtractFileName(longestSource_), ClockText(longestSeconds_));
    // Three columns are kept for the brackets and one spare; the rest is clamped to 10..40: an
    // 80-column terminal with a 30-character tail gives 47, drawn as 40.
    const int room = terminalWidth(out_) - 3 - static_cast<int>(tail.size());
    const int width = std::clamp(room, kNarrowestBar, kWidestBar);
    // Integer share of the width: 40 wide with 120 of 400 done fills 12. With a total of 0 the bar
    // shows full.
    const int filled = total_ > 0 ? width * done_ / total_ : width;
    const QString bar = u'[' + QString(filled, u'#') + QString(width - filled, u'.') + u']';
    // The carriage return goes back to the first column, and the erase sequence removes what a
    // longer earlier bar left to the right.
    const QByteArray line = "\r" + (bar + tail).toUtf8() + "\x1b[K";
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out_);
    std::fflush(out_);
    barShown_ = true;
    sinceDraw_.restart();
}

void ProgressReporter::clearBar() {
    // Without a bar on screen nothing is written, so plain record lines never carry escape
    // sequences.
    if (!barShown_) return;
    std::fputs("\r\x1b[K", out_);
    std::fflush(out_);
    barShown_ = false;
}

void ProgressReporter::writeLine(std::FILE* stream, const QString& line) {
    clearBar();
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void ProgressReporter::finish(const FileRecords& records, bool interrupted) {
    const BatchCounts counts = CountRecords(records);
    const double elapsed = elapsedSeconds();
    QString summary = interrupted ? QStringLiteral("Stopped: converted %1 of %2 files in %3 s")
                                  : QStringLiteral("Converted %1 of %2 files in %3 s");
    summary = summary.arg(counts.converted).arg(counts.total).arg(secondsText(elapsed));
    if (counts.converted > 0 && elapsed > 0)
        summary += QStringLiteral(" (%1 files/s)").arg(counts.converted / elapsed, 0, 'f', 1);
    QStringList rest;
    if (counts.withLosses > 0) rest << QStringLiteral("%1 with losses").arg(counts.withLosses);
    if (counts.failed > 0) rest << QStringLiteral("%1 failed").arg(counts.failed);
    if (counts.skipped > 0) rest << QStringLiteral("%1 skipped").arg(counts.skipped);
    if (counts.notConverted > 0)
        rest << QStringLiteral("%1 not converted").arg(counts.notConverted);
    if (!rest.isEmpty()) summary += QStringLiteral("; ") + rest.join(QStringLiteral(", "));
    // Losses and skips alone don't send the summary to err; a stop, a failure or a file left
    // unconverted does.
    const bool failed = interrupted || counts.failed > 0 || counts.notConverted > 0;
    writeLine(failed ? err_ : out_, summary + u'.');
}

}  // namespace larkspan::cli
