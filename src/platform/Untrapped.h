#pragma once

#include <QString>
#include <functional>

namespace larkspan {

class Dialogs;

// Runs an event handler that has no numbered steps of its own. A failure must not
// escape into the event loop, so it is shown as a report "at line 0", the report's
// form for a procedure without numbered lines.
void RunUntrapped(Dialogs& dialogs, const QString& identity, const std::function<void()>& handler);

}  // namespace larkspan
