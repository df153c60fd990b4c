/*
 * Runs each numbered statement of a handler inside a try block. A Failure, an allocation failure
 * or any other standard exception becomes a Failure. That Failure goes either to the interceptor
 * or to an error report carrying the identity and the last statement number. Once an interceptor
 * takes a failure over, ended_ stays set and every later step or test does nothing.
 */
#include "StepTrap.h"

#include <new>

#include "ErrorReport.h"
#include "Failure.h"

namespace larkspan {

StepTrap::StepTrap(Dialogs& dialogs, QString identity)
    : dialogs_(dialogs), identity_(std::move(identity)) {}

void StepTrap::step(int number, const std::function<void()>& statement) {
    run(number, statement);
}

bool StepTrap::test(int number, const std::function<bool()>& condition) {
    bool holds = false;
    const bool ok = run(number, [&] { holds = condition(); });
    // If an interceptor ended the trap while this condition ran, the result is false, so nothing
    // it guards runs.
    if (ended_) return false;
    return ok ? holds : true;
}

// Records the number before running, so a report names the statement that failed.
bool StepTrap::run(int number, const std::function<void()>& statement) {
    if (ended_) return false;
    lastNumber_ = number;
    try {
        statement();
        return true;
    } catch (const Failure& failure) {
        handle(failure);
    } catch (const std::bad_alloc&) {
        handle(Failure(FailureNumber::kOutOfMemory, QStringLiteral("Out of memory")));
    } catch (const std::exception& error) {
        handle(Failure(FailureNumber::kAutomationError, QString::fromLocal8Bit(error.what())));
    }
    return false;
}

void StepTrap::handle(const Failure& failure) {
    if (interceptor_ && interceptor_(failure)) {
        ended_ = true;
        return;
    }
    ShowErrorReport(dialogs_, identity_, lastNumber_, failure.description());
}

}  // namespace larkspan
