#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace larkspan {

class PrivateFolder;

// A folder of the program's cache, only its user may enter, for documents that
// come without a file of their own (standard input, a request) while they are
// converted. It is held under a lock that names host and process, and goes
// with the object; one a killed run left goes at the next start of its kind.
class WorkFolder {
public:
    // `kind` starts its name: "stream", "serve".
    explicit WorkFolder(const QString& kind);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Why it could not be made; empty when it was.
    const QString& problem() const { return problem_; }
    const QString& path() const;

private:
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<PrivateFolder> folder_;
    QString problem_;
};

}  // namespace larkspan
