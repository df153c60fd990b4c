#pragma once

#include <QDateTime>
#include <QString>

#include "OutputFormat.h"

namespace larkspan {

// The office writes each output under a temporary name beside it; only a save
// that checks out replaces the output, so a failed or interrupted conversion
// never damages an existing file or leaves a partial one.
class OutputFile {
public:
    explicit OutputFile(QString output, const OutputFormat& format = Word97Format());
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& output() const { return output_; }
    const QString& temporary() const { return temporary_; }

    // Checks that the office wrote a file of the format under the temporary name since
    // notBefore, then moves it over the output. Throws Failure otherwise.
    void commit(const QDateTime& notBefore);

private:
    QString output_;
    const OutputFormat& format_;
    QString temporary_;
    bool committed_ = false;
};

// An OLE2 compound file holding a WordDocument stream.
bool IsWord97File(const QString& path);

}  // namespace larkspan
