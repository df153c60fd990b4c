#pragma once

#include <QString>
#include <memory>

#include "OfficeProfile.h"

class QProcess;

namespace larkspan {

// One headless office program (soffice.bin) started by Larkspan, with a private
// profile folder and a pipe name of its own, so that the user's own office and
// profile are never touched. It runs in a process group of its own, so the
// terminal's Ctrl-C does not reach it (its owner ends it when it stops), and
// keeps its temporary files in the profile, so an office that is killed leaves
// none behind once the profile is removed. The profile is kept across restarts, which saves
// the office its first-start set-up, and removed by removeProfile().
class OfficeProcess {
public:
    OfficeProcess();
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // The office program to start: LARKSPAN_SOFFICE, else soffice or libreoffice
    // on PATH, else the installation folder; a launcher script is replaced by the
    // soffice.bin beside it. Throws Failure when there is none.
    static QString findProgram();

    // Starts the office listening on a new pipe name. Must be called on a thread
    // that lives as long as the office: the office is killed when it ends.
    void start();
    // Starts the same office again, on the same pipe; for the exit code that asks
    // for a second start after the profile was made.
    void startAgain();
    bool isRunning() const;
    // Whether the office ended asking to be started once more.
    bool endedAskingForRestart() const;
    // How the office ended, with the last thing it wrote to its error output.
    QString endDescription() const;
    // Kills the office and waits for it to be gone.
    void kill();
    void removeProfile();

    QString pipeName() const { return pipeName_; }
    // Whether the profile is still there to be written to.
    bool hasProfile() const;
    qint64 processId() const;

private:
    void launch();

    std::unique_ptr<QProcess> process_;
    QString program_;
    OfficeProfile profile_;
    QString pipeName_;
    QByteArray errorTail_;
};

}  // namespace larkspan
