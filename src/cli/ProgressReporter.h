#pragma once

#include <QElapsedTimer>
#include <cstdio>

#include "FileRecord.h"

namespace larkspan::cli {

// What the user sees while the batch runs. On a terminal: one line that is drawn
// over and over (done/total, failures, rate, time left). Otherwise: one record
// line per file on `out`, written as the file ends. Each failure has a line of
// its own on `err` too, and so has the summary of a batch that failed or stopped.
class ProgressReporter {
public:
    ProgressReporter(std::FILE* out, std::FILE* err, bool terminal, int total);

    void fileEnded(const FileRecord& record);
    // Draws the bar again when it is due.
    void tick();
    // The file an office has been on longest, and for how long: the bar names
    // it once that is long enough for a user to wonder.
    void setLongestWork(const QString& source, double seconds);
    // Clears the bar and writes the summary line.
    void finish(const FileRecords& records, bool interrupted);

    // Whether the stream is a terminal that can draw a bar.
    static bool isTerminal(std::FILE* stream);

private:
    void drawBar();
    void clearBar();
    void writeLine(std::FILE* stream, const QString& line);
    double elapsedSeconds() const;

    std::FILE* out_;
    std::FILE* err_;
    bool terminal_;
    int total_;
    int done_ = 0;
    int failed_ = 0;
    double firstEnded_ = 0;
    QString longestSource_;
    double longestSeconds_ = 0;
    QElapsedTimer clock_;
    QElapsedTimer sinceDraw_;
    bool barShown_ = false;
};

// "2:05", "0:04", "1:02:03".
QString ClockText(double seconds);

}  // namespace larkspan::cli
