#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtGlobal>

namespace larkspan::test {

// The user id of "nobody", who owns nothing the tests make.
inline constexpr uid_t kNobody = 65534;

// While it lives, the process acts as another user (real and effective ids, so
// that access checks too see that user); root can come back because it stays the
// saved id. Only root can do this: check canActAsOtherUser() first.
class ActingAsOtherUser {
public:
    explicit ActingAsOtherUser(uid_t user = kNobody) { EXPECT_EQ(::setresuid(user, user, 0), 0); }
    ~ActingAsOtherUser() { EXPECT_EQ(::setresuid(0, 0, 0), 0); }
    ActingAsOtherUser(const ActingAsOtherUser&) = delete;
    ActingAsOtherUser& operator=(const ActingAsOtherUser&) = delete;

    static bool canActAsOtherUser() { return ::geteuid() == 0; }
};

// A process number that no process has, for an owner that has gone: a child
// that has ended and been reaped.
inline qint64 endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace larkspan::test
