/*
 * Sums the seconds spent in each stage and appends them, with the job count and wall time, as one
 * compact JSON line keyed by the stage names below.
 */
#include "StageTimes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

// Indexed by Stage, so the order must follow the enum; the static_assert catches a wrong count but
// not two names swapped.
const char* const kNames[] = {"office start", "checks before", "office work", "check and rename",
                              "journal",      "waiting",       "end",         "read back in office",
                              "own reading"};
static_assert(std::size(kNames) == StageTimes::kStageCount);

}  // namespace

QString StageTimes::fileFromEnvironment() {
    return qEnvironmentVariable("LARKSPAN_STAGE_TIMES");
}

// The timer's nanoseconds so far, as seconds, added to the stage's sum.
void StageTimes::add(Stage stage, const QElapsedTimer& since) {
    add(stage, static_cast<double>(since.nsecsElapsed()) / 1e9);
}

void StageTimes::write(const QString& file, int jobs, double wall) const {
    QJsonObject line{{QStringLiteral("jobs"), jobs}, {QStringLiteral("wall"), wall}};
    for (int stage = 0; stage < kStageCount; ++stage)
        line[QLatin1String(kNames[stage])] = seconds_[stage];
    // A benchmark's aid: a file that cannot be written costs the figures, not the run.
    (void)AppendToFile(file, QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

}  // namespace larkspan::cli
