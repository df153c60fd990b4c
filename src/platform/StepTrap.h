#pragma once

#include <QString>
#include <functional>

namespace larkspan {

class Dialogs;
class Failure;

// Runs the numbered statements of a handler. A statement that fails is reported
// with the handler's identity and its number, and the handler goes on with the
// next statement; a condition whose evaluation fails counts as true, so the
// guarded statements run.
class StepTrap {
public:
    // Return true from an interceptor to take a failure over: no report is shown
    // and the trap ends, so every later statement is skipped.
    using Interceptor = std::function<bool(const Failure&)>;

    StepTrap(Dialogs& dialogs, QString identity);

    void step(int number, const std::function<void()>& statement);
    bool test(int number, const std::function<bool()>& condition);

    void setInterceptor(Interceptor interceptor) { interceptor_ = std::move(interceptor); }

    // True once an interceptor has ended the handler.
    bool ended() const { return ended_; }
    int lastNumber() const { return lastNumber_; }
    const QString& identity() const { return identity_; }

private:
    bool run(int number, const std::function<void()>& statement);
    void handle(const Failure& failure);

    Dialogs& dialogs_;
    QString identity_;
    Interceptor interceptor_;
    int lastNumber_ = 0;
    bool ended_ = false;
};

}  // namespace larkspan
