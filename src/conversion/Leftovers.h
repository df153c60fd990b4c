#pragma once

// What a killed run leaves behind (temporary outputs and probes, journals,
// office profiles, the sockets of office pipes) is recorded with its owner,
// and goes only once no living process owns it.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QLockFile;

namespace larkspan {

// A leftover as it was recorded: its path, and how its owner is told.
struct Leftover {
    QString path;
    // The lock file its owner holds while it lives (it names host and
    // process): an owner on another host, or one still running here, keeps
    // it; a leftover whose lock is missing has none.
    QString lock;
    // Without a lock: the process on this host that made it, as its name says.
    qint64 processId = 0;
};

// Those of the recorded leftovers that belong to no living process. The lock
// of each found is taken over and held while this lives, so that no starting
// program takes one up while it is removed; they go with it.
class EndedLeftovers {
public:
    explicit EndedLeftovers(const std::vector<Leftover>& recorded);
    ~EndedLeftovers();
    EndedLeftovers(const EndedLeftovers&) = delete;
    EndedLeftovers& operator=(const EndedLeftovers&) = delete;

    const std::vector<Leftover>& found() const { return found_; }

private:
    std::vector<Leftover> found_;
    std::vector<std::unique_ptr<QLockFile>> locks_;
};

// Of the names in a folder, the "lu" temporaries the office of that process
// number makes there while it stores: "lu", the number, then the office's own
// letters, ".tmp". Only for an office known to be that number's: a user may
// name a file so as well.
QStringList OfficeStoreFileNames(const QStringList& names, qint64 officeProcessId);

}  // namespace larkspan
