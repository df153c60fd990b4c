/*
 * Tests how two content summaries are compared, counted and reported. Helpers build summaries by
 * hand: words through addText, places that words belong to, and counts of tables, frames, shapes,
 * fields and list labels. CompareContent turns a source and an output summary into a list of
 * losses, each with its text. LossesBrief joins them into one short phrase, and noTextArrived says
 * whether any source word reached the output at all. Further tests cover where a loss is placed,
 * long inputs, toJson's report keys, and ReshapingFor, which trims a requested Reshaping to what
 * the source summary shows.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <functional>
#include <vector>

#include "conversion/content/ContentSummary.h"
#include "conversion/content/ContentVerdict.h"

namespace larkspan {
namespace {

// Literal text in the body, before any heading, and what else the row sets.
ContentSummary summary(const QString& text,
                       const std::function<void(ContentSummary&)>& counts = {}) {
    // Makes a single "body" place, so the cases' losses read "in the body".
    ContentSummary result;
    result.places.push_back({QStringLiteral("body"), QString(), QString()});
    result.addText(text);
    if (counts) counts(result);
    return result;
}

// An output read as its file stores it, field results too.
ContentSummary stored(const QString& text,
                      const std::function<void(ContentSummary&)>& counts = {}) {
    ContentSummary result = summary(text, counts);
    // Marks the output as read from its stored file. The cases show that only then do differing
    // field results count as lost, while an unmarked empty result is taken as not yet computed.
    result.storedFieldResults = true;
    return result;
}

const auto withTable = [](ContentSummary& s) { s.tables = 1; };

// The fields are captured by value, so the returned lambda does not depend on the argument's
// lifetime.
auto withFields(std::vector<ContentSummary::Field> fields) {
    return [fields](ContentSummary& s) { s.fields = fields; };
}

auto withLabels(QStringList labels) {
    return [labels](ContentSummary& s) {
        s.labels = labels;
        // Gives every label place 0, keeping labelPlaces the same length as labels.
        s.labelPlaces.assign(static_cast<std::size_t>(labels.size()), 0);
    };
}

// Cells a0 to a<columns - 1> in one row of a table; the last ones glued into
// one cell as a narrower format keeps them.
// A one-row table of `columns` cells held by tables of these widths.
ContentSummary tablesOf(int columns, const std::vector<int>& widths) {
    // Each width gives one table of one row in tableShapes, and every cell is a word of its own.
    // For example, tablesOf(100, {63, 37}) holds two tables of 63 and 37 columns and the 100 words
    // a0 to a99.
    ContentSummary s;
    s.places.push_back({QStringLiteral("table"), QStringLiteral("0"), QStringLiteral("Prices")});
    s.tables = static_cast<int>(widths.size());
    for (const int width : widths) s.tableShapes.push_back({1, width});
    for (int i = 0; i < columns; ++i) s.addText(QStringLiteral("a%1").arg(i));
    return s;
}

// The first kept - 1 cells are words of their own, and the rest are glued into one. tableOf(100,
// 63) adds a0 to a61, then "a62a63…a99" as one word. tableOf(100, 100) adds a0 to a98, then "a99"
// alone.
ContentSummary tableOf(int columns, int kept) {
    ContentSummary s;
    s.places.push_back({QStringLiteral("table"), QStringLiteral("0"), QStringLiteral("Prices")});
    s.tables = 1;
    s.tableShapes.push_back({1, kept});
    QString glued;
    for (int i = 0; i < columns; ++i) {
        const QString cell = QStringLiteral("a%1").arg(i);
        if (i < kept - 1)
            s.addText(cell);
        else
            glued += cell;
    }
    s.addText(glued);
    return s;
}

// Only the loss texts are compared; the briefs are checked through LossesBrief.
QStringList texts(const ContentComparison& comparison) {
    QStringList result;
    for (const ContentLoss& loss : comparison.losses) result << loss.text;
    return result;
}

// lost lists the expected loss texts in order, and brief is LossesBrief's result. noTextArrived
// defaults to false, so only the cases where no source word arrives set it.
struct ComparisonCase {
    const char* name;
    ContentSummary source;
    ContentSummary output;
    QStringList lost;
    QString brief;
    bool noTextArrived = false;
};

class ContentComparisonTest : public ::testing::TestWithParam<ComparisonCase> {};

// Each row checks the losses, the brief built from them and the no-text flag together.
TEST_P(ContentComparisonTest, NamesWhatTheOutputLacks) {
    const ComparisonCase& row = GetParam();
    const ContentComparison comparison = CompareContent(row.source, row.output);
    EXPECT_EQ(texts(comparison), row.lost);
    EXPECT_EQ(LossesBrief(comparison.losses), row.brief);
    EXPECT_EQ(comparison.noTextArrived, row.noTextArrived);
}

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
                                   // More frames and images in the output than in the source are
                                   // gains and yield no loss.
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
        // Punctuation, spacing, case and compatibility forms are not what a
        // reader reads as words.
        ComparisonCase{"punctuation_and_spacing_make_no_loss",
                       summary("see 4.3) and [23]. The \ufb01le Stra\u00dfe"),
                       summary("SEE 4.3 ) AND [23] the file STRA\u00dfE"),
                       {},
                       {}},
        ComparisonCase{"hebrew_with_points_and_cjk_match_themselves",
                       summary("\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u6587\u5b57"),
                       summary("\u6587\u5b57 \u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd"),
                       {},
                       {}},
        ComparisonCase{
            "a_hebrew_word_without_its_points_is_another_word",
            summary("\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd"),
            summary("\u05e9\u05dc\u05d5\u05dd"),
            {QStringLiteral(
                "1 of 1 words (first: \u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd) in the body")},
            QStringLiteral("1 word"),
            true},
        // Word files join a paragraph to the next at a section's edge.
        ComparisonCase{"text_joined_to_its_neighbour_is_no_loss",
                       summary("12/13/26\nsubjectconst Subject"),
                       summary("12/13/26subjectconst subject"),
                       {},
                       {}},
        ComparisonCase{"a_glued_word_gives_each_piece_once",
                       summary("ab ab ab"),
                       summary("abab"),
                       {QStringLiteral("1 of 3 words (first: ab) in the body")},
                       QStringLiteral("1 word")},
        ComparisonCase{"a_changed_word_is_a_loss",
                       summary("Total 250"),
                       summary("Total 205"),
                       {QStringLiteral("1 of 2 words (first: 250) in the body")},
                       QStringLiteral("1 word")},
        ComparisonCase{"white_space_and_invisible_marks_are_no_words",
                       summary("re\u00adport \u200b done\ufffc"),
                       summary("report done"),
                       {},
                       {}},
        // What the layout, the clock or the file's name decide is counted, not read.
        ComparisonCase{"a_field_shown_differently_is_no_loss",
                       summary("see", withFields({{"GetReference.Page", "4", 0},
                                                  {"FileName", "letter", 0},
                                                  {"WordCount", "120", 0},
                                                  {"DateTime", "10:11:12", 0}})),
                       stored("see", withFields({{"GetReference.Page", "5", 0},
                                                  {"FileName", "~lu123.tmp", 0},
                                                  {"WordCount", "0", 0},
                                                  {"DateTime", "19:02:47", 0}})),
                       {},
                       {}},
        // What the document alone decides is read, in any order, where the
        // output's reading shows what its file stores.
        ComparisonCase{"a_cross_reference_showing_other_text_is_a_loss",
                       summary("see", withFields({{"GetReference", "Figure 10", 0},
                                                  {"GetReference", "Figure 11", 0},
                                                  {"SetExpression", "10", 0},
                                                  {"SetExpression", "11", 0},
                                                  {"DocInfo.Title", "Signals", 0}})),
                       stored("see", withFields({{"SetExpression", "11", 0},
                                                  {"GetReference", "Figure 11", 0},
                                                  {"DocInfo.Title", "Signals ", 0},
                                                  {"GetReference", "Error: no source", 0},
                                                  {"SetExpression", "10", 0}})),
                       {QStringLiteral("2 of 2 cross-references show other text (first: Figure 11 "
                                       "for Figure 10) in the body")},
                       QStringLiteral("what 2 cross-references showed")},
        ComparisonCase{"a_sequence_number_that_shows_nothing_is_a_loss",
                       summary("see", withFields({{"SetExpression", "1", 0},
                                                  {"SetExpression", "2", 0},
                                                  {"Input", "name", 0}})),
                       stored("see", withFields({{"SetExpression", "2", 0},
                                                  {"SetExpression", "3", 0},
                                                  {"Input", "", 0}})),
                       {QStringLiteral("2 of 2 sequence numbers show other text (first: 2 for "
                                       "1) in the body"),
                        QStringLiteral("1 of 1 input fields shows other text (first: nothing "
                                       "for name) in the body")},
                       QStringLiteral("what 2 sequence numbers showed and what 1 input field "
                                      "showed")},
        // The office computes a loaded file's results at its layout, not before.
        ComparisonCase{"a_result_the_office_has_not_computed_is_no_loss",
                       summary("see", withFields({{"GetReference", "Setup", 0}})),
                       summary("see", withFields({{"GetReference", "", 0}})),
                       {},
                       {}},
        // Named once, as a field the output lacks.
        ComparisonCase{"a_lost_cross_reference_shows_no_other_text",
                       summary("see", withFields({{"GetReference", "Setup", 0},
                                                  {"GetReference", "Use", 0}})),
                       stored("see", withFields({{"GetReference", "Use", 0}})),
                       {QStringLiteral("1 of 2 fields (first: GetReference) in the body")},
                       QStringLiteral("1 field")},
        ComparisonCase{"a_field_of_another_kind_is_no_loss",
                       summary("x", withFields({{"User", "UV", 0}, {"GetExpression", "VS", 0}})),
                       summary("x", withFields({{"Custom", "UV", 0}, {"GetReference", "", 0}})),
                       {},
                       {}},
        ComparisonCase{
            "a_field_turned_into_its_text_is_no_loss",
            summary("Installing things Chapter", withFields({{"Chapter", "Installing things", 0}})),
            summary("Installing things Chapter Installing things"),
            {},
            {}},
        ComparisonCase{
            "a_field_that_disappears_is_a_loss",
            summary("see", withFields({{"FileName", "letter", 0}, {"GetReference", "Setup", 0}})),
            summary("see", withFields({{"FileName", "letter.doc", 0}})),
            {QStringLiteral("1 of 2 fields (first: GetReference) in the body")},
            QStringLiteral("1 field")},
        ComparisonCase{"a_field_that_showed_nothing_is_no_loss",
                       summary("x", withFields({{"JumpEdit", "", 0}})),
                       summary("x"),
                       {},
                       {}},
        // A list's numbers are compared apart from the words.
        ComparisonCase{"a_list_that_starts_again_loses_its_numbers",
                       summary("one two again", withLabels({"1)", "2)", "1)", "2)"})),
                       summary("one two again", withLabels({"1)", "2)", "3)", "4)"})),
                       {QStringLiteral("2 of 4 list numbers (first: 1) 2)) in the body")},
                       QStringLiteral("2 list numbers")},
        ComparisonCase{"a_list_read_back_counting_lower_is_no_loss",
                       summary("a b c", withLabels({"1.", "2.", "3."})),
                       summary("a b c", withLabels({"1.", "1.", "1."})),
                       {},
                       {}},
        ComparisonCase{"list_numbers_that_disappear_are_a_loss",
                       summary("a b c", withLabels({"a)", "b)", "c)"})),
                       summary("a b c", withLabels({"a)"})),
                       {QStringLiteral("2 of 3 list numbers (first: b) c)) in the body")},
                       QStringLiteral("2 list numbers")},
        ComparisonCase{"a_missing_table_is_a_loss",
                       summary("Name Phone", withTable),
                       summary("Name Phone"),
                       {QStringLiteral("1 of 1 tables")},
                       QStringLiteral("1 of 1 tables")},
        // Two tables with nothing between are one in a Word file.
        ComparisonCase{"tables_joined_by_the_format_are_no_loss",
                       summary("a b c",
                               [](ContentSummary& s) {
                                   // With one adjacent pair, the source's 3 tables may arrive as
                                   // 2, so an output with 2 tables loses nothing.
                                   s.tables = 3;
                                   s.adjacentTables = 1;
                               }),
                       summary("a b c", [](ContentSummary& s) { s.tables = 2; }),
                       {},
                       {}},
        ComparisonCase{"a_table_lost_beside_joined_ones_is_a_loss",
                       summary("a b c",
                               [](ContentSummary& s) {
                                   // Only one joining is excused: 3 tables may shrink to 2, not to
                                   // 1. The loss is still given against all 3.
                                   s.tables = 3;
                                   s.adjacentTables = 1;
                               }),
                       summary("a b c", [](ContentSummary& s) { s.tables = 1; }),
                       {QStringLiteral("1 of 3 tables")},
                       QStringLiteral("1 of 3 tables")},
        // Reshaping made frames that held frames ordinary paragraphs; their
        // words are still compared.
        ComparisonCase{"frames_opened_before_the_store_are_no_loss",
                       summary("Figure 1",
                               [](ContentSummary& s) {
                                   // Two of the three frames were turned into paragraphs, so a
                                   // single frame in the output covers the rest.
                                   s.frames = 3;
                                   s.openedFrames = 2;
                               }),
                       summary("Figure 1", [](ContentSummary& s) { s.frames = 1; }),
                       {},
                       {}},
        ComparisonCase{"a_frame_lost_beside_opened_ones_is_a_loss",
                       summary("Figure 1",
                               [](ContentSummary& s) {
                                   // One opened frame leaves 2 expected, and 1 arrived. The loss
                                   // is given against all 3 frames, beside the word "1" lost from
                                   // the text.
                                   s.frames = 3;
                                   s.openedFrames = 1;
                               }),
                       summary("Figure", [](ContentSummary& s) { s.frames = 1; }),
                       {QStringLiteral("1 of 2 words (first: 1) in the body"),
                        QStringLiteral("1 of 3 frames")},
                       QStringLiteral("1 word and 1 of 3 frames")},
        // Word 97 holds 63 columns: the rest is glued into the last cell. The
        // table is the loss, not its glued words.
        ComparisonCase{"a_table_wider_than_the_format_is_named_not_its_words",
                       tableOf(100, 100),
                       tableOf(100, 63),
                       {QStringLiteral("37 of 100 columns of 1 table (63 kept)")},
                       QStringLiteral("37 of 100 columns of 1 table")},
        ComparisonCase{"a_table_split_into_tables_one_after_the_other_is_no_loss",
                       tableOf(100, 100),
                       tablesOf(100, {63, 37}),
                       {},
                       {}},
        ComparisonCase{"a_split_table_short_of_columns_is_a_loss",
                       tableOf(100, 100),
                       tablesOf(100, {63, 30}),
                       {QStringLiteral("37 of 100 columns of 1 table (63 kept)")},
                       QStringLiteral("37 of 100 columns of 1 table")},
        // A Word 2007 file's frames come back as shapes with text boxes.
        ComparisonCase{"frames_that_came_back_as_text_boxes_are_no_loss",
                       summary("Designed by Ann", [](ContentSummary& s) { s.frames = 11; }),
                       summary("Designed by Ann",
                               [](ContentSummary& s) {
                                   // Each output shape with a text box counts for one source
                                   // frame, so 11 boxes cover the 11 frames.
                                   s.shapes = 11;
                                   s.textBoxes = 11;
                               }),
                       {},
                       {}},
        ComparisonCase{"a_text_box_stands_for_one_frame_or_one_shape_not_both",
                       summary("Designed by Ann",
                               [](ContentSummary& s) {
                                   // The source holds 3 items to cover: 2 frames and 1 drawing
                                   // shape.
                                   s.frames = 2;
                                   s.shapes = 1;
                               }),
                       summary("Designed by Ann",
                               [](ContentSummary& s) {
                                   // The 2 text boxes are spent on the 2 frames, which leaves the
                                   // source's shape uncovered: 1 of 1 drawing shapes lost.
                                   s.shapes = 2;
                                   s.textBoxes = 2;
                               }),
                       {QStringLiteral("1 of 1 drawing shapes")},
                       QStringLiteral("1 of 1 drawing shapes")},
        // The program's own reader reads a Word file's text boxes as frames.
        ComparisonCase{"shapes_with_text_read_back_as_frames_are_no_loss",
                       summary("Designed by Ann",
                               [](ContentSummary& s) {
                                   // This is the reverse direction: 3 source shapes with text
                                   // boxes are covered by 3 output frames.
                                   s.shapes = 3;
                                   s.textBoxes = 3;
                               }),
                       summary("Designed by Ann", [](ContentSummary& s) { s.frames = 3; }),
                       {},
                       {}},
        ComparisonCase{"a_frame_stands_for_one_missing_shape",
                       summary("Designed by Ann",
                               [](ContentSummary& s) {
                                   // One output frame covers the source frame, and the other
                                   // stands for one of the 3 shapes, which leaves 2 of 3 shapes
                                   // lost.
                                   s.frames = 1;
                                   s.shapes = 3;
                               }),
                       summary("Designed by Ann", [](ContentSummary& s) { s.frames = 2; }),
                       {QStringLiteral("2 of 3 drawing shapes")},
                       QStringLiteral("2 of 3 drawing shapes")},
        ComparisonCase{"a_frame_that_came_back_as_no_shape_is_a_loss",
                       summary("Designed by Ann",
                               [](ContentSummary& s) {
                                   // The source's single shape has a text box, so an output text
                                   // box can cover it.
                                   s.frames = 2;
                                   s.shapes = 1;
                                   s.textBoxes = 1;
                               }),
                       summary("Designed by",
                               [](ContentSummary& s) {
                                   // Of the 2 output boxes, one covers the source shape and one
                                   // covers a frame. One of the 2 frames is lost, beside the word
                                   // "ann".
                                   s.shapes = 2;
                                   s.textBoxes = 2;
                               }),
                       {QStringLiteral("1 of 3 words (first: ann) in the body"),
                        QStringLiteral("1 of 2 frames")},
                       QStringLiteral("1 word and 1 of 2 frames")},
        ComparisonCase{"each_kind_with_fewer_is_named",
                       summary("x",
                               [](ContentSummary& s) {
                                   // Only images, embedded objects and frames fall short here. The
                                   // other kinds are equal on both sides and are not named.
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
                                   // The losses come in the order images, embedded objects,
                                   // frames, and the brief joins them with commas and a final
                                   // "and".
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
        ComparisonCase{
            "missing_words_are_counted_and_the_first_named",
            summary("milk eggs bread tea salt rice oil"),
            summary("milk"),
            {QStringLiteral("6 of 7 words (first: eggs bread tea salt rice ...) in the body")},
            QStringLiteral("6 words")},
        ComparisonCase{"words_and_a_table_in_one_line",
                       summary("Kind regards, Ann", withTable),
                       summary("Ann"),
                       {QStringLiteral("2 of 3 words (first: kind regards) in the body"),
                        QStringLiteral("1 of 1 tables")},
                       QStringLiteral("2 words and 1 of 1 tables")},
        ComparisonCase{"an_output_without_the_source_text_has_none_of_it",
                       summary("Welcome to our site"),
                       summary("Page 1"),
                       {QStringLiteral("4 of 4 words (first: welcome to our site) in the body")},
                       QStringLiteral("4 words"),
                       true},
        ComparisonCase{"an_empty_source_loses_nothing", summary(""), summary(""), {}, {}},
        // Safe loading never fetched it: named for why, not counted again as an image.
        ComparisonCase{
            "a_linked_image_is_named_as_not_fetched",
            summary("Logo",
                    [](ContentSummary& s) {
                        // The missing image is the linked one. It is named as not fetched instead
                        // of counting as 1 of 2 images lost.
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

// A loss says where it stands, so that a user can find it in a hundred pages.
TEST(ContentSummaryTest, LostWordsSayWhereTheyStand) {
    // Each place holds its kind, then a name, then a heading. The body carries the heading that
    // its loss is named under.
    ContentSummary source;
    source.places = {{QStringLiteral("body"), QString(),
                      QStringLiteral("Installing the program on a server with no desktop")},
                     {QStringLiteral("frame"), QStringLiteral("Figure3"), QString()},
                     {QStringLiteral("footer"), QStringLiteral("First Page"), QString()},
                     {QStringLiteral("table"), QStringLiteral("2 frame Card"), QString()},
                     {QStringLiteral("footnote"), QString(), QString()}};
    // One word per place, so each place's word has its own index: w0 in the body to w4 in the
    // footnote.
    for (int place = 0; place < static_cast<int>(source.places.size()); ++place)
        source.addText(QStringLiteral("w%1").arg(place), place);
    // Against an empty output, every source word is lost, and they are grouped into one loss.
    const ContentComparison comparison = CompareContent(source, ContentSummary());
    ASSERT_EQ(comparison.losses.size(), 1u);
    // The loss lists three places with their counts and cuts the long heading short with an
    // ellipsis. The last two places are counted as "2 more places".
    EXPECT_EQ(
        comparison.losses[0].text.toStdString(),
        QStringLiteral("5 of 5 words (first: w0 w1 w2 w3 w4) under \u201cInstalling the "
                       "program on a server with\u2026\u201d (1), in frame \u201cFigure3\u201d "
                       "(1), in the footer of page style \u201cFirst Page\u201d (1) and 2 "
                       "more places")
            .toStdString());
    // The table place's name, "2 frame Card", is rendered as a table inside the frame "Card".
    EXPECT_EQ(source.placeText(3), QStringLiteral("in a table in frame \u201cCard\u201d"));
    EXPECT_EQ(source.placeText(4), QStringLiteral("in a footnote"));
}

// Every output word differs from every source word: the comparison looks each
// word up once and takes each output word apart once, whatever the sizes.
TEST(ContentSummaryTest, ManyLongWordsThatAllDifferAreComparedWordByWord) {
    // Each word is over 200 characters long, and the source and output differ only in their
    // endings. No source word reaches the output, so all 2000 form one loss and noTextArrived is
    // set.
    ContentSummary source;
    ContentSummary output;
    for (int i = 0; i < 2000; ++i) {
        source.addText(QStringLiteral("%1source%2").arg(QString(200, u'x')).arg(i));
        output.addText(QStringLiteral("%1output%2").arg(QString(200, u'x')).arg(i));
    }
    const ContentComparison comparison = CompareContent(source, output);
    ASSERT_EQ(comparison.losses.size(), 1u);
    EXPECT_EQ(comparison.losses[0].brief, QStringLiteral("2000 words"));
    EXPECT_TRUE(comparison.noTextArrived);
}

TEST(ContentSummaryTest, CountsGoIntoTheReportByKind) {
    // "two words" gives 2 words, and the single field entry gives "fields": 1. The key is the
    // number of fields, not their text.
    ContentSummary s = summary("two words", [](ContentSummary& c) {
        c.tables = 1;
        c.shapes = 2;
        c.linkedImages = 1;
        c.pages = 3;
        c.fields = {{"PageNumber", "1", 0}};
    });
    const QJsonObject json = s.toJson();
    EXPECT_EQ(json.value("words").toInt(), 2);
    EXPECT_EQ(json.value("fields").toInt(), 1);
    EXPECT_EQ(json.value("tables").toInt(), 1);
    EXPECT_EQ(json.value("drawing_shapes").toInt(), 2);
    EXPECT_EQ(json.value("linked_images").toInt(), 1);
    EXPECT_EQ(json.value("pages").toInt(), 3);
}

// Reshaping walks only what the source's summary shows something for; a table
// as wide as the format holds, a bullet or no frame leaves its walk out.
TEST(ContentSummaryTest, ReshapingLooksOnlyForWhatTheSourceHolds) {
    // Asks for every walk and a widest table of 63 columns, so each check below shows what
    // ReshapingFor takes away.
    Reshaping all;
    all.openFramesHoldingFrames = all.freeTablesInFrames = all.restartLists = true;
    all.keepLineHeights = all.dropBreaksInCells = all.keepIndexLinkLook = true;
    all.keepHeaderRules = all.dropSpaceAtPageTops = all.hidePlaceholders = true;
    all.keepFormerParagraphGaps = all.setPicturesApart = true;
    all.widestTable = 63;

    // A summary of words alone switches off every walk that depends on lists, tables, frames or
    // pictures.
    const Reshaping plain = ReshapingFor(summary("just words"), all);
    EXPECT_FALSE(plain.restartLists);
    EXPECT_EQ(plain.widestTable, 0);
    EXPECT_FALSE(plain.openFramesHoldingFrames || plain.freeTablesInFrames ||
                 plain.setPicturesApart);
    EXPECT_FALSE(plain.dropBreaksInCells);
    // Told by the document's settings and indexes, which the summary does not hold.
    EXPECT_TRUE(plain.keepLineHeights && plain.keepIndexLinkLook && plain.keepHeaderRules &&
                plain.dropSpaceAtPageTops && plain.hidePlaceholders &&
                plain.keepFormerParagraphGaps);

    // Neither table is wider than 63 columns, so no table is cut down. The tables alone make the
    // cell walk worth doing.
    const Reshaping asWide = ReshapingFor(tablesOf(63, {63, 2}), all);
    EXPECT_EQ(asWide.widestTable, 0);
    EXPECT_TRUE(asWide.dropBreaksInCells);
    // The widest table is checked, not the first: a 64-column second table keeps the 63 limit.
    EXPECT_EQ(ReshapingFor(tablesOf(64, {2, 64}), all).widestTable, 63);

    // A single list label is enough to keep list restarting.
    EXPECT_TRUE(ReshapingFor(summary("items", withLabels({"1."})), all).restartLists);
    const Reshaping framed =
        ReshapingFor(summary("framed", [](ContentSummary& s) { s.frames = 1; }), all);
    EXPECT_TRUE(framed.openFramesHoldingFrames && framed.freeTablesInFrames);
    // Pictures are set apart only where a frame and a picture both are.
    EXPECT_FALSE(framed.setPicturesApart);
    EXPECT_TRUE(ReshapingFor(summary("figure",
                                     [](ContentSummary& s) {
                                         s.frames = 1;
                                         s.images = 1;
                                     }),
                             all)
                    .setPicturesApart);

    // Nothing asked gives nothing, even for a source with a 100-column table.
    Reshaping none;
    EXPECT_FALSE(ReshapingFor(tablesOf(100, {100}), none).any());
}

// Scripts read these keys: they stay as they are when a message's wording changes.
TEST(ContentSummaryTest, EveryCountKeepsItsReportKey) {
    // Each count gets a different value, so a key bound to the wrong count would show in the
    // output.
    const ContentSummary s = summary("two words", [](ContentSummary& c) {
        c.tables = 1;
        c.images = 2;
        c.objects = 3;
        c.frames = 4;
        c.shapes = 5;
        c.footnotes = 6;
        c.endnotes = 7;
        c.comments = 8;
        c.linkedImages = 9;
        c.linkedSections = 10;
        c.linkedObjects = 11;
        c.pages = 12;
        c.textBoxes = 13;
    });
    // QJsonObject keeps its keys in sorted order, so the compact text is fixed. Counts that were
    // not set appear as 0, and words_as_written appears as null.
    EXPECT_EQ(QJsonDocument(s.toJson()).toJson(QJsonDocument::Compact),
              R"({"comments":8,"drawing_shapes":5,"embedded_objects":3,"endnotes":7,"fields":0,)"
              R"("footnotes":6,"frames":4,"images":2,"linked_images":9,"linked_objects":11,)"
              R"("linked_sections":10,"list_numbers":0,"pages":12,"tables":1,"text_boxes":13,)"
              R"("words":2,"words_as_written":null})");
}

}  // namespace
}  // namespace larkspan
