#pragma once

#include <QElapsedTimer>
#include <QString>
#include <array>

namespace larkspan::cli {

// Where a batch's time goes, stage by stage, summed over its files and offices.
// Kept for the benchmark: the pool writes it only when LARKSPAN_STAGE_TIMES
// names a file, as one JSON object of seconds per stage.
class StageTimes {
public:
    enum Stage {
        kOfficeStart,   // from a start until the office is connected
        kChecksBefore,  // the file-system checks and the temporary, before the office
        kOfficeWork,    // an office's load and store of one file, until it is noticed
        kCheckAndRename,
        kJournal,  // the journal line and the progress line
        kWaiting,  // the pool's thread with nothing to do
        kEnd,      // the offices' end
        // Parts of kOfficeWork: outputs read back in the office, or by
        // Larkspan's own reading.
        kReadBackInOffice,
        kOwnReading,
        kStageCount
    };

    static QString fileFromEnvironment();
    static bool enabled() { return !fileFromEnvironment().isEmpty(); }

    void add(Stage stage, const QElapsedTimer& since);
    void add(Stage stage, double seconds) { seconds_[stage] += seconds; }
    double seconds(Stage stage) const { return seconds_[stage]; }
    // Appends {"jobs": .., "wall": .., "<stage>": ..} to the file.
    void write(const QString& file, int jobs, double wall) const;

private:
    std::array<double, kStageCount> seconds_{};
};

}  // namespace larkspan::cli
