#pragma once

#include <QElapsedTimer>
#include <cstdio>

#include "FileRecord.h"

namespace larkspan::cli {

// What the user sees while the batch runs. On a terminal: one line that is drawn
// over and over (done/total, failures, rate, time left), with a line of its own
// for each failure. Otherwise: one line per file, written as the file ends.
class ProgressReporter {
public:
    ProgressReporter(std::FILE* out, bool terminal, int total);

    void fileEnded(const FileRecord& record);
    // Draws the bar again when it is due.
    void tick();
    // Clears the bar and writes the summary line.
    void finish(const FileRecords& records, bool interrupted);

    // Whether the stream is a terminal that can draw a bar.
    static bool isTerminal(std::FILE* stream);

private:
    void drawBar();
    void clearBar();
    void writeLine(const QString& line);
    double elapsedSeconds() const;

    std::FILE* out_;
    bool terminal_;
    int total_;
    int done_ = 0;
    int failed_ = 0;
    double firstEnded_ = 0;
    QElapsedTimer clock_;
    QElapsedTimer sinceDraw_;
    bool barShown_ = false;
};

// "2:05", "0:04", "1:02:03".
QString ClockText(double seconds);

}  // namespace larkspan::cli
