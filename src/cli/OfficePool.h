#pragma once

#include <chrono>
#include <functional>

#include "FileRecord.h"
#include "conversion/OutputFormat.h"

namespace larkspan::cli {

// Converts the pending records of a batch with several offices side by side, each
// a FastConverter of its own. Every output is written under a temporary name, then
// checked and put in place as in the window's run. Use it from the main thread.
class OfficePool {
public:
    struct Hooks {
        // A record has ended (converted or failed).
        std::function<void(const FileRecord&)> fileEnded;
        // Answers true once the batch must stop; checked whenever the pool wakes.
        std::function<bool()> stopRequested;
        // Runs at least every kTickInterval while the pool works.
        std::function<void()> tick;
    };

    static constexpr std::chrono::milliseconds kTickInterval{250};
    OfficePool(int jobs, std::chrono::milliseconds timeLimit,
               const OutputFormat& format = Word97Format());

    // Works through the pending records; returns when all have ended or a stop was
    // asked for. After a stop the records left are marked interrupted. Every office
    // has ended when it returns.
    void run(FileRecords& records, const Hooks& hooks);

private:
    int jobs_;
    std::chrono::milliseconds timeLimit_;
    const OutputFormat& format_;
};

}  // namespace larkspan::cli
