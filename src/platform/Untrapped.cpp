/*
 * Runs the handler as step 0 of a fresh StepTrap with no interceptor, which reports any failure.
 */
#include "Untrapped.h"

#include "StepTrap.h"

namespace larkspan {

void RunUntrapped(Dialogs& dialogs, const QString& identity, const std::function<void()>& handler) {
    StepTrap trap(dialogs, identity);
    trap.step(0, handler);
}

}  // namespace larkspan
