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

// The paragraph the office needs goes after the outermost sections, in the
// text namespace whatever prefix the document gives it; the body then has its
// footing, and every section is still there as it was.
struct FootingCase {
    const char* name;
    QByteArray content;
    // What the body ends with once the paragraph is in.
    const char* ending;
};

void PrintTo(const FootingCase& c, std::ostream* os) {
    *os << c.name;
}

class HiddenBodyFootingTest : public ::testing::TestWithParam<FootingCase> {};

TEST_P(HiddenBodyFootingTest, GetsAParagraphAfterItsSections) {
    const std::optional<QByteArray> patched = WithParagraphAfterHiddenSections(GetParam().content);
    ASSERT_TRUE(patched);
    EXPECT_TRUE(patched->endsWith(GetParam().ending)) << patched->toStdString();
    EXPECT_FALSE(IsOnlyHiddenSections(*patched));
    QByteArray without = *patched;
    without.replace("<p xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"/>", "");
    without.replace("<p xmlns=\"http://openoffice.org/2000/text\"/>", "");
    EXPECT_EQ(without, GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, HiddenBodyFootingTest,
    ::testing::Values(
        FootingCase{"OneHiddenSection", contentXml(HIDDEN("<text:p>secret</text:p>")),
                    "</text:section><p xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"/>"
                    "</office:text></office:body></office:document-content>"},
        FootingCase{"NestedInAVisibleSection",
                    contentXml("<text:section text:name=\"V\">" HIDDEN(
                        "<text:p>secret</text:p>") "</text:section>"),
                    "</text:section></text:section><p xmlns=\"urn:oasis:names:tc:opendocument:"
                    "xmlns:text:1.0\"/></office:text></office:body></office:document-content>"},
        FootingCase{"OtherPrefixesAndNonAsciiText",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><o:document-content "
                    "xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                    "xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><o:body><o:text>"
                    "<t:section t:name=\"S\" t:display=\"none\"><t:p>gr\xc3\xbc\xc3\x9f "
                    "\xe6\x97\xa5\xf0\x9f\x98\x80</t:p></t:section></o:text >  </o:body>"
                    "</o:document-content>",
                    "</t:section><p xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"/>"
                    "</o:text >  </o:body></o:document-content>"},
        FootingCase{"StarOfficeBody",
                    "<office:document-content xmlns:office=\"http://openoffice.org/2000/office\" "
                    "xmlns:text=\"http://openoffice.org/2000/text\"><office:body>" HIDDEN(
                        "<text:p>secret</text:p>") "</office:body></office:document-content>",
                    "</text:section><p xmlns=\"http://openoffice.org/2000/text\"/></office:body>"
                    "</office:document-content>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HiddenBodyFootingTest, ABodyWithFootingOrNotUtf8IsLeftAsItIs) {
    EXPECT_FALSE(WithParagraphAfterHiddenSections(
        contentXml(HIDDEN("<text:p>secret</text:p>") "<text:p>shown</text:p>")));
    QByteArray latin1 = contentXml(HIDDEN("<text:p>caf\xe9</text:p>"));
    latin1.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
    EXPECT_FALSE(WithParagraphAfterHiddenSections(latin1));
}

// What cannot be read whole is left to the office, as the other checks leave it.
TEST(HiddenBodyBrokenTest, AContentThatIsNoWholeXmlIsNotRefusedForIt) {
    EXPECT_FALSE(IsOnlyHiddenSections(contentXml(HIDDEN("<text:p>secret</text:p>")).chopped(40)));
    EXPECT_FALSE(IsOnlyHiddenSections("not xml at all"));
}

}  // namespace
}  // namespace larkspan
