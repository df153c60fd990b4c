#pragma once

#include <QtGlobal>
#include <chrono>

namespace larkspan {

// The limits every office of the program runs under, for both fronts; the
// command's options and its help take their defaults from here.
struct OfficeLimits {
    // Past this, a start or a call is abandoned and the office ended.
    static constexpr std::chrono::milliseconds kCallTimeLimit = std::chrono::seconds(180);
    // A long-lived office slows down and grows: it is replaced after this many documents.
    static constexpr int kDocumentsPerOffice = 200;
    // Past this resident size the office is ended like a hung one: a hostile
    // document can make it take all the memory there is.
    static constexpr qint64 kMemoryLimitBytes = qint64(2) << 30;
    // The bounds a user may set them to. Below a few hundred MiB an office
    // cannot even load a small document.
    static constexpr std::chrono::milliseconds kLongestCallTimeLimit = std::chrono::hours(24);
    static constexpr qint64 kSmallestMemoryLimitBytes = qint64(256) << 20;
    static constexpr qint64 kLargestMemoryLimitBytes = qint64(1) << 50;
    // How often an office may ask to be started once more before it counts as failing.
    static constexpr int kRestartRequests = 2;
    // How long an office that was asked to end, or whose connection dropped, is
    // given to be gone.
    static constexpr auto kEndGrace = std::chrono::seconds(5);
    static constexpr auto kDropGrace = std::chrono::seconds(1);
    // How often the office's memory is looked at while it works.
    static constexpr auto kMemoryCheckInterval = std::chrono::milliseconds(100);
};

}  // namespace larkspan
