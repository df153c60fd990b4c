#include "WorkTicker.h"

#include <chrono>

namespace larkspan::uno {
namespace {

// A report a tenth of a second at most: enough for a quiet limit of seconds.
constexpr auto kReportInterval = std::chrono::milliseconds(100);
// The clock is read once in this many ticks.
constexpr unsigned kTicksPerLook = 32;

thread_local css::task::XStatusIndicator* current = nullptr;
thread_local unsigned ticks = 0;
thread_local sal_Int32 reported = 0;
thread_local std::chrono::steady_clock::time_point lastReport;

}  // namespace

WorkTicker::WorkTicker(const Reference<css::task::XStatusIndicator>& progress)
    : previous_(current) {
    current = progress.get();
    if (current) current->acquire();
    lastReport = std::chrono::steady_clock::now();
}

WorkTicker::~WorkTicker() {
    if (current) current->release();
    current = previous_;
}

void TickWork() {
    if (!current || ++ticks % kTicksPerLook != 0) return;
    if (std::chrono::steady_clock::now() - lastReport < kReportInterval) return;
    ReportWork();
}

void ReportWork() {
    if (!current) return;
    lastReport = std::chrono::steady_clock::now();
    try {
        current->setValue(++reported);
    } catch (const css::uno::RuntimeException&) {
        // Whoever watched has gone; the walk's own calls will say so.
    }
}

}  // namespace larkspan::uno
