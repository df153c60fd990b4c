#pragma once

#include <QDateTime>
#include <QString>

#include "OutputFormat.h"

namespace larkspan {

// The office writes each output under a temporary name beside it; only a save
// that checks out replaces the output, so a failed or interrupted conversion
// never damages an existing file or leaves a partial one. The temporary is in
// the program's journal from the start, so that even a killed program's is
// removed at the next start.
class OutputFile {
public:
    explicit OutputFile(QString output, const OutputFormat& format = Word97Format());
    // Removes the temporary unless it was put in place, with what the office
    // left beside it.
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& output() const { return output_; }
    const QString& temporary() const { return temporary_; }

    // The office that writes the temporary: its own files beside it go too.
    void setWriter(qint64 officeProcessId);

    // Checks that the office wrote a file of the format under the temporary name since
    // notBefore, then moves it over the output. Throws Failure otherwise.
    void commit(const QDateTime& notBefore);

    bool isCommitted() const { return committed_; }

private:
    QString output_;
    const OutputFormat& format_;
    QString temporary_;
    QDateTime created_;
    qint64 writer_ = 0;
    bool committed_ = false;
};

}  // namespace larkspan
