#pragma once

#include <QJsonObject>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/office/engine/ConversionOffice.h"

namespace larkspan::cli {

// Converted files' pages compared away from the loop that drives the offices,
// one document at a time: a long document's comparison holds up neither the
// offices' limits nor their next files, and only one pair of pages is in
// memory at a time. The drawings are removed once compared.
class PageComparisons {
public:
    explicit PageComparisons(int pageLimit);
    // Stops, as stop() does.
    ~PageComparisons();
    PageComparisons(const PageComparisons&) = delete;
    PageComparisons& operator=(const PageComparisons&) = delete;

    // Compares the drawings once those before them are compared; `key` comes
    // back with the figures.
    void add(std::size_t key, const RenderedPages& drawn);
    bool isEmpty() const;
    // Whether takeEnded() has anything.
    bool hasEnded() const;
    // The comparisons ended since last asked: each key with the figures, or
    // with why they could not be made ("failure").
    std::vector<std::pair<std::size_t, QJsonObject>> takeEnded();
    // The comparison under way ends between two pages, those waiting are not
    // made; answers the keys of both, whose drawings are gone.
    std::vector<std::size_t> stop();

private:
    struct Waiting {
        std::size_t key;
        RenderedPages drawn;
    };

    void compareInTurn();
    QJsonObject compare(const RenderedPages& drawn) const;

    const int pageLimit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Waiting> waiting_;
    std::vector<std::pair<std::size_t, QJsonObject>> ended_;
    // The key under way, if any.
    std::optional<std::size_t> underWay_;
    // The comparison under way is to end between two pages.
    bool cancel_ = false;
    // The worker ends once nothing waits.
    bool closing_ = false;
    std::thread worker_;
};

}  // namespace larkspan::cli
