#include <gtest/gtest.h>

#include "conversion/HiddenBody.h"

namespace larkspan {
namespace {

struct BodyCase {
    const char* name;
    // What office:text holds.
    const char* text;
    bool onlyHidden;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray contentXml(const char* text) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
               "<office:automatic-styles><style:style xmlns:style=\"s\"><text:p/>"
               "</style:style></office:automatic-styles><office:body><office:text>") +
           text + "</office:text></office:body></office:document-content>";
}

#define HIDDEN(inner) "<text:section text:name=\"S\" text:display=\"none\">" inner "</text:section>"

class HiddenBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(HiddenBodyTest, TellsABodyWithNothingOutsideHiddenSections) {
    EXPECT_EQ(IsOnlyHiddenSections(contentXml(GetParam().text)), GetParam().onlyHidden);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, HiddenBodyTest,
    ::testing::Values(
        BodyCase{"OneHiddenSection", HIDDEN("<text:p>secret</text:p>"), true},
        BodyCase{"EmptyParagraphInside", HIDDEN("<text:p/>"), true},
        BodyCase{"TwoHiddenSections", HIDDEN("<text:p>a</text:p>") HIDDEN("<text:p>b</text:p>"),
                 true},
        BodyCase{"TableInside",
                 HIDDEN("<table:table><table:table-row><table:table-cell><text:p>cell</text:p>"
                        "</table:table-cell></table:table-row></table:table>"),
                 true},
        BodyCase{
            "NestedInAVisibleSection",
            "<text:section text:name=\"V\">" HIDDEN("<text:p>secret</text:p>") "</text:section>",
            true},
        BodyCase{"ShownOnACondition",
                 "<text:section text:name=\"C\" text:display=\"condition\" "
                 "text:condition=\"ooow:1==2\"><text:p>maybe</text:p></text:section>",
                 true},
        BodyCase{"DeclarationsBeforeIt",
                 "<text:sequence-decls><text:sequence-decl text:name=\"Table\"/>"
                 "</text:sequence-decls>" HIDDEN("<text:p>secret</text:p>"),
                 true},
        BodyCase{"FollowedByText", HIDDEN("<text:p>secret</text:p>") "<text:p>shown</text:p>",
                 false},
        BodyCase{"FollowedByAnEmptyParagraph", HIDDEN("<text:p>secret</text:p>") "<text:p/>",
                 false},
        BodyCase{"TextBeforeIt", "<text:h>Title</text:h>" HIDDEN("<text:p>secret</text:p>"), false},
        BodyCase{"TextBesideItInAVisibleSection",
                 "<text:section text:name=\"V\"><text:p>shown</text:p>" HIDDEN(
                     "<text:p>secret</text:p>") "</text:section>",
                 false},
        BodyCase{"OnlyAVisibleSection",
                 "<text:section text:name=\"V\"><text:p>shown</text:p></text:section>", false},
        BodyCase{"NoSectionAtAll", "<text:p>plain</text:p>", false},
        BodyCase{"EmptyBody", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A StarOffice package's body holds its text directly.
TEST(HiddenBodySxwTest, TellsAStarOfficeBodyToo) {
    const QByteArray sxw =
        "<office:document-content xmlns:office=\"http://openoffice.org/2000/office\" "
        "xmlns:text=\"http://openoffice.org/2000/text\"><office:body>" HIDDEN(
            "<text:p>secret</text:p>") "</office:body></office:document-content>";
    EXPECT_TRUE(IsOnlyHiddenSections(sxw));
}

// What cannot be read whole is left to the office, as the other checks leave it.
TEST(HiddenBodyBrokenTest, AContentThatIsNoWholeXmlIsNotRefusedForIt) {
    EXPECT_FALSE(IsOnlyHiddenSections(contentXml(HIDDEN("<text:p>secret</text:p>")).chopped(40)));
    EXPECT_FALSE(IsOnlyHiddenSections("not xml at all"));
}

}  // namespace
}  // namespace larkspan
