#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "FileRecord.h"
#include "Options.h"
#include "conversion/OutputFormat.h"
#include "conversion/office/OfficeLimits.h"
#include "conversion/pages/PageComparison.h"

namespace larkspan {
class ConversionOffice;
}

namespace larkspan::cli {

// Converts the pending records of a batch with several offices side by side,
// each an OfficeEngine of its own. Every output is written under a temporary
// name, then checked and put in place as in the window's run. An office that
// ended is started again for the next record, one worn out is ended first. Each
// office holds a follow-up while it converts one, so that it never waits for this
// thread; a follow-up an office dropped unstarted goes back to the queue. Use
// it from the main thread.
class OfficePool {
public:
    // How one record is checked and reshaped: the pool's settings, or a
    // serving pool's request's own.
    struct Choices {
        bool readBack = true;
        bool failOnLoss = false;
        bool reshape = true;
        // A Word 97 file read in the office rather than by the program's own reader.
        bool readBackInOffice = false;
    };
    struct Hooks {
        // A record has ended (converted or failed).
        std::function<void(const FileRecord&)> fileEnded;
        // Answers true once the batch must stop; checked whenever the pool wakes.
        std::function<bool()> stopRequested;
        // Runs at least every kTickInterval while the pool works.
        std::function<void()> tick;
        // Before each tick: the source an office has been on longest, and for
        // how many seconds; an empty source when no office works.
        std::function<void(const QString& source, double seconds)> longestWork;
        // For a pool that serves requests as they come, asked whenever the
        // pool wakes: it may append records, or make an ended one pending
        // again, naming each in `arrived`; it names in `cancelled` the records
        // whose conversion is no longer wanted (dropped, or its office
        // ended). While it answers true the pool keeps its offices, working or
        // not, and starts all of them at once.
        std::function<bool(FileRecords& records, std::vector<std::size_t>& arrived,
                           std::vector<std::size_t>& cancelled)>
            arrivals = nullptr;
        // Whether arrivals has news; the pool wakes for it.
        std::function<bool()> arrivalsWaiting = nullptr;
        // The choices of a record about to be given to an office; the pool's
        // settings when unset.
        std::function<Choices(std::size_t record)> choicesOf = nullptr;
        // An office became ready, or ended (by itself, at a limit, killed, worn out).
        std::function<void()> officeStarted = nullptr;
        std::function<void()> officeEnded = nullptr;
    };
    using OfficeFactory = std::function<std::unique_ptr<ConversionOffice>()>;

    static constexpr std::chrono::milliseconds kTickInterval{250};

    OfficePool(int jobs, std::chrono::milliseconds timeLimit,
               const OutputFormat& format = Word97Format());

    // Resident bytes past which an office is ended and its file fails; 0 for none.
    void setMemoryLimit(qint64 bytes) { memoryLimit_ = bytes; }
    void setQuietLimit(std::chrono::milliseconds limit) { quietLimit_ = limit; }
    // Whether each output is read back and compared with its source (by default).
    void setReadBack(bool readBack) { readBack_ = readBack; }
    // Whether the office reads back every output, also one of a format
    // Larkspan reads itself.
    void setReadBackInOffice(bool inOffice) { readBackInOffice_ = inOffice; }
    // Whether the records' outputs exist already and are only compared with
    // their sources: nothing is converted or written.
    void setAudit(bool audit) { audit_ = audit; }
    // Whether an output that lost content fails instead of being put in place.
    void setFailOnLoss(bool failOnLoss) { failOnLoss_ = failOnLoss; }
    // Whether a loaded copy is reshaped for a Word 97 file before it is stored.
    void setReshape(bool reshape) { reshape_ = reshape; }
    // What becomes of an output that appeared during the batch where none was
    // planned over: skipped, failed, or put under the next free name.
    void setExisting(ExistingOutputs existing) { existing_ = existing; }
    // Where the offices draw each converted file and its source as PDF files,
    // whose pages are then compared into the file's record; empty: none.
    void setPagesFolder(const QString& folder) { pagesFolder_ = folder; }
    // Pages compared of each document at most.
    void setPageLimit(int pages) { pageLimit_ = pages; }
    // Where the offices come from; MakeOfficeEngine by default.
    void setOfficeFactory(OfficeFactory factory) { factory_ = std::move(factory); }

    // Works through the pending records; returns when all have ended or a stop was
    // asked for. After a stop the records left are marked interrupted. Every office
    // has ended when it returns.
    void run(FileRecords& records, const Hooks& hooks);

private:
    int jobs_;
    std::chrono::milliseconds timeLimit_;
    const OutputFormat& format_;
    qint64 memoryLimit_;
    std::chrono::milliseconds quietLimit_ = OfficeLimits::kQuietLimit;
    bool readBack_ = true;
    bool readBackInOffice_ = false;
    bool audit_ = false;
    bool failOnLoss_ = false;
    bool reshape_ = true;
    ExistingOutputs existing_ = ExistingOutputs::kOverwrite;
    QString pagesFolder_;
    int pageLimit_ = PageBounds::kDefaultMostPages;
    OfficeFactory factory_;
};

}  // namespace larkspan::cli
