#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "OutputFormat.h"
#include "SourceIdentity.h"
#include "TemporaryJournal.h"

namespace larkspan {

// Which file found at the output a commit may replace: any (the window's run),
// none, or only the one the batch's plan saw there, by its identity: a file
// that another run or a user put there since is never replaced unasked.
struct Replaceable {
    enum class Kind { kAny, kNone, kOnly };
    Kind kind = Kind::kAny;
    SourceIdentity planned;

    static Replaceable any() { return {}; }
    static Replaceable none() { return {Kind::kNone, {}}; }
    static Replaceable only(const SourceIdentity& planned) { return {Kind::kOnly, planned}; }
};

// The office writes each output under a temporary name beside it; only a save
// that checks out replaces the output, so a failed or interrupted conversion
// never damages an existing file or leaves a partial one. The temporary is in
// the program's journal from the start, so that even a killed program's is
// removed at the next start.
class OutputFile {
public:
    // officeProcessId: the office that will write the temporary, when known.
    explicit OutputFile(QString output, const OutputFormat& format = Word97Format(),
                        qint64 officeProcessId = 0);
    // Removes the temporary unless it was put in place, with its lock, but not
    // the office's store files: the office may be storing another document
    // into the same folder by now (see storeFiles()).
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& output() const { return output_; }
    const QString& temporary() const { return temporary_; }

    // The office that writes the temporary.
    void setWriter(qint64 officeProcessId);
    // What the writer may have left beside the temporary while storing it, for
    // RemoveOfficeStoreFiles once that office holds no other conversion.
    OfficeStoreFiles storeFiles() const;

    // The output carries its source's modification time as the office loaded
    // it, so that a source saved during the conversion is newer than its output.
    void carryTimeOf(const SourceIdentity& source) { sourceTime_ = source; }
    // The office that wrote the temporary checked its format already (and read
    // it back): commit() does not check it again.
    void formatChecked() { formatChecked_ = true; }

    // The output's folder as the run first saw it (by default, as it was when
    // this object was made). A folder removed since is not written into, and
    // one made again (the office makes the folders it stores into) takes no
    // output: checkFolder() throws Failure for both.
    void expectFolder(const std::optional<FolderIdentity>& folder) { folder_ = folder; }
    void checkFolder() const;

    // Checks that the office wrote a file of the format under the temporary name since
    // notBefore and that it passes checkContent (when given), then moves it to the
    // output. A file found at the output is replaced only when `replaceable` says
    // so: answers false, the output checked but not in place, when another was
    // there. Throws Failure otherwise.
    bool commit(const QDateTime& notBefore,
                const std::function<void(const QString& temporary)>& checkContent = {},
                const Replaceable& replaceable = Replaceable::any());
    // After commit() answered false: puts the checked output at another path where
    // no file is; answers false when one is there too. Throws Failure.
    bool placeAt(const QString& output);

    bool isCommitted() const { return committed_; }

private:
    bool formatChecked_ = false;
    bool placed();
    bool replacePlanned(const SourceIdentity& planned);

    QString output_;
    const OutputFormat& format_;
    QString temporary_;
    QDateTime created_;
    qint64 writer_ = 0;
    std::optional<SourceIdentity> sourceTime_;
    std::optional<FolderIdentity> folder_;
    bool checked_ = false;
    bool committed_ = false;
};

}  // namespace larkspan
