#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "OfficeTestSupport.h"
#include "conversion/OutputFormat.h"
#include "conversion/office/engine/OfficeEngine.h"
#include "conversion/pages/PageComparison.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

QByteArray Paragraphs(int count) {
    return officetest::styledParagraphs(count);
}

QByteArray InATableCell(const QByteArray& content) {
    return "<table:table table:name=\"T\"><table:table-column/><table:table-row>"
           "<table:table-cell>" +
           content + "</table:table-cell></table:table-row></table:table>";
}

class PagesOfficeTest : public ::testing::Test {
protected:
    void SetUp() override {
        office_.start();
        while (office_.isStarting()) office_.waitForNews();
        ASSERT_TRUE(office_.isReady()) << qPrintable(office_.startFailure());
    }
    void TearDown() override { office_.end(QDeadlineTimer(std::chrono::seconds(10))); }

    OfficeOutcome convert(const QByteArray& properties, const QByteArray& body,
                          const QString& pagesFolder) {
        const OutputFormat& word = Word97Format();
        office_.setContentCheck(
            ContentCheck{true, word.check, word.importFilter, {}, word.reshaping, pagesFolder});
        const QString source = folder_.filePath("source.odt");
        officetest::writeStyledText(source, properties, body);
        office_.beginConversion(source, folder_.filePath("output.doc"), QStringLiteral("writer8"),
                                word.filter);
        std::optional<OfficeOutcome> outcome;
        while (!outcome) outcome = office_.waitForNews();
        return *outcome;
    }

    QTemporaryDir folder_;
    OfficeEngine office_;
};

struct LookCase {
    const char* name;
    QByteArray properties;
    QByteArray body;
    bool looksSame;
    // Whether every word of a source page is on the output's page.
    bool wordsStay;
};

void PrintTo(const LookCase& c, std::ostream* out) {
    *out << c.name;
}

class PagesLookTest : public PagesOfficeTest, public ::testing::WithParamInterface<LookCase> {};

// Drawn by the office that converted them, the pages show what the Word file
// does not keep; a plain page stays as it was.
TEST_P(PagesLookTest, TheFiguresGoTheRightWay) {
    const LookCase& c = GetParam();
    const OfficeOutcome outcome = convert(c.properties, c.body, folder_.path());
    ASSERT_FALSE(outcome.failure) << qPrintable(outcome.failure->description());
    ASSERT_TRUE(outcome.renderedPages.isRendered()) << qPrintable(outcome.renderedPages.failure);
    const PageComparison pages =
        ComparePdfPages(outcome.renderedPages.sourcePdf, outcome.renderedPages.outputPdf);
    EXPECT_EQ(pages.sourcePages, pages.outputPages);
    if (c.looksSame) {
        EXPECT_GT(pages.similarity(), 0.99);
        EXPECT_EQ(pages.changedPages(), 0);
    } else {
        EXPECT_LT(pages.similarity(), PageBounds::kChangedBelow);
        EXPECT_EQ(pages.changedPages(), pages.sourcePages);
    }
    if (c.wordsStay)
        EXPECT_NEAR(pages.wordsOnPage(), 1.0, 0.001);
    else
        EXPECT_LT(pages.wordsOnPage(), 0.95);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagesLookTest,
    ::testing::Values(
        LookCase{"a_plain_page", "", Paragraphs(10), true, true},
        // The Word file keeps no leading: every line moves.
        LookCase{"a_line_spacing_the_word_file_does_not_keep", "style:line-spacing=\"0.6cm\"",
                 Paragraphs(40), false, true},
        // Writer lays out no page break in a table cell; reshaped, the Word file
        // has none either (a plain export breaks there and runs the paragraphs together).
        LookCase{"a_page_break_after_paragraphs_in_a_table_cell", "fo:break-after=\"page\"",
                 InATableCell(Paragraphs(3)), true, true}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST_F(PagesOfficeTest, PagesThatCannotBeDrawnFailOnlyTheComparison) {
    // A file where the folder should be: nothing can be made inside it.
    const QString notAFolder = folder_.filePath("not a folder");
    ASSERT_TRUE(ReplaceFile(notAFolder, "text").isEmpty());
    const OfficeOutcome outcome = convert("", Paragraphs(2), notAFolder);
    EXPECT_FALSE(outcome.failure) << qPrintable(outcome.failure->description());
    EXPECT_TRUE(IsRegularFile(folder_.filePath("output.doc")));
    EXPECT_FALSE(outcome.renderedPages.isRendered());
    EXPECT_FALSE(outcome.renderedPages.failure.isEmpty());
}

}  // namespace
}  // namespace larkspan
