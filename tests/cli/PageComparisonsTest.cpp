/*
 * Tests PageComparisons, which takes pairs of drawn PDFs by key, compares them away from the
 * caller, and hands back one JSON result per key through takeEnded. The fixture writes the PDFs
 * into a temporary folder with drawings. It then polls takeEnded until enough results come or
 * thirty seconds pass. One test checks order, figures, thumbnails, failures and that the PDFs are
 * removed. The other checks that stop returns the keys it dropped and removes their PDFs.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

#include "TestPdf.h"
#include "cli/PageComparisons.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

class PageComparisonsTest : public ::testing::Test {
protected:
    // A pair of drawings: the output loses the source's second line.
    RenderedPages drawings(const QString& name, int pages = 1) {
        // Each source page has two lines and each output page has one, so every page differs and
        // words_on_page comes out below 1.
        std::vector<TestPage> source(std::size_t(pages), TestPage{{"first line", "second line"}});
        std::vector<TestPage> output(std::size_t(pages), TestPage{{"first line"}});
        const QString stem = folder_.filePath(name);
        const RenderedPages drawn{
            stem + RenderedPages::kSourceEnding, stem + RenderedPages::kOutputEnding, {}};
        // ReplaceFile gives an empty string on success, so any text here fails the test.
        EXPECT_TRUE(ReplaceFile(drawn.sourcePdf, Pdf(source)).isEmpty());
        EXPECT_TRUE(ReplaceFile(drawn.outputPdf, Pdf(output)).isEmpty());
        return drawn;
    }

    static std::vector<std::pair<std::size_t, QJsonObject>> waitForEnded(
        cli::PageComparisons& comparisons, std::size_t count) {
        std::vector<std::pair<std::size_t, QJsonObject>> ended;
        // Thirty seconds at most. On timeout the shorter list is returned, and the size assertion
        // fails.
        const QDeadlineTimer patience(30'000);
        while (ended.size() < count && !patience.hasExpired()) {
            for (auto& one : comparisons.takeEnded()) ended.push_back(std::move(one));
            QThread::msleep(5);
        }
        return ended;
    }

    QTemporaryDir folder_;
};

// Compared in the order given, away from the caller; figures and thumbnails
// come back with their keys, and the drawings go.
TEST_F(PageComparisonsTest, ComparesInTurnAndRemovesTheDrawings) {
    cli::PageComparisons comparisons(500);
    const RenderedPages first = drawings("1"), second = drawings("2");
    comparisons.add(7, first);
    comparisons.add(3, second);
    // Key 9 names PDFs that were never written, to get a failure result that names the missing
    // source.
    comparisons.add(
        9, RenderedPages{
               folder_.filePath("none.source.pdf"), folder_.filePath("none.output.pdf"), {}});
    const auto ended = waitForEnded(comparisons, 3);
    ASSERT_EQ(ended.size(), 3u);
    // Results come in the order of add, not the order of the keys.
    EXPECT_EQ(ended[0].first, 7u);
    EXPECT_EQ(ended[1].first, 3u);
    EXPECT_LT(ended[0].second["words_on_page"].toDouble(), 1.0);
    EXPECT_EQ(ended[0].second["thumbnails"].toArray().size(), 1);
    EXPECT_TRUE(ended[2].second["failure"].toString().contains("none.source.pdf"));
    EXPECT_TRUE(comparisons.isEmpty());
    EXPECT_FALSE(IsFilePresent(first.sourcePdf) || IsFilePresent(first.outputPdf) ||
                 IsFilePresent(second.outputPdf));
}

// A stop ends the comparison under way and drops those waiting, with their
// drawings; nothing of them comes back afterwards.
TEST_F(PageComparisonsTest, AStopDropsWhatWaitsAndWhatIsUnderWay) {
    cli::PageComparisons comparisons(500);
    // Three hundred pages keep the first comparison running when stop is called.
    const RenderedPages longOne = drawings("long", 300), waiting = drawings("waiting");
    comparisons.add(1, longOne);
    comparisons.add(2, waiting);
    std::vector<std::size_t> dropped = comparisons.stop();
    // Sorted, so the check does not depend on the order stop returns.
    std::sort(dropped.begin(), dropped.end());
    EXPECT_EQ(dropped, (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(comparisons.takeEnded().empty());
    EXPECT_TRUE(comparisons.isEmpty());
    EXPECT_FALSE(IsFilePresent(waiting.sourcePdf) || IsFilePresent(longOne.sourcePdf));
}

}  // namespace
}  // namespace larkspan
