/*
 * Works out once per process how an office child can get a private network namespace, and then
 * enters it between fork and exec. forThisSystem runs in the parent. Unless the environment
 * variable asks for a shared network, it probes the modes in throwaway children and caches the
 * first that works. withMode formats the id map lines ahead of time, so attempt only opens and
 * writes proc files after the fork. hasOwnNetwork then compares namespace links to tell whether
 * the isolation took effect.
 */
#include "NetworkIsolation.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace larkspan {
namespace {

// Sends the whole text in one write; a short or failed write counts as failure. The kernel takes
// an id map file's content in a single write.
bool writeProcFile(const char* path, const char* text) noexcept {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const auto length = static_cast<ssize_t>(std::strlen(text));
    const bool written = ::write(fd, text, static_cast<size_t>(length)) == length;
    ::close(fd);
    return written;
}

}  // namespace

NetworkIsolation NetworkIsolation::forThisSystem() {
    if (qEnvironmentVariable("LARKSPAN_OFFICE_NETWORK") == QLatin1String("shared"))
        return withMode(Mode::kNone);
    // The probe forks children, so it runs once per process and later calls reuse its result; the
    // environment variable is read again on every call.
    static const Mode mode = modeThatWorks();
    return withMode(mode);
}

bool NetworkIsolation::enter() const noexcept {
    return attempt() != Outcome::kBroken;
}

NetworkIsolation::Outcome NetworkIsolation::attempt() const noexcept {
    switch (mode_) {
        case Mode::kNone:
            return Outcome::kShared;
        case Mode::kNetworkOnly:
            // Without the privilege for a bare network namespace, unshare fails and the child
            // simply goes on in the shared network.
            return ::unshare(CLONE_NEWNET) == 0 ? Outcome::kOwn : Outcome::kShared;
        case Mode::kWithUserNamespace:
            // A failed combined unshare changes nothing, so the child may go on. Once it
            // succeeded, a failed map leaves the child with unmapped ids, hence kBroken. setgroups
            // must be denied before an unprivileged process may write gid_map.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return Outcome::kShared;
            // Without a map the office's files would belong to nobody.
            return writeProcFile("/proc/self/setgroups", "deny") &&
                           writeProcFile("/proc/self/uid_map", uidMap_) &&
                           writeProcFile("/proc/self/gid_map", gidMap_)
                       ? Outcome::kOwn
                       : Outcome::kBroken;
    }
    return Outcome::kShared;
}

NetworkIsolation NetworkIsolation::withMode(Mode mode) {
    NetworkIsolation isolation;
    isolation.mode_ = mode;
    // Each line maps the effective id to itself with a range of one: uid 1000 gives "1000 1000
    // 1\n". It is built here because the child may not format or allocate.
    std::snprintf(isolation.uidMap_, sizeof isolation.uidMap_, "%u %u 1\n", ::geteuid(),
                  ::geteuid());
    std::snprintf(isolation.gidMap_, sizeof isolation.gidMap_, "%u %u 1\n", ::getegid(),
                  ::getegid());
    return isolation;
}

// Tried once in a throwaway child: some systems let a user make a user
// namespace but not map himself into it (an AppArmor restriction, for one).
NetworkIsolation::Mode NetworkIsolation::modeThatWorks() {
    for (const Mode mode : {Mode::kNetworkOnly, Mode::kWithUserNamespace}) {
        const NetworkIsolation trial = withMode(mode);
        // The trial runs in a child so that a successful unshare does not move the parent itself
        // into the new namespace.
        const pid_t child = ::fork();
        if (child < 0) return Mode::kNone;
        if (child == 0) ::_exit(trial.attempt() == Outcome::kOwn ? 0 : 1);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // Modes are tried in order, network-only first, and the first child exiting with 0
        // decides.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return mode;
    }
    return Mode::kNone;
}

namespace {
// Reads the /proc/<pid>/ns/net link, whose text identifies the namespace. The result is at most 63
// bytes, and empty when the link cannot be read, for instance after the process ended.
QByteArray networkOf(const QByteArray& process) {
    char target[64] = {};
    const ssize_t length = ::readlink("/proc/" + process + "/ns/net", target, sizeof target - 1);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}
}  // namespace

bool NetworkIsolation::hasOwnNetwork(qint64 pid) {
    const QByteArray theirs = networkOf(QByteArray::number(pid));
    const QByteArray ours = networkOf("self");
    // When either side is unknown, the process does not count as isolated.
    return !theirs.isEmpty() && !ours.isEmpty() && theirs != ours;
}

}  // namespace larkspan
