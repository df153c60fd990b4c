#pragma once

// Lets a long walk over a document show that it gets on. Used inside the
// office (compiled into the collector) as well as in our process: UNO only.

#include <com/sun/star/task/XStatusIndicator.hpp>

#include "UnoTypes.h"

namespace larkspan::uno {

// While it lives, TickWork() on this thread reports to `progress` (none: nothing
// is reported). The office's own loads and stores report to the same indicator;
// our walks over a document, which can take minutes on a big one, report
// nothing by themselves.
class WorkTicker {
public:
    explicit WorkTicker(const Reference<css::task::XStatusIndicator>& progress);
    ~WorkTicker();
    WorkTicker(const WorkTicker&) = delete;
    WorkTicker& operator=(const WorkTicker&) = delete;

private:
    css::task::XStatusIndicator* previous_;
};

// One more piece of a walk is done: reported now and then, so that a walk
// costs at most a few round trips a second to whoever watches.
void TickWork();
// Reports at once: before and after one long call that reports nothing itself.
void ReportWork();

}  // namespace larkspan::uno
