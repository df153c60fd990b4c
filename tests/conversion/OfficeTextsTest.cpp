/*
 * Pins the exact wording of the office's user-facing messages. Each parameter row holds a callable
 * that builds one message from OfficeTexts or ReshapedTexts, together with the full sentence it
 * must equal. The rows cover how durations, memory sizes, error codes, counts and trailing full
 * stops are turned into text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "conversion/content/ContentSummary.h"
#include "conversion/office/OfficeTexts.h"

namespace larkspan {
namespace {

using std::chrono::milliseconds;

// Users quote these sentences: each row pins one, with the parts that vary.
struct TextCase {
    // The suite has no name generator, so tests are numbered, and PrintTo shows this name in the
    // test output instead.
    const char* name;
    // The message is built only when its own test runs, so each row calls its text function inside
    // that test.
    std::function<QString()> text;
    const char* expected;
};

// This lets gtest print the row's name instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class OfficeSentences : public ::testing::TestWithParam<TextCase> {};

TEST_P(OfficeSentences, ReadAsUsersQuoteThem) {
    const TextCase& c = GetParam();
    // The QString is converted to a UTF-8 std::string and compared with the expected C string.
    EXPECT_EQ(c.text().toStdString(), c.expected);
}

// Worked values: 180000 ms reads as 180 seconds, 1500 ms as 1.5 and 250 ms as 0.25. (2 << 30) +
// 12345 bytes is 2048 MiB plus about 0.01 MiB and reads as 2048, so memory shows whole mebibytes.
// 0x11a stays in hexadecimal. An empty document name reads as "a document". EndedWhileWorkingText
// adds a full stop only when the reason lacks one. RunStoppedText joins its parts with CRLF line
// breaks.
INSTANTIATE_TEST_SUITE_P(
    Texts, OfficeSentences,
    ::testing::Values(
        TextCase{"NotAnsweredInWholeSeconds", [] { return NotAnsweredText(milliseconds(180000)); },
                 "The office did not answer within 180 seconds and was ended."},
        TextCase{"NotAnsweredInPartsOfASecond", [] { return NotAnsweredText(milliseconds(1500)); },
                 "The office did not answer within 1.5 seconds and was ended."},
        TextCase{"QuietOnANamedDocument",
                 [] { return QuietText(QStringLiteral("a.odt"), milliseconds(30000)); },
                 "The office stopped making progress on a.odt for 30 seconds and was ended."},
        TextCase{"QuietBeforeADocumentIsKnown", [] { return QuietText({}, milliseconds(250)); },
                 "The office stopped making progress on a document for 0.25 seconds and was "
                 "ended."},
        TextCase{"MemoryInWholeMebibytes",
                 [] { return MemoryLimitText((qint64(2) << 30) + 12345); },
                 "The office used more than 2048 MiB of memory and was ended."},
        TextCase{"EndedWithTheProcessAccount",
                 [] { return EndedUnexpectedlyText(QStringLiteral("It crashed.")); },
                 "The office ended unexpectedly. It crashed."},
        TextCase{"EndedWithoutAnAccount", [] { return EndedUnexpectedlyText({}); },
                 "The office ended unexpectedly."},
        TextCase{"EndedWhileWorkingEndsWithOneFullStop",
                 [] { return EndedWhileWorkingText(QStringLiteral("Binary URP bridge disposed")); },
                 "The office ended unexpectedly: Binary URP bridge disposed."},
        TextCase{"EndedWhileWorkingKeepsItsFullStop",
                 [] { return EndedWhileWorkingText(QStringLiteral("Gone.")); },
                 "The office ended unexpectedly: Gone."},
        TextCase{"ProgramExitCode",
                 [] { return ProgramExitCodeText(QStringLiteral("/usr/bin/soffice.bin"), 81); },
                 "The office program /usr/bin/soffice.bin ended with exit code 81."},
        TextCase{"ProgramNotFound", [] { return ProgramNotFoundText(); },
                 "No office program was found: install LibreOffice or name its soffice.bin in "
                 "LARKSPAN_SOFFICE."},
        TextCase{"ReportedErrorCodeInHexadecimal",
                 [] { return ReportedErrorText(QStringLiteral("a wrong file format"), 0x11a); },
                 "The office reported a wrong file format (error code 0x11a)."},
        TextCase{"RunStoppedInTheWindowsLineBreaks",
                 [] { return RunStoppedText(QStringLiteral("No office."), 3, 7); },
                 "The run stopped: the office cannot be started.\r\n\r\nNo office.\r\n\r\n3 of 7 "
                 "files could not be converted."},
        TextCase{"NoOfficeStartedForTheCommand",
                 [] { return NoOfficeStartedText(QStringLiteral("No office program was found.")); },
                 "No office could be started: No office program was found."},
        TextCase{"EveryReshapingOnce",
                 [] {
                     // Every count set to one selects the singular wording of each sentence.
                     // splitTables holds a single entry: 100 columns split into 2 tables.
                     ReshapeCounts counts;
                     counts.splitTables = {{100, 2}};
                     counts.openedFrames = counts.freedTables = counts.restartedLists = 1;
                     counts.droppedBreaks = counts.indexLinksStyled = counts.keptHeaderRules = 1;
                     counts.droppedTopSpaces = counts.keptParagraphGaps =
                         counts.hiddenPlaceholders = counts.picturesSetApart = 1;
                     // This is a flag rather than a count, so its sentence carries no number.
                     counts.keptLineHeights = true;
                     // The expected sentences come in a different order from the one in which the
                     // fields are set here, so ReshapedTexts fixes the order itself.
                     return ReshapedTexts(counts).join("; ");
                 },
                 "1 table of 100 columns split into 2 tables; 1 frame holding a frame opened so "
                 "that what it holds arrives; 1 table in a frame taken out of its section so that "
                 "it arrives; 1 list that starts again kept its numbers; line spacing fixed so "
                 "that pages keep their length; 1 page break in a table cell dropped, as the "
                 "source's pages have none there; 1 link in a table of contents kept its look; 1 "
                 "rule of a header or footer kept as a border of its paragraph; 1 paragraph at the "
                 "top of a page set without space above, as in the source; 1 paragraph kept its "
                 "distance from the next, as the source's older line spacing sets it; 1 "
                 "placeholder kept off the printed page, as in the source; 1 picture in a frame "
                 "set above the text of its paragraph, as in the source"},
        TextCase{
            "EveryCountedReshapingMoreThanOnce",
            [] {
                // Counts above one select the plural wording. splitTables and keptLineHeights stay
                // at their defaults, and the expected text has no sentence for either of them.
                ReshapeCounts counts;
                counts.openedFrames = 2;
                counts.freedTables = 3;
                counts.restartedLists = 4;
                counts.droppedBreaks = 5;
                counts.indexLinksStyled = 6;
                counts.keptHeaderRules = 7;
                counts.droppedTopSpaces = 8;
                // Giving 10 and 9 to these two fields, against their listed order, shows that each
                // count lands in its own sentence. The sentences still appear in ReshapedTexts'
                // fixed order rather than by value.
                counts.keptParagraphGaps = 10;
                counts.hiddenPlaceholders = 9;
                counts.picturesSetApart = 11;
                return ReshapedTexts(counts).join("; ");
            },
            "2 frames holding frames opened so that what they hold arrives; 3 tables in "
            "frames taken out of their sections so that they arrive; 4 lists that start "
            "again kept their numbers; 5 page breaks in table cells dropped, as the source's "
            "pages have none there; 6 links in tables of contents kept their look; 7 rules of "
            "headers and footers kept as borders of their paragraphs; 8 paragraphs at the tops "
            "of pages set without space above, as in the source; 10 paragraphs kept their "
            "distance from the next, as the source's older line spacing sets them; 9 "
            "placeholders kept off the "
            "printed page, as in the source; 11 pictures in frames set above the text of their "
            "paragraphs, as in the source"},
        TextCase{"LinkedItemNotFetched",
                 [] { return LinkedNotFetchedText(QStringLiteral("1 image"), 1); },
                 "1 image was not fetched: linked files are never read"},
        TextCase{"LinkedItemsNotFetched",
                 [] { return LinkedNotFetchedText(QStringLiteral("2 images"), 2); },
                 "2 images were not fetched: linked files are never read"},
        TextCase{"NoWordApplication",
                 [] { return NoWordApplicationText(QStringLiteral("application/msword")); },
                 "ActiveX component can't create object: no application is set up to open Word "
                 "documents (application/msword)."},
        TextCase{"DidNotWriteDuringThisRun",
                 [] { return DidNotWriteDuringRunText(QStringLiteral("/out/a.doc")); },
                 "The office did not write /out/a.doc during this run"}));

}  // namespace
}  // namespace larkspan
