#include <gtest/gtest.h>

#include <functional>

#include "conversion/office/ContentSummary.h"

namespace larkspan {
namespace {

ContentSummary summary(const QString& text,
                       const std::function<void(ContentSummary&)>& counts = {}) {
    ContentSummary result;
    result.addText(text);
    if (counts) counts(result);
    return result;
}

QStringList texts(const ContentComparison& comparison) {
    QStringList result;
    for (const ContentLoss& loss : comparison.losses) result << loss.text;
    return result;
}

struct ComparisonCase {
    const char* name;
    ContentSummary source;
    ContentSummary output;
    QStringList lost;
    QString brief;
    bool noTextArrived = false;
};

class ContentComparisonTest : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(ContentComparisonTest, NamesWhatTheOutputLacks) {
    const ComparisonCase& row = GetParam();
    const ContentComparison comparison = CompareContent(row.source, row.output);
    EXPECT_EQ(texts(comparison), row.lost);
    EXPECT_EQ(LossesBrief(comparison.losses), row.brief);
    EXPECT_EQ(comparison.noTextArrived, row.noTextArrived);
}

const auto withTable = [](ContentSummary& s) { s.tables = 1; };

INSTANTIATE_TEST_SUITE_P(
    Summaries, ContentComparisonTest,
    ::testing::Values(
        ComparisonCase{"the_same_content",
                       summary("Dear Ann, thank you.", withTable),
                       summary("Dear Ann, thank you.", withTable),
                       {},
                       {}},
        ComparisonCase{"gains_are_no_loss",
                       summary("Dear Ann"),
                       summary("[Click here] Dear Ann Page 1 of 2",
                               [](ContentSummary& s) {
                                   s.frames = 2;
                                   s.images = 1;
                               }),
                       {},
                       {}},
        // Into a header, out of a frame, over other lines: the same words.
        ComparisonCase{"moved_text_is_no_loss",
                       summary("Agenda\nItem one\tItem two"),
                       summary("Item two Agenda  Item\u00a0one"),
                       {},
                       {}},
        // Word files join a paragraph to the next at a section's edge, and write
        // field results where Writer showed none.
        ComparisonCase{"text_joined_to_its_neighbour_is_no_loss",
                       summary("12/13/26\n#subjectconst# <Subject>"),
                       summary("12/13/26#subjectconst# <Subject>"),
                       {},
                       {}},
        ComparisonCase{"a_field_result_written_within_a_word_is_no_loss",
                       summary("#consist2#. #consist3#"),
                       summary("#consist2#1. #consist3#"),
                       {},
                       {}},
        ComparisonCase{
            "two_words_joined_into_one_both_arrived", summary("ab ab"), summary("aabb"), {}, {}},
        ComparisonCase{"letters_already_taken_are_not_found_again",
                       summary("ab ab ab"),
                       summary("aabb"),
                       {QStringLiteral("1 of 3 words (first: ab)")},
                       QStringLiteral("1 word")},
        // The output is read back without a layout: its page fields show nothing.
        ComparisonCase{"a_page_number_the_output_does_not_show_is_no_loss",
                       summary("Page 1 of 2 Chapter 1",
                               [](ContentSummary& s) { s.pageWords = {"1", "2"}; }),
                       summary("Page of Chapter 1"),
                       {},
                       {}},
        ComparisonCase{"page_fields_within_a_word_are_no_loss",
                       summary("Report 1/1 Summary 2/2",
                               [](ContentSummary& s) { s.pageWords = {"1", "1", "2", "2"}; }),
                       summary("Report 0/1 Summary /",
                               [](ContentSummary& s) { s.pageWords = {"0", "1"}; }),
                       {},
                       {}},
        ComparisonCase{"other_text_beside_a_page_field_must_arrive",
                       summary("Sheet 1/1", [](ContentSummary& s) { s.pageWords = {"1", "1"}; }),
                       summary("Sheet 0-1", [](ContentSummary& s) { s.pageWords = {"0", "1"}; }),
                       {QStringLiteral("1 of 2 words (first: 1/1)")},
                       QStringLiteral("1 word")},
        ComparisonCase{"a_number_is_excused_only_as_often_as_a_page_field_shows_it",
                       summary("Page 1 Chapter 1",
                               [](ContentSummary& s) { s.pageWords = {"1"}; }),
                       summary("Page Chapter"),
                       {QStringLiteral("1 of 4 words (first: 1)")},
                       QStringLiteral("1 word")},
        // A list's numbers are taken with the words.
        ComparisonCase{"a_list_that_starts_again_loses_its_numbers",
                       summary("1. Alpha 2. Beta 3. Gamma"),
                       summary("1. Alpha 1. Beta 1. Gamma"),
                       {QStringLiteral("2 of 6 words (first: 2. 3.)")},
                       QStringLiteral("2 words")},
        ComparisonCase{"a_changed_word_is_a_loss",
                       summary("Total 250"),
                       summary("Total 205"),
                       {QStringLiteral("1 of 2 words (first: 250)")},
                       QStringLiteral("1 word")},
        ComparisonCase{"white_space_and_invisible_marks_are_no_words",
                       summary("re\u00adport \u200b done\ufffc"),
                       summary("report done"),
                       {},
                       {}},
        ComparisonCase{"a_missing_table_is_a_loss",
                       summary("Name Phone", withTable),
                       summary("Name Phone"),
                       {QStringLiteral("1 of 1 tables")},
                       QStringLiteral("1 of 1 tables")},
        // Two tables with nothing between are one in a Word file.
        ComparisonCase{"tables_joined_by_the_format_are_no_loss",
                       summary("a b c",
                               [](ContentSummary& s) {
                                   s.tables = 3;
                                   s.adjacentTables = 1;
                               }),
                       summary("a b c", [](ContentSummary& s) { s.tables = 2; }),
                       {},
                       {}},
        ComparisonCase{"a_table_lost_beside_joined_ones_is_a_loss",
                       summary("a b c",
                               [](ContentSummary& s) {
                                   s.tables = 3;
                                   s.adjacentTables = 1;
                               }),
                       summary("a b c", [](ContentSummary& s) { s.tables = 1; }),
                       {QStringLiteral("1 of 3 tables")},
                       QStringLiteral("1 of 3 tables")},
        ComparisonCase{"each_kind_with_fewer_is_named",
                       summary("x",
                               [](ContentSummary& s) {
                                   s.images = 2;
                                   s.frames = 8;
                                   s.objects = 1;
                                   s.shapes = 3;
                                   s.footnotes = 1;
                                   s.endnotes = 2;
                                   s.comments = 4;
                               }),
                       summary("x",
                               [](ContentSummary& s) {
                                   s.images = 1;
                                   s.frames = 6;
                                   s.shapes = 3;
                                   s.footnotes = 1;
                                   s.endnotes = 2;
                                   s.comments = 4;
                               }),
                       {QStringLiteral("1 of 2 images"), QStringLiteral("1 of 1 embedded objects"),
                        QStringLiteral("2 of 8 frames")},
                       QStringLiteral("1 of 2 images, 1 of 1 embedded objects and 2 of 8 frames")},
        // A repeated word counts as often as it stands: "1., 1., 1." is not "2., 3., 4.".
        ComparisonCase{"missing_words_are_counted_and_the_first_named",
                       summary("1. milk 2. eggs 3. bread 4. tea 5. salt 6. rice 7. oil"),
                       summary("1. milk 1. eggs 1. bread 1. tea 1. salt 1. rice 1. oil"),
                       {QStringLiteral("6 of 14 words (first: 2. 3. 4. 5. 6. ...)")},
                       QStringLiteral("6 words")},
        ComparisonCase{"words_and_a_table_in_one_line",
                       summary("Kind regards, Ann", withTable),
                       summary("Ann"),
                       {QStringLiteral("2 of 3 words (first: Kind regards,)"),
                        QStringLiteral("1 of 1 tables")},
                       QStringLiteral("2 words and 1 of 1 tables")},
        ComparisonCase{"an_output_without_the_source_text_has_none_of_it",
                       summary("Welcome to our site"),
                       summary("Page 1"),
                       {QStringLiteral("4 of 4 words (first: Welcome to our site)")},
                       QStringLiteral("4 words"),
                       true},
        ComparisonCase{"an_empty_source_loses_nothing", summary(""), summary(""), {}, {}},
        // Safe loading never fetched it: named for why, not counted again as an image.
        ComparisonCase{
            "a_linked_image_is_named_as_not_fetched",
            summary("Logo",
                    [](ContentSummary& s) {
                        s.images = 2;
                        s.linkedImages = 1;
                    }),
            summary("Logo", [](ContentSummary& s) { s.images = 1; }),
            {QStringLiteral("1 linked image was not fetched: linked files are never read")},
            QStringLiteral("1 linked image")},
        ComparisonCase{
            "linked_sections_are_named_in_the_plural",
            summary("Intro", [](ContentSummary& s) { s.linkedSections = 2; }),
            summary("Intro"),
            {QStringLiteral("2 linked sections were not fetched: linked files are never read")},
            QStringLiteral("2 linked sections")}),
    [](const ::testing::TestParamInfo<ComparisonCase>& info) { return info.param.name; });

TEST(ContentSummaryTest, CountsGoIntoTheReportByKind) {
    ContentSummary s = summary("two words", [](ContentSummary& c) {
        c.tables = 1;
        c.shapes = 2;
        c.linkedImages = 1;
        c.pages = 3;
    });
    const QJsonObject json = s.toJson();
    EXPECT_EQ(json.value("words").toInt(), 2);
    EXPECT_EQ(json.value("tables").toInt(), 1);
    EXPECT_EQ(json.value("drawing_shapes").toInt(), 2);
    EXPECT_EQ(json.value("linked_images").toInt(), 1);
    EXPECT_EQ(json.value("pages").toInt(), 3);
}

}  // namespace
}  // namespace larkspan
