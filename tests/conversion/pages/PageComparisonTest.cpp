/*
 * Checks ComparePdfPages by writing small PDFs built from TestPage lists into a temporary folder
 * and testing the per-page similarity and word shares it reports. The parameterised cases pair a
 * source and an output document with what each compared page must show, and further tests cover
 * the page cap, document-wide figures and a broken input. StructuralSimilarity is then tested on
 * hand-drawn rasters. The last suite builds PageComparison values directly to test the order
 * mostChanged picks pages in.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "TestPdf.h"
#include "conversion/pages/PageComparison.h"
#include "conversion/pages/PageRaster.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// Lines of words no other line has ("alpha3a alpha3b ..."), so that a lost
// line loses its own words.
QStringList Lines(const QString& stem, int count) {
    // Each of the count lines holds nine words, one for each letter from 'a' to 'i'.
    // Lines("alpha", 20) therefore yields 180 words.
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QStringList words;
        for (char letter = 'a'; letter < 'j'; ++letter)
            words << QStringLiteral("%1%2%3").arg(stem).arg(i).arg(QLatin1Char(letter));
        lines << words.join(QLatin1Char(' '));
    }
    return lines;
}

// A page expected to look unchanged must score above this value.
constexpr double kSame = 0.99;

struct PageCase {
    const char* name;
    std::vector<TestPage> source;
    std::vector<TestPage> output;
    // The number of entries expected in result.pages. In every case below this is the larger page
    // count of the two documents.
    int comparedPages;
    // Per page: whether it must look the same (above kSame) or changed (below
    // PageBounds::kChangedBelow), and the shares of its words expected.
    std::vector<bool> looksSame;
    // The share of the source page's words found on the matching output page. When a 40-line page
    // is split into two 20-line pages, this is 0.5 for page 1.
    std::vector<double> wordsOnPage;
    // The share of the source page's words found anywhere in the output. For the split page above
    // this stays 1.
    std::vector<double> wordsAnywhere;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

class PageComparisonTest : public ::testing::TestWithParam<PageCase> {
protected:
    // Writes both documents under fixed names, replacing those of any earlier call in the same
    // test, then compares them with the given bounds.
    PageComparison compare(const std::vector<TestPage>& source, const std::vector<TestPage>& output,
                           const PageBounds& bounds = {}) {
        const QString sourcePdf = folder_.filePath("source.pdf");
        const QString outputPdf = folder_.filePath("output.pdf");
        // ReplaceFile signals success with an empty result. EXPECT is used here because ASSERT
        // cannot return from a function that returns a value.
        EXPECT_TRUE(ReplaceFile(sourcePdf, Pdf(source)).isEmpty());
        EXPECT_TRUE(ReplaceFile(outputPdf, Pdf(output)).isEmpty());
        return ComparePdfPages(sourcePdf, outputPdf, bounds);
    }
    QTemporaryDir folder_;
};

// Pages marked as looking the same must score above kSame. Every other page must score below
// kChangedBelow and is counted, so that changedPages() can be checked against the count.
TEST_P(PageComparisonTest, FiguresGoTheRightWay) {
    const PageCase& c = GetParam();
    const PageComparison result = compare(c.source, c.output);
    EXPECT_EQ(result.sourcePages, int(c.source.size()));
    EXPECT_EQ(result.outputPages, int(c.output.size()));
    // ASSERT stops the test here, because the loop below indexes result.pages up to comparedPages.
    ASSERT_EQ(int(result.pages.size()), c.comparedPages);
    int changed = 0;
    for (int i = 0; i < c.comparedPages; ++i) {
        SCOPED_TRACE(QStringLiteral("page %1").arg(i + 1).toStdString());
        const PageFigures& page = result.pages[std::size_t(i)];
        if (c.looksSame[std::size_t(i)]) {
            EXPECT_GT(page.similarity, kSame);
        } else {
            EXPECT_LT(page.similarity, PageBounds::kChangedBelow);
            ++changed;
        }
        // Word shares may differ from the expected value by up to 0.02.
        EXPECT_NEAR(page.wordsOnPage, c.wordsOnPage[std::size_t(i)], 0.02);
        EXPECT_NEAR(page.wordsAnywhere, c.wordsAnywhere[std::size_t(i)], 0.02);
    }
    EXPECT_EQ(result.changedPages(), changed);
    EXPECT_FALSE(result.cutShort);
}

// The two stems share no word, so a page showing kSecond cannot match any of kFirst's words.
const QStringList kFirst = Lines("alpha", 20);
const QStringList kSecond = Lines("beta", 20);

// {kFirst, 21} widens the line gap from the default 14 to 21. {kFirst, 14, true} keeps the gap and
// adds the black bar. In the lost-page case, page 2 has nothing to compare against, so it scores
// as changed with no words kept.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageComparisonTest,
    ::testing::Values(PageCase{"the_same_pages_look_the_same_and_keep_their_words",
                               {{kFirst}, {kSecond}},
                               {{kFirst}, {kSecond}},
                               2,
                               {true, true},
                               {1, 1},
                               {1, 1}},
                      PageCase{"wider_line_gaps_change_the_look_but_keep_the_words_on_the_page",
                               {{kFirst}, {kSecond}},
                               {{kFirst, 21}, {kSecond}},
                               2,
                               {false, true},
                               {1, 1},
                               {1, 1}},
                      PageCase{"a_picture_that_became_a_black_bar_changes_only_its_page",
                               {{kFirst}, {kSecond}},
                               {{kFirst, 14, true}, {kSecond}},
                               2,
                               {false, true},
                               {1, 1},
                               {1, 1}},
                      PageCase{
                          "text_pushed_to_a_new_page_leaves_the_page_and_stays_in_the_document",
                          {{kFirst + kSecond}},
                          {{kFirst}, {kSecond}},
                          2,
                          {false, false},
                          {0.5, 1},
                          {1, 1}},
                      PageCase{"a_lost_page_scores_nothing_and_its_words_are_gone",
                               {{kFirst}, {kSecond}},
                               {{kFirst}},
                               2,
                               {true, false},
                               {1, 0},
                               {1, 0}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// PageBounds{kResolution, 3} keeps the default resolution but caps the comparison at three pages.
// Five identical pages are therefore cut short, while sourcePages still reports all five.
TEST_F(PageComparisonTest, ALongDocumentIsComparedOnItsFirstPagesAndSaysSo) {
    const std::vector<TestPage> pages(5, TestPage{kFirst});
    const PageComparison result = compare(pages, pages, PageBounds{PageBounds::kResolution, 3});
    EXPECT_TRUE(result.cutShort);
    EXPECT_EQ(result.sourcePages, 5);
    EXPECT_EQ(result.pages.size(), 3u);
    EXPECT_GT(result.similarity(), kSame);
}

// The source has 180 + 180 + 2 words, and the output keeps only page 1, so the kept share is
// 180/362 ≈ 0.497. The similarity, by contrast, is a plain mean over the three source pages, with
// the two missing pages adding nothing.
TEST_F(PageComparisonTest, DocumentFiguresWeighPagesByTheirWords) {
    const PageComparison result = compare({{kFirst}, {kSecond}, {{"one word"}}}, {{kFirst}});
    // 40 + 2 words, of which the first page's 20 lines were kept.
    const double kept = double(20 * 9) / (20 * 9 * 2 + 2);
    EXPECT_NEAR(result.wordsOnPage(), kept, 0.01);
    EXPECT_NEAR(result.wordsAnywhere(), kept, 0.01);
    EXPECT_NEAR(result.similarity(), result.pages[0].similarity / 3, 0.01);
    // The two source pages with no output page both count as changed.
    EXPECT_EQ(result.changedPages(), 2);
}

TEST_F(PageComparisonTest, AFileThatIsNoPdfFailsWithItsName) {
    const QString broken = folder_.filePath("broken.pdf");
    // The broken file has a PDF header line but no objects, cross-reference table or trailer.
    ASSERT_TRUE(ReplaceFile(broken, "%PDF-1.4\nnothing here\n").isEmpty());
    ASSERT_TRUE(ReplaceFile(folder_.filePath("fine.pdf"), Pdf({{kFirst}})).isEmpty());
    try {
        ComparePdfPages(folder_.filePath("fine.pdf"), broken);
        // This line is reached only if ComparePdfPages returns instead of throwing.
        FAIL() << "a broken PDF was compared";
    } catch (const Failure& failure) {
        // The failure must name the file it could not read, not just report that some comparison
        // failed.
        EXPECT_TRUE(failure.description().contains("broken.pdf")) << failure.what();
    }
}

// Uses a 40 by 40 white page with one black rule on row 20, from x = 4 to 35. Pixels are stored
// row by row, so a pixel's index is y * width + x.
TEST(StructuralSimilarityTest, ComparesOnTheFirstPagesGrid) {
    PageRaster page{40, 40, std::vector<std::uint8_t>(1600, 255)};
    for (int x = 4; x < 36; ++x) page.pixels[std::size_t(20 * 40 + x)] = 0;  // one rule
    EXPECT_NEAR(StructuralSimilarity(page, page), 1.0, 1e-9);
    // The same page drawn twice as large still lines up.
    EXPECT_GT(StructuralSimilarity(page, Resampled(page, 80, 80)), kSame);
    PageRaster moved = page;
    // The moved page keeps the same size, is wiped white, and gets the rule ten rows lower.
    std::fill(moved.pixels.begin(), moved.pixels.end(), 255);
    for (int x = 4; x < 36; ++x) moved.pixels[std::size_t(30 * 40 + x)] = 0;
    EXPECT_LT(StructuralSimilarity(page, moved), PageBounds::kChangedBelow);
    // Comparing against an empty raster scores exactly 0.
    EXPECT_EQ(StructuralSimilarity(page, PageRaster{}), 0.0);
}

// Rules across a 60 by 60 page at the given rows.
PageRaster Rules(std::initializer_list<int> rows, int shiftRight = 0) {
    // Each rule runs from x = 6 + shiftRight to 49 + shiftRight. With the shifts used below, at
    // most 2, every rule stays inside the 60-pixel width.
    PageRaster page{60, 60, std::vector<std::uint8_t>(3600, 255)};
    for (const int y : rows)
        for (int x = 6 + shiftRight; x < 50 + shiftRight; ++x)
            page.pixels[std::size_t(y * 60 + x)] = 0;
    return page;
}

// A page whose whole print sits a little off lines up within the bound; one
// whose lines drift apart, or that moved further, does not.
TEST(StructuralSimilarityTest, APageMovedAsAWholeLinesUpWithinItsBound) {
    // The reference page has rules every 10 rows. The "moved" cases keep that spacing, shifted by
    // 3 rows and 2 columns, by 4 rows, and by 8 rows. The "drifting" case widens the spacing to
    // 14, so the rules are off by 0, 4, 8 and 12 rows.
    const PageRaster page = Rules({10, 20, 30, 40});
    const struct {
        const char* name;
        PageRaster other;
        bool same;
    } cases[] = {
        {"moved down and right", Rules({13, 23, 33, 43}, 2), true},
        {"moved up", Rules({6, 16, 26, 36}), true},
        {"lines drifting apart", Rules({10, 24, 38, 52}), false},
        {"moved past the bound", Rules({18, 28, 38, 48}), false},
    };
    for (const auto& row : cases) {
        // Without the third argument, every shifted page scores as changed. With 5 passed, only
        // the 3-row and 4-row shifts reach kChangedBelow.
        EXPECT_LT(StructuralSimilarity(page, row.other), PageBounds::kChangedBelow) << row.name;
        EXPECT_EQ(StructuralSimilarity(page, row.other, 5) >= PageBounds::kChangedBelow, row.same)
            << row.name;
    }
}

}  // namespace
}  // namespace larkspan

namespace larkspan {
namespace {

// Builds a comparison in which only the similarity differs from page to page. The other page
// figures are the same for every page.
PageComparison Scored(int sourcePages, int outputPages, std::vector<double> similarities) {
    PageComparison comparison{sourcePages, outputPages, false, {}};
    for (const double similarity : similarities)
        comparison.pages.push_back(PageFigures{similarity, 10, 1, 1});
    return comparison;
}

// The pages shown to a person: the first changed one (where a drift starts),
// then the most changed of those both sides have, then those only one side
// has, up to the bound.
TEST(MostChangedPagesTest, PagesOnBothSidesComeBeforeAddedOnes) {
    // Shown pages are 1-based. In the first case, page 1 at 0.95 is not changed, so page 2 is the
    // first changed page. Next comes the lowest remaining page, page 4 at 0.1, then page 3 at 0.6.
    // In "the bound", only two pages fit: page 1, as the first changed page, and then page 3, as
    // the lowest. In "nothing changed", a score of 0.97 does not count as changed.
    const struct {
        const char* name;
        PageComparison comparison;
        int most;
        std::vector<int> shown;
    } cases[] = {
        {"the first, then the lowest", Scored(4, 4, {0.95, 0.3, 0.6, 0.1}), 3, {2, 4, 3}},
        {"a page gained comes after", Scored(1, 4, {0.5, 0, 0, 0}), 3, {1, 2, 3}},
        {"a page lost too", Scored(3, 2, {0.2, 0.8, 0}), 3, {1, 2, 3}},
        {"the bound", Scored(3, 3, {0.3, 0.2, 0.1}), 2, {1, 3}},
        {"nothing changed", Scored(2, 2, {0.99, 0.97}), 3, {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.comparison.mostChanged(row.most), row.shown) << row.name;
}

}  // namespace
}  // namespace larkspan
