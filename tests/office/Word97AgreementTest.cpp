/*
 * Checks that Larkspan's Word 97 reader and the office agree on .doc files that the office itself
 * writes. Each case builds a flat OpenDocument text in memory with flatDocument and the small
 * element helpers, and writes it to the work folder. expectAgreement then has the office session
 * convert it to a .doc file and compares three readings: the summary the conversion returns, the
 * office's own read-back of the .doc, and ReadWord97's. readingOf turns each summary into strings
 * so that whole readings compare as text. One OwnOffice session serves all the cases of a test,
 * which run one after another.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "OfficeTestSupport.h"
#include "OwnOffice.h"
#include "conversion/office/engine/OfficeProcess.h"
#include "conversion/office/uno/UnoSession.h"
#include "conversion/word97/Word97Reader.h"
#include "platform/Failure.h"

namespace larkspan {
namespace {

using officetest::OwnOffice;

// Import filter name passed to the conversion for the generated .fodt sources.
const QString kFlatText = QStringLiteral("OpenDocument Text Flat XML");
// Filter name used both to write the .doc file and to read it back.
const QString kWord97 = QStringLiteral("MS Word 97");

// A one-pixel picture.
constexpr char kPixel[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";

// A flat Writer document of the body given, with the default page style's
// header and footer when given.
QByteArray flatDocument(const QByteArray& body, const QByteArray& header = {},
                        const QByteArray& footer = {}) {
    // The default master page "Standard" carries the header and footer; "Wide" is a second master
    // page on the landscape layout pm2, which the paragraph style "Wide" switches to.
    QByteArray page = "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">";
    // The defaults leave header and footer out entirely rather than writing empty elements.
    if (!header.isEmpty()) page += "<style:header>" + header + "</style:header>";
    if (!footer.isEmpty()) page += "<style:footer>" + footer + "</style:footer>";
    page +=
        "</style:master-page><style:master-page style:name=\"Wide\" "
        "style:page-layout-name=\"pm2\"/>";
    // Automatic styles the cases refer to by name: pm2 is a 29.7 by 21 cm page, Columns a
    // two-column section, C a shaded, bordered, padded cell, and L1, L2 and L3 list styles. L1
    // numbers as "1.". L2 nests roman numbers, letters starting at 3, and arabic numbers that
    // display three levels. L3 has a second level that displays two levels, and is used by the
    // "list level without a number" case.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:automatic-styles><style:page-layout style:name=\"pm1\"/>"
           "<style:page-layout style:name=\"pm2\"><style:page-layout-properties "
           "fo:page-width=\"29.7cm\" fo:page-height=\"21cm\"/></style:page-layout>"
           "<style:style style:name=\"Columns\" style:family=\"section\"><style:section-properties>"
           "<style:columns fo:column-count=\"2\"/></style:section-properties></style:style>"
           "<style:style style:name=\"Wide\" style:family=\"paragraph\" "
           "style:master-page-name=\"Wide\"/>"
           "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" "
           "style:num-suffix=\".\" style:num-format=\"1\"/></text:list-style>"
           "<style:style style:name=\"C\" style:family=\"table-cell\"><style:table-cell-properties "
           "fo:background-color=\"#ffcc00\" fo:border=\"0.5pt solid #000000\" "
           "fo:padding=\"0.1cm\"/></style:style>"
           "<text:list-style style:name=\"L3\"><text:list-level-style-number text:level=\"1\" "
           "style:num-format=\"\"/><text:list-level-style-number text:level=\"2\" "
           "style:num-suffix=\")\" style:num-format=\"1\" text:display-levels=\"2\"/>"
           "</text:list-style>"
           "<text:list-style style:name=\"L2\"><text:list-level-style-number text:level=\"1\" "
           "style:num-suffix=\".\" style:num-format=\"I\"/><text:list-level-style-number "
           "text:level=\"2\" style:num-suffix=\")\" style:num-format=\"a\" "
           "text:start-value=\"3\"/><text:list-level-style-number text:level=\"3\" "
           "style:num-suffix=\".\" style:num-format=\"1\" text:display-levels=\"3\"/>"
           "</text:list-style>"
           "</office:automatic-styles><office:master-styles>" +
           page + "</office:master-styles><office:body><office:text>" + body +
           "</office:text></office:body></office:document>";
}

// Wraps content in a table cell; the content is the cell's paragraphs or a nested table.
QByteArray cell(const QByteArray& content) {
    return "<table:table-cell>" + content + "</table:table-cell>";
}
// A table of rows of `columns` cells, each shaded and bordered: a row of many
// such cells has more properties than a page of them holds.
QByteArray shadedTable(int rows, int columns) {
    // The column element repeats `columns` times, so the declared width matches the cells each row
    // holds.
    QByteArray table =
        "<table:table table:name=\"S\"><table:table-column "
        "table:number-columns-repeated=\"" +
        QByteArray::number(columns) + "\"/>";
    // Cells are numbered across rows, so each cell's word is unique: in a 3 by 24 table, row 1
    // column 0 holds c24 and the last cell holds c71.
    for (int row = 0; row < rows; ++row) {
        table += "<table:table-row>";
        for (int column = 0; column < columns; ++column)
            table += "<table:table-cell table:style-name=\"C\"><text:p>c" +
                     QByteArray::number(row * columns + column) + "</text:p></table:table-cell>";
        table += "</table:table-row>";
    }
    return table + "</table:table>";
}
// One paragraph around the given text; para("") gives a paragraph with no text, as the nested
// table and list cases use.
QByteArray para(const QByteArray& text) {
    return "<text:p>" + text + "</text:p>";
}
// A section of two columns.
QByteArray columns(const QByteArray& name, const QByteArray& content) {
    // The section uses the Columns style from flatDocument, so its content sits in two columns.
    return "<text:section text:name=\"" + name + "\" text:style-name=\"Columns\">" + content +
           "</text:section>";
}

// One summary reduced to strings, so each aspect compares as a whole and a mismatch prints both
// sides in full.
struct Reading {
    QString words;
    QString fields;
    QString labels;
    QString tables;
    QString counts;
};

// Words and field kinds are sorted, so only which ones occur and how often matters, not their
// order. Labels and table shapes keep the summary's order. A table of two rows and three columns
// gives the tables string "2x3".
Reading readingOf(const ContentSummary& summary) {
    QStringList words = summary.words;
    words.sort();
    QStringList fields;
    for (const auto& field : summary.fields) fields << field.kind;
    fields.sort();
    QStringList tables;
    for (const auto& shape : summary.tableShapes)
        tables << QStringLiteral("%1x%2").arg(shape.rows).arg(shape.columns);
    // All the counters go into one string, so a mismatch in any of them shows every count side by
    // side.
    const QString counts = QStringLiteral(
                               "tables %1 images %2 objects %3 frames %4 shapes %5 text boxes %6 "
                               "footnotes %7 endnotes %8 comments %9")
                               .arg(summary.tables)
                               .arg(summary.images)
                               .arg(summary.objects)
                               .arg(summary.frames)
                               .arg(summary.shapes)
                               .arg(summary.textBoxes)
                               .arg(summary.footnotes)
                               .arg(summary.endnotes)
                               .arg(summary.comments);
    return {words.join(u' '), fields.join(u' '), summary.labels.join(u' '), tables.join(u' '),
            counts};
}

// Fully encoded, so work-file names with spaces, such as those built from the case names, form
// valid file URLs.
QString fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Has the office write `source` as a Word 97 file, and expects Larkspan's
// reader to read of it what the office's collector reads of it loaded.
void expectAgreement(UnoSession& session, const QString& source, const QString& filter) {
    // The .doc is written beside its source, so each case leaves its own pair of files in the work
    // folder.
    const QString word = source + QStringLiteral(".doc");
    // `written` is the summary the conversion gives back, and is empty when the conversion gives
    // none. All readings are taken before the assertion on it.
    const std::optional<ContentSummary> written =
        session.convertHidden(fileUrl(source), filter, fileUrl(word), kWord97, true);
    // The office's reading of the .doc it wrote, which ReadWord97's reading must match.
    const Reading collected = readingOf(session.readBack(fileUrl(word), kWord97));
    // ReadWord97 reads the same .doc without the office.
    const ContentSummary stored = ReadWord97(word);
    const Reading read = readingOf(stored);
    // The results the file stores are those the source shows.
    ASSERT_TRUE(written);
    // Only losses of field results fail here: fields must keep in the .doc the results the source
    // shows. Other differences between the source and the file are left to the comparisons below.
    for (const ContentLoss& loss : CompareContent(*written, stored).losses)
        EXPECT_NE(loss.kind, u"field_results") << loss.text.toStdString();
    // Without this check, both readers returning no words would agree and pass.
    EXPECT_FALSE(collected.words.isEmpty());
    // toStdString lets a failure print the text of both sides.
    EXPECT_EQ(read.words.toStdString(), collected.words.toStdString());
    EXPECT_EQ(read.fields.toStdString(), collected.fields.toStdString());
    EXPECT_EQ(read.labels.toStdString(), collected.labels.toStdString());
    EXPECT_EQ(read.tables.toStdString(), collected.tables.toStdString());
    EXPECT_EQ(read.counts.toStdString(), collected.counts.toStdString());
}

// The office writes each document as a Word 97 file; Larkspan's reader reads
// of it what the office's collector reads of it loaded.
TEST(Word97AgreementTest, TheReaderReadsWhatTheCollectorReadsOfTheOfficesWordFiles) {
    // An inline picture frame holding the embedded pixel as binary data, used by the picture case.
    const QByteArray picture =
        "<draw:frame draw:name=\"P\" text:anchor-type=\"as-char\" "
        "svg:width=\"1cm\" svg:height=\"1cm\"><draw:image>"
        "<office:binary-data>" +
        QByteArray(kPixel) + "</office:binary-data></draw:image></draw:frame>";
    // Each case's name labels its failures and names its work file; `document` is the flat text
    // handed to the office.
    const struct {
        const char* name;
        QByteArray document;
    } cases[] = {
        {"paragraphs", flatDocument("<text:h text:outline-level=\"1\">Alpha heading</text:h>" +
                                    para("Bravo échelle naïve, ÆØÅ and 日本語 text.") +
                                    para("Hyphen\u00ADated and dash—joined"))},
        {"fields", flatDocument(para("Page <text:page-number text:select-page=\"current\">1"
                                     "</text:page-number> of <text:page-count>1</text:page-count>"
                                     " on <text:date>2020-01-01</text:date>"))},
        {"table", flatDocument("<table:table table:name=\"T\"><table:table-column "
                               "table:number-columns-repeated=\"3\"/><table:table-row>" +
                               cell(para("one")) + cell(para("two")) + cell(para("three")) +
                               "</table:table-row><table:table-row>" + cell(para("four")) +
                               cell(para("five")) + cell(para("six")) +
                               "</table:table-row></table:table>" + para("after"))},
        {"wide shaded table", flatDocument(shadedTable(3, 24) + "<text:p>after</text:p>")},
        {"nested table",
         flatDocument("<table:table table:name=\"T\"><table:table-column "
                      "table:number-columns-repeated=\"2\"/><table:table-row>" +
                      cell(para("outer")) +
                      cell("<table:table table:name=\"U\"><table:table-column "
                           "table:number-columns-repeated=\"2\"/><table:table-row>" +
                           cell(para("inner")) + cell(para("nest")) +
                           "</table:table-row><table:table-row>" + cell(para("deep")) +
                           cell(para("down")) + "</table:table-row></table:table>" + para("")) +
                      "</table:table-row></table:table>")},
        {"notes", flatDocument(para(
                      "Noted<text:note text:id=\"n1\" text:note-class=\"footnote\">"
                      "<text:note-citation>1</text:note-citation><text:note-body>"
                      "<text:p>footnote foxtrot</text:p></text:note-body></text:note> twice"
                      "<text:note text:id=\"n2\" text:note-class=\"endnote\"><text:note-citation>"
                      "i</text:note-citation><text:note-body><text:p>endnote golf</text:p>"
                      "</text:note-body></text:note>."))},
        // A mark of the note's own is text in the Word file, glued to the word
        // cited; the office shows it as the note's number.
        {"notes with their own marks",
         flatDocument(para(
             "Cited<text:note text:id=\"n1\" text:note-class=\"footnote\">"
             "<text:note-citation text:label=\"7\">7</text:note-citation><text:note-body>"
             "<text:p>own mark kilo</text:p></text:note-body></text:note> and ended"
             "<text:note text:id=\"n2\" text:note-class=\"endnote\"><text:note-citation "
             "text:label=\"*\">*</text:note-citation><text:note-body><text:p>starred lima</text:p>"
             "</text:note-body></text:note> here"))},
        {"comment", flatDocument(para("Commented<office:annotation><dc:creator>A</dc:creator>"
                                      "<text:p>comment hotel</text:p></office:annotation> here"))},
        {"header and footer",
         flatDocument(para("Body"), para("header tango"), para("footer uniform"))},
        {"picture", flatDocument(para("Picture " + picture + " papa"))},
        {"text box", flatDocument(para("<draw:frame draw:name=\"B\" text:anchor-type=\"paragraph\" "
                                       "svg:width=\"4cm\" svg:height=\"2cm\"><draw:text-box>"
                                       "<text:p>boxed quebec</text:p></draw:text-box></draw:frame>"
                                       "Romeo"))},
        {"floating picture",
         flatDocument(para("Floating <draw:frame draw:name=\"F\" text:anchor-type=\"paragraph\" "
                           "svg:width=\"1cm\" svg:height=\"1cm\"><draw:image><office:binary-data>" +
                           QByteArray(kPixel) +
                           "</office:binary-data></draw:image></draw:frame> victor"))},
        {"drawing shape",
         flatDocument(para("Drawn <draw:rect text:anchor-type=\"paragraph\" svg:width=\"2cm\" "
                           "svg:height=\"1cm\"><text:p>shape whiskey</text:p></draw:rect> xray"))},
        // Shapes with text in a group: the group is no shape, each of its own is.
        {"grouped shapes with text",
         flatDocument(para("Grouped <draw:g text:anchor-type=\"paragraph\"><draw:rect "
                           "svg:x=\"0cm\" svg:y=\"0cm\" svg:width=\"2cm\" svg:height=\"1cm\">"
                           "<text:p>boxed alpha</text:p></draw:rect><draw:rect svg:x=\"3cm\" "
                           "svg:y=\"0cm\" svg:width=\"2cm\" svg:height=\"1cm\"><text:p>boxed "
                           "beta</text:p></draw:rect></draw:g> tango"))},
        {"numbered list", flatDocument("<text:list text:style-name=\"L1\"><text:list-item>" +
                                       para("first yankee") + "</text:list-item><text:list-item>" +
                                       para("second zulu") + "</text:list-item></text:list>")},
        {"list levels", flatDocument("<text:list text:style-name=\"L2\"><text:list-item>" +
                                     para("one") + "<text:list><text:list-item>" + para("sub") +
                                     "</text:list-item>"
                                     "<text:list-item>" +
                                     para("sub") + "<text:list><text:list-item>" + para("deep") +
                                     "</text:list-item></text:list></text:list-item>"
                                     "</text:list></text:list-item><text:list-item>" +
                                     para("two") + "</text:list-item></text:list>" +
                                     "<text:list text:style-name=\"L1\"><text:list-item>" +
                                     para("again") + "</text:list-item></text:list>")},
        {"formula",
         flatDocument(para("Formula <draw:frame draw:name=\"M\" text:anchor-type=\"as-char\" "
                           "svg:width=\"1cm\" svg:height=\"1cm\"><draw:object><math:math "
                           "xmlns:math=\"http://www.w3.org/1998/Math/MathML\"><math:semantics>"
                           "<math:mi>x</math:mi><math:annotation encoding=\"StarMath 5.0\">x"
                           "</math:annotation></math:semantics></math:math></draw:object>"
                           "</draw:frame> alpha"))},
        {"more fields",
         flatDocument("<text:h text:outline-level=\"1\"><text:bookmark-start text:name=\"B\"/>"
                      "Marked<text:bookmark-end text:name=\"B\"/></text:h>" +
                      para("<text:title>Title</text:title> in <text:file-name>f</text:file-name>"
                           " see <text:bookmark-ref text:reference-format=\"text\" "
                           "text:ref-name=\"B\">Marked</text:bookmark-ref> on page "
                           "<text:bookmark-ref text:reference-format=\"page\" "
                           "text:ref-name=\"B\">1</text:bookmark-ref> and figure "
                           "<text:sequence text:name=\"Figure\" style:num-format=\"1\" "
                           "text:formula=\"ooow:Figure+1\">1</text:sequence>"))},
        {"contents",
         flatDocument("<text:table-of-content text:name=\"C\"><text:table-of-content-source "
                      "text:outline-level=\"2\"/><text:index-body><text:p>Chapter one 1</text:p>"
                      "</text:index-body></text:table-of-content>"
                      "<text:h text:outline-level=\"1\">Chapter one</text:h>" +
                      para("Body words"))},
        {"index",
         flatDocument(para("Apple<text:alphabetical-index-mark text:string-value=\"apple\"/> and "
                           "pear<text:alphabetical-index-mark text:string-value=\"pear\"/>") +
                      "<text:alphabetical-index text:name=\"I\"><text:alphabetical-index-source/>"
                      "<text:index-body><text:p>apple 1</text:p><text:p>pear 1</text:p>"
                      "</text:index-body></text:alphabetical-index>")},
        {"list level without a number",
         flatDocument("<text:list text:style-name=\"L3\"><text:list-item>" + para("part") +
                      "<text:list><text:list-item>" + para("point") +
                      "</text:list-item>"
                      "<text:list-item>" +
                      para("point") +
                      "</text:list-item></text:list>"
                      "</text:list-item></text:list>")},
        // The office writes a section's break in place of the mark of the
        // paragraph before it, or after the mark of one with no text.
        {"numbers before breaks",
         flatDocument("<text:list text:style-name=\"L1\"><text:list-item>" + para("first") +
                      "</text:list-item></text:list>" + columns("A", para("in columns")) +
                      "<text:list text:style-name=\"L1\" text:continue-numbering=\"true\">"
                      "<text:list-item>" +
                      para("second") + "</text:list-item><text:list-item>" + para("") +
                      "</text:list-item></text:list>" + columns("B", para("more columns")) +
                      "<text:list text:style-name=\"L1\" text:continue-numbering=\"true\">"
                      "<text:list-item>" +
                      para("third") + "</text:list-item></text:list>" +
                      columns("C",
                              "<text:list text:style-name=\"L1\" "
                              "text:continue-numbering=\"true\"><text:list-item>" +
                                  para("") + "</text:list-item></text:list>") +
                      "<text:p text:style-name=\"Wide\">wide page</text:p>"
                      "<text:list text:style-name=\"L1\" text:continue-numbering=\"true\">"
                      "<text:list-item>" +
                      para("fourth") + "</text:list-item></text:list>")},
        {"link", flatDocument(para("See <text:a xlink:href=\"http://example.org/\">sierra link"
                                   "</text:a> now"))},
    };
    // One office session serves every case; without one the test stops here.
    OwnOffice office;
    ASSERT_TRUE(office.session);
    // Cases run in order in the one session. SCOPED_TRACE adds the case name to every failure
    // inside the loop, including failures raised in expectAgreement.
    for (const auto& [name, document] : cases) {
        SCOPED_TRACE(name);
        // Each case gets its own .fodt file, named after the case.
        const QString source = officetest::workFolder() + u'/' + QLatin1String(name) + ".fodt";
        QFile file(source);
        // A failure to open ends the whole test, not just this case, since ASSERT returns from the
        // test body.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document);
        file.close();
        // kFlatText tells the office how to load the generated source.
        expectAgreement(*office.session, source, kFlatText);
    }
}

// A row wider than Word 97 holds keeps all its cell marks but defines 63
// cells: the reader gives the row the cells it defines, as the office reads it.
// (The office glues the words of the cells past them to their neighbours;
// the reader keeps them apart, as antiword does.)
TEST(Word97AgreementTest, ARowWiderThanItsDefinitionHasTheCellsItDefines) {
    OwnOffice office;
    ASSERT_TRUE(office.session);
    // A fixed name: opening it WriteOnly truncates it, so each run replaces the same work file.
    const QString source = officetest::workFolder() + QStringLiteral("/wide.fodt");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two rows of 70 cells, holding c0 to c139, then one paragraph: 141 words in all.
    file.write(flatDocument(shadedTable(2, 70) + para("after")));
    file.close();
    const QString word = source + QStringLiteral(".doc");
    // Its result is ignored; this test checks only the table shape and the word count.
    office.session->convertHidden(fileUrl(source), kFlatText, fileUrl(word), kWord97);

    const Reading collected = readingOf(office.session->readBack(fileUrl(word), kWord97));
    const Reading read = readingOf(ReadWord97(word));
    // The office reads each row as 63 cells, the count the file defines.
    EXPECT_EQ(collected.tables.toStdString(), "2x63");
    EXPECT_EQ(read.tables.toStdString(), collected.tables.toStdString());
    // Words are joined by single spaces, so the spaces plus one give the number of words. The 140
    // cell words and "after" must all come through as separate words.
    EXPECT_EQ(read.words.count(u' ') + 1, 141);
}

// The samples Larkspan ships, as the office writes them.
TEST(Word97AgreementTest, TheReaderReadsWhatTheCollectorReadsOfTheSamplesWordFiles) {
    // LARKSPAN_SOURCE_DIR is a macro naming the source tree, so the samples are read from it in
    // place.
    const QDir samples(QStringLiteral(LARKSPAN_SOURCE_DIR "/resources/Samples"));
    // Only plain files are listed; subfolders and their contents are not tested.
    const QStringList names = samples.entryList(QDir::Files);
    // An empty or missing folder fails here rather than passing with no cases.
    ASSERT_FALSE(names.isEmpty());
    OwnOffice office;
    ASSERT_TRUE(office.session);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString source = officetest::workFolder() + u'/' + name;
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(source);
        ASSERT_TRUE(QFile::copy(samples.filePath(name), source));
        // Unlike the generated cases, no filter name is given for the samples.
        expectAgreement(*office.session, source, QString());
    }
}

}  // namespace
}  // namespace larkspan
