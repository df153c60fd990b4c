// A source's own XML read apart from the office: only what the loaded document
// gives as words counts, so that comparing the two names only what loading
// dropped.
#include <gtest/gtest.h>

#include "conversion/content/ContentSummary.h"
#include "conversion/content/Words.h"
#include "conversion/content/WrittenContent.h"

namespace larkspan {
namespace {

QByteArray document(const QByteArray& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
           R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
           R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
           R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><office:body><office:text>)" +
           body + "</office:text></office:body></office:document-content>";
}

struct WrittenCase {
    const char* name;
    QByteArray body;
    // The words, as WordsOf makes them, in the order first met.
    QStringList words;
    std::vector<int> tableWidths = {};
};

class WrittenContentTest : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenContentTest, CountsWhatTheLoadedDocumentGivesAsWords) {
    const WrittenCase& c = GetParam();
    const std::optional<WrittenContent> content = WrittenContentOf(document(c.body));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->distinctWords, c.words);
    EXPECT_EQ(content->words, c.words.size());
    EXPECT_EQ(content->tableWidths, c.tableWidths);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, WrittenContentTest,
    ::testing::Values(
        WrittenCase{"spans_join_a_word_and_spaces_tabs_and_breaks_split",
                    "<text:p>Lark<text:span>span</text:span>"
                    "<text:s/>one<text:tab/>two<text:line-break/>three</text:p>",
                    {"larkspan", "one", "two", "three"}},
        // The office shows a field's result anew, a list's label and a note's
        // number apart: none of them is the source's words.
        WrittenCase{"fields_labels_and_note_numbers_are_left_out",
                    "<text:list><text:list-item><text:number>1.</text:number>"
                    "<text:p>Item<text:page-number>7</text:page-number>text</text:p>"
                    "</text:list-item></text:list><text:p>Noted<text:note><text:note-citation>"
                    "9</text:note-citation><text:note-body><text:p>footnote words</text:p>"
                    "</text:note-body></text:note>here</text:p>",
                    {"item", "text", "footnote", "words", "notedhere"}},
        WrittenCase{"comments_indexes_and_tracked_deletions_are_left_out",
                    "<text:tracked-changes><text:changed-region><text:deletion><text:p>gone"
                    "</text:p></text:deletion></text:changed-region></text:tracked-changes>"
                    "<text:table-of-content><text:index-body><text:p>Contents</text:p>"
                    "</text:index-body></text:table-of-content><text:p>Kept<office:annotation>"
                    "<dc:creator>Ann</dc:creator><text:p>remark</text:p></office:annotation>"
                    "</text:p>",
                    {"kept"}},
        WrittenCase{"frames_and_shapes_count_inside_their_anchor",
                    R"(<text:p>Anchor <draw:frame><draw:text-box><text:p>Framed words</text:p>)"
                    R"(</draw:text-box></draw:frame><draw:custom-shape><text:p>Shape text)"
                    R"(</text:p></draw:custom-shape>end</text:p>)",
                    {"framed", "words", "shape", "text", "anchor", "end"}},
        // The widest row's cells, as the loaded table has them: a covered cell
        // is merged into its neighbour, and what it holds with it. A nested
        // table is one table as written, whatever repeats its cell.
        WrittenCase{"a_table_is_as_wide_as_its_widest_row",
                    R"(<table:table><table:table-column table:number-columns-repeated="300"/>)"
                    R"(<table:table-row><table:table-cell table:number-columns-spanned="2">)"
                    R"(<text:p>a</text:p></table:table-cell><table:covered-table-cell>)"
                    R"(<text:p>hidden</text:p></table:covered-table-cell></table:table-row>)"
                    R"(<table:table-row><table:table-cell table:number-columns-repeated="3">)"
                    R"(<table:table><table:table-row><table:table-cell/></table:table-row>)"
                    R"(</table:table></table:table-cell></table:table-row></table:table>)",
                    {"a"},
                    {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrittenContentTest, AFileThatIsNoXmlIsNotRead) {
    EXPECT_FALSE(WrittenContentOf("<office:document-content><text:p>cut"));
    EXPECT_FALSE(ReadWrittenContent(QStringLiteral("/nonexistent/letter.odt")));
}

// Only what the loaded document lacks of its XML is named, with the
// loaded document's headers (which the XML read leaves out) aside.
TEST(WrittenContentTest, WhatLoadingDroppedIsNamed) {
    ContentSummary loaded;
    loaded.places.insert(loaded.places.end(),
                         {{QStringLiteral("body"), QString(), QString()},
                          {QStringLiteral("header"), QStringLiteral("Standard"), QString()},
                          {QStringLiteral("table"), QStringLiteral("0"), QString()}});
    loaded.addText(QStringLiteral("Dear Ann"), 0);
    loaded.addText(QStringLiteral("r0c0"), 2);
    loaded.tableShapes.push_back({1, 1});
    loaded.addText(QStringLiteral("r0c1 r0c2 header words"), 1);
    loaded.written =
        WrittenContentOf(document(R"(<text:p>Dear Ann</text:p><table:table><table:table-row>)"
                                  R"(<table:table-cell><text:p>r0c0</text:p></table:table-cell>)"
                                  R"(<table:table-cell><text:p>r0c1</text:p></table:table-cell>)"
                                  R"(<table:table-cell><text:p>r0c2</text:p></table:table-cell>)"
                                  R"(</table:table-row></table:table>)"));
    ASSERT_TRUE(loaded.written);

    const std::vector<ContentLoss> losses = LostWhileLoading(loaded);

    ASSERT_EQ(losses.size(), 2u);
    EXPECT_EQ(losses[0].text,
              QStringLiteral("2 of 5 words (first: r0c1 r0c2) lost while loading the source"));
    EXPECT_EQ(losses[1].text, QStringLiteral("2 of 3 columns of 1 table lost while loading the "
                                             "source (1 loaded)"));
    EXPECT_EQ(LossesBrief(losses),
              QStringLiteral("2 words while loading and 2 of 3 columns of 1 table while loading"));
    // The output holds all that was loaded: the loss is named all the same.
    ContentSummary output = loaded;
    output.written.reset();
    EXPECT_EQ(CompareContent(loaded, output).losses.size(), 2u);
}

TEST(WrittenContentTest, ASourceWhoseWordsAllLoadedLosesNothing) {
    ContentSummary loaded;
    loaded.places.push_back({QStringLiteral("body"), QString(), QString()});
    loaded.addText(QStringLiteral("Dear Ann, the 12 pages"), 0);
    loaded.written =
        WrittenContentOf(document("<text:p>Dear Ann, the <text:page-count>12"
                                  "</text:page-count> pages</text:p>"));
    EXPECT_TRUE(LostWhileLoading(loaded).empty());
}

}  // namespace
}  // namespace larkspan
