/*
 * Runs page comparisons on one worker thread fed by a queue. add() appends drawings under mutex_
 * and wakes the worker. compareInTurn() takes entries front first, sets underWay_ and compares
 * with the lock released, so add, isEmpty and takeEnded are not held up for a whole document.
 * Results collect in ended_ until takeEnded() swaps them out. stop() removes queued drawings,
 * waits for the running comparison to see cancel_ between pages, and discards its result; the
 * destructor stops, sets closing_ and joins the worker.
 */
#include "PageComparisons.h"

#include <QJsonArray>

#include "conversion/office/engine/OutputCheck.h"
#include "conversion/pages/PageComparison.h"
#include "platform/Failure.h"

namespace larkspan::cli {

namespace {

// Each entry carries the keys "page", "source" and "output", which PagesReport reads back when it
// draws thumbnail pairs.
QJsonArray ThumbnailsJson(const std::vector<PageThumbnail>& thumbnails) {
    QJsonArray json;
    for (const PageThumbnail& thumbnail : thumbnails)
        json.append(QJsonObject{{QStringLiteral("page"), thumbnail.page},
                                {QStringLiteral("source"), thumbnail.source},
                                {QStringLiteral("output"), thumbnail.output}});
    return json;
}

}  // namespace

// worker_ is declared last, so the thread starts only after the mutex, condition variable and
// flags it uses are built.
PageComparisons::PageComparisons(int pageLimit)
    : pageLimit_(pageLimit), worker_([this] { compareInTurn(); }) {}

PageComparisons::~PageComparisons() {
    // Stopping first empties the queue, so once closing_ is set the worker's wait returns on an
    // empty queue and the thread ends.
    stop();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void PageComparisons::add(std::size_t key, const RenderedPages& drawn) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back({key, drawn});
    }
    wake_.notify_all();
}

bool PageComparisons::isEmpty() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Figures not yet taken keep the object non-empty, just as queued or running work does.
    return waiting_.empty() && !underWay_ && ended_.empty();
}

bool PageComparisons::hasEnded() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !ended_.empty();
}

std::vector<std::pair<std::size_t, QJsonObject>> PageComparisons::takeEnded() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(ended_, {});
}

std::vector<std::size_t> PageComparisons::stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<std::size_t> dropped;
    for (const Waiting& waiting : waiting_) {
        RemoveDrawings(waiting.drawn);
        dropped.push_back(waiting.key);
    }
    waiting_.clear();
    if (underWay_) {
        const std::size_t key = *underWay_;
        dropped.push_back(key);
        // Ends between two pages; its figures are not kept.
        cancel_ = true;
        // The wait releases mutex_, which the worker needs both to run the cancel callback and to
        // record its end.
        wake_.wait(lock, [this] { return !underWay_; });
        // Cleared so the next comparison added after stop() is not cancelled.
        cancel_ = false;
        // The worker has already pushed an entry for this key (complete figures or an empty
        // object); it is erased so the key is reported only as dropped.
        std::erase_if(ended_, [key](const auto& ended) { return ended.first == key; });
    }
    return dropped;
}

void PageComparisons::compareInTurn() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // With closing_ set, queued entries are still compared; the loop returns only when the
        // queue is empty.
        wake_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        const Waiting next = waiting_.front();
        waiting_.pop_front();
        underWay_ = next.key;
        // Unlocked so compare's cancel callback can take mutex_; holding the lock here would
        // deadlock it.
        lock.unlock();
        QJsonObject figures = compare(next.drawn);
        RemoveDrawings(next.drawn);
        lock.lock();
        ended_.emplace_back(next.key, std::move(figures));
        underWay_.reset();
        wake_.notify_all();
    }
}

// A Failure becomes {"failure": description}, which the report shows as its reason;
// ComparisonStopped yields an empty object, which stop() erases. Thumbnails are drawn only for the
// pages that mostChanged picks, up to ThumbnailBounds::kMostPages.
QJsonObject PageComparisons::compare(const RenderedPages& drawn) const {
    try {
        const PageComparison comparison =
            ComparePdfPages(drawn.sourcePdf, drawn.outputPdf,
                            PageBounds{PageBounds::kResolution, pageLimit_}, [this] {
                                const std::lock_guard<std::mutex> lock(mutex_);
                                return cancel_;
                            });
        QJsonObject figures = comparison.toJson();
        figures.insert(QStringLiteral("thumbnails"),
                       ThumbnailsJson(DrawThumbnails(
                           drawn.sourcePdf, drawn.outputPdf,
                           comparison.mostChanged(ThumbnailBounds::kMostPages), drawn.stem())));
        return figures;
    } catch (const Failure& problem) {
        return QJsonObject{{QStringLiteral("failure"), problem.description()}};
    } catch (const ComparisonStopped&) {
        return {};
    }
}

}  // namespace larkspan::cli
