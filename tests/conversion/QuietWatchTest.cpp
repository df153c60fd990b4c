#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "conversion/office/engine/QuietWatch.h"

namespace larkspan {
namespace {

using namespace std::chrono_literals;

// One look at the office: how far it got, when, and how long it had waited for
// a processor by then, all from the start of the work.
struct Look {
    std::uint64_t progress;
    std::chrono::seconds at;
    std::chrono::seconds waited;
    bool quietTooLong;
};

struct QuietCase {
    const char* name;
    std::vector<Look> looks;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.name;
}

class QuietWatchTest : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietWatchTest, AnswersAtEachLook) {
    QuietWatch watch;
    watch.setLimit(30s);
    watch.start({});
    for (const Look& look : GetParam().looks) {
        const bool quiet = watch.isQuietTooLong({look.progress, look.at, look.waited});
        EXPECT_EQ(quiet, look.quietTooLong) << "at " << look.at.count() << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, QuietWatchTest,
    ::testing::Values(
        QuietCase{"an_office_that_runs_without_progress_is_quiet",
                  {{0, 10s, 0s, false}, {0, 29s, 0s, false}, {0, 31s, 0s, true}}},
        // A busy machine: the office got a processor a fifth of the time.
        QuietCase{"waiting_for_a_processor_is_not_quiet_time",
                  {{0, 60s, 48s, false}, {0, 120s, 96s, false}, {0, 160s, 128s, true}}},
        QuietCase{
            "progress_starts_the_count_again",
            {{0, 25s, 0s, false}, {1, 26s, 0s, false}, {1, 50s, 0s, false}, {1, 57s, 0s, true}}},
        // Threads waiting side by side wait longer than the time that passes:
        // that buys no credit for later quiet time.
        QuietCase{"waits_of_threads_side_by_side_give_no_credit",
                  {{0, 10s, 25s, false}, {0, 39s, 25s, false}, {0, 41s, 25s, true}}},
        // A deadlocked office sleeps: it neither runs nor waits for a processor.
        QuietCase{"an_office_asleep_is_quiet", {{0, 31s, 0s, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuietWatchTest, NoLimitIsNeverQuiet) {
    QuietWatch watch;
    watch.setLimit(0ms);
    watch.start({});
    EXPECT_FALSE(watch.isQuietTooLong({0, std::chrono::hours(1), 0s}));
}

// This process's own figures: it has touched memory, and its threads' waits
// are read whatever their number.
TEST(QuietWatchTest, SamplesARealProcess) {
    const WorkSample first = SampleOfficeWork(::getpid(), 0);
    std::vector<char> touched(64 << 20, 1);
    const WorkSample second = SampleOfficeWork(::getpid(), 0);
    EXPECT_GT(second.progress, first.progress);
    EXPECT_GE(second.waited, first.waited);
    EXPECT_GT(second.at, first.at);
    EXPECT_EQ(touched[touched.size() - 1], 1);
}

}  // namespace
}  // namespace larkspan
