#pragma once

#include <sys/types.h>

#include <QtGlobal>

namespace larkspan {

// Starts the office in a network namespace of its own, which has no network at
// all (not even loopback): whatever a document asks for, the office cannot
// reach anything. Its pipe is a socket file, which works across namespaces.
// Root gets the namespace directly; another user through a user namespace that
// maps only himself, where the system allows that. Where neither works the
// office shares the network and its profile settings alone keep it from
// fetching. LARKSPAN_OFFICE_NETWORK=shared turns the namespace off.
class NetworkIsolation {
public:
    // Decided in the parent, before the fork: which way works on this system.
    static NetworkIsolation forThisSystem();

    // Called in the child between fork and exec: only system calls, no
    // allocation. Returns false when the child must not go on (a user namespace
    // was entered but could not be set up).
    bool enter() const noexcept;

    // Whether the process runs in a network namespace other than ours.
    static bool hasOwnNetwork(qint64 pid);

private:
    enum class Mode { kNone, kNetworkOnly, kWithUserNamespace };
    // kBroken: in a user namespace that could not be set up.
    enum class Outcome { kOwn, kShared, kBroken };
    static Mode modeThatWorks();
    static NetworkIsolation withMode(Mode mode);
    Outcome attempt() const noexcept;

    Mode mode_ = Mode::kNone;
    char uidMap_[32] = {};
    char gidMap_[32] = {};
};

}  // namespace larkspan
