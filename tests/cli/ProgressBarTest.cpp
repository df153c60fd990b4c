/*
 * Checks that the progress bar names the file that has taken longest only once its time is long.
 * drawnBar writes a bar for three files into a temporary file, sets the longest work, and ends one
 * skipped file so the bar is drawn as 1/3. It then reads back what was written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/ProgressReporter.h"

namespace larkspan::cli {
namespace {

struct LongWorkCase {
    const char* name;
    double seconds;
    // What the bar says of it; empty when it names no file.
    const char* shown;
};

void PrintTo(const LongWorkCase& c, std::ostream* os) {
    *os << c.name;
}

std::string drawnBar(const QString& source, double seconds) {
    std::FILE* out = std::tmpfile();
    // Both streams go to one temporary file, so everything drawn is read back together.
    ProgressReporter progress(out, out, true, 3);
    progress.setLongestWork(source, seconds);
    FileRecord record;
    record.source = QStringLiteral("/docs/first.odt");
    record.status = FileStatus::kSkipped;
    progress.fileEnded(record);
    // Reads at most 4096 bytes; resize cuts the string to the count fread returned.
    std::string drawn(4096, '\0');
    std::rewind(out);
    drawn.resize(std::fread(drawn.data(), 1, drawn.size(), out));
    std::fclose(out);
    return drawn;
}

class LongWorkOnTheBar : public ::testing::TestWithParam<LongWorkCase> {};

// A user who sees the bar stand still learns which file holds it.
TEST_P(LongWorkOnTheBar, NamesTheFileOnlyOnceItTakesLong) {
    const LongWorkCase c = GetParam();
    const std::string bar = drawnBar(QStringLiteral("/docs/big manual.odt"), c.seconds);
    EXPECT_NE(bar.find(" 1/3"), std::string::npos) << bar;
    if (*c.shown)
        EXPECT_NE(bar.find(c.shown), std::string::npos) << bar;
    else
        EXPECT_EQ(bar.find("big manual"), std::string::npos) << bar;
}

INSTANTIATE_TEST_SUITE_P(Bar, LongWorkOnTheBar,
                         ::testing::Values(LongWorkCase{"a_few_seconds", 9.5, ""},
                                           LongWorkCase{"over_a_minute", 65,
                                                        ", on big manual.odt for 1:05"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan::cli
