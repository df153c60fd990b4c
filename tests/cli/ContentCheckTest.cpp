// Every output read back in the office and compared with its source, through
// larkspan-convert on real offices, with documents the test makes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <functional>
#include <map>

#include "CliTestSupport.h"
#include "OfficeTestSupport.h"
#include "cli/ErrorCodes.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::runConvert;
using clitest::Tree;
using officetest::writeZipPackage;

const QByteArray kNamespaces =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(office:version="1.3")";

// One red pixel.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");

QByteArray image(const QByteArray& href) {
    return R"(<draw:frame draw:name="picture )" + href +
           R"(" text:anchor-type="as-char" svg:width="1cm" svg:height="1cm">)"
           R"(<draw:image xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad" xlink:href=")" +
           href + R"("/></draw:frame>)";
}

// A Writer document of the body and the header; `pictures` go into the package.
// `unusedHeader` is the header of a page style that no page uses.
// With titlePage, a paragraph of style "Title" opens the document on a page
// style that "Unused" follows, and the body then breaks to the default style.
QString writeDocument(const Tree& tree, const QString& relative, const QByteArray& body,
                      const QByteArray& header = {}, bool withPicture = false,
                      const QByteArray& unusedHeader = {}, bool titlePage = false) {
    const QByteArray titleStyles =
        R"(<office:automatic-styles><style:style style:name="Title" style:family="paragraph" )"
        R"(style:master-page-name="Title"/><style:style style:name="Next" )"
        R"(style:family="paragraph" style:master-page-name="Standard"/></office:automatic-styles>)";
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )" + kNamespaces + ">" +
        (titlePage ? titleStyles : QByteArray()) + "<office:body><office:text>" + body +
        "</office:text></office:body></office:document-content>";
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles )" + kNamespaces +
        R"(><office:styles><text:list-style style:name="Numbers"><text:list-level-style-number )"
        R"(text:level="1" style:num-suffix="." style:num-format="1"/></text:list-style></office:styles>)"
        R"(<office:automatic-styles><style:page-layout style:name="pm1"/></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="Standard" )"
        R"(style:page-layout-name="pm1">)" +
        (header.isEmpty() ? QByteArray() : "<style:header>" + header + "</style:header>") +
        "</style:master-page>" +
        (titlePage ? R"(<style:master-page style:name="Title" style:page-layout-name="pm1" )"
                     R"(style:next-style-name="Unused"/>)"
                   : QByteArray()) +
        (unusedHeader.isEmpty()
             ? QByteArray()
             : R"(<style:master-page style:name="Unused" style:page-layout-name="pm1">)"
               "<style:header>" +
                   unusedHeader + "</style:header></style:master-page>") +
        "</office:master-styles></office:document-styles>";
    QByteArray manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest )"
        R"(xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)";
    std::vector<std::pair<QString, QByteArray>> entries{
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
        {QStringLiteral("content.xml"), content},
        {QStringLiteral("styles.xml"), styles}};
    if (withPicture) {
        entries.emplace_back(QStringLiteral("Pictures/dot.png"), kPng);
        manifest +=
            R"(<manifest:file-entry manifest:full-path="Pictures/dot.png" manifest:media-type="image/png"/>)";
    }
    entries.emplace_back(QStringLiteral("META-INF/manifest.xml"),
                         manifest + "</manifest:manifest>");
    const QString path = tree.path(relative);
    tree.write(relative, "");
    EXPECT_TRUE(writeZipPackage(path, entries)) << path.toStdString();
    return path;
}

// Everything the summary counts, in a form a Word 97 file keeps.
QString writeWholeDocument(const Tree& tree, const QString& relative) {
    const QByteArray body =
        R"(<text:p>Body words before the table.)"
        R"(<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation>)"
        R"(<text:note-body><text:p>Footnote words</text:p></text:note-body></text:note>)"
        R"(<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation>)"
        R"(<text:note-body><text:p>Endnote words</text:p></text:note-body></text:note>)"
        R"(<office:annotation><dc:creator>Ann</dc:creator><text:p>Comment words</text:p></office:annotation>)"
        R"(</text:p><table:table table:name="Prices"><table:table-column table:number-columns-repeated="2"/>)"
        R"(<table:table-row><table:table-cell><text:p>Cell one</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>Cell two</text:p></table:table-cell></table:table-row></table:table>)"
        R"(<text:p>)" +
        image("Pictures/dot.png") +
        R"(<draw:frame draw:name="Box" text:anchor-type="paragraph" svg:width="5cm" svg:height="2cm">)"
        R"(<draw:text-box><text:p>Frame words</text:p></draw:text-box></draw:frame>Closing words</text:p>)"
        R"(<text:list text:style-name="Numbers"><text:list-item><text:p>First</text:p></text:list-item>)"
        R"(<text:list-item><text:p>Second</text:p></text:list-item></text:list>)";
    return writeDocument(tree, relative, body, "<text:p>Header words</text:p>", true);
}

QString writeLinkedImageDocument(const Tree& tree, const QString& relative) {
    const QString picture = tree.write("linked/dot.png", kPng);
    return writeDocument(
        tree, relative,
        "<text:p>A letter with a linked logo " +
            image(QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded).toUtf8()) +
            "</text:p>");
}

// The sentences of a record's "lost" or "reshaped" entries.
QStringList texts(const QJsonValue& entries) {
    QStringList list;
    for (const QJsonValue& entry : entries.toArray()) list << entry.toObject()["text"].toString();
    return list;
}

QJsonObject onlyRecord(const Tree& tree) {
    const QJsonArray files =
        QJsonDocument::fromJson(tree.read("report.json")).object()["files"].toArray();
    EXPECT_EQ(files.size(), 1);
    return files.isEmpty() ? QJsonObject() : files.first().toObject();
}

CommandRun convert(const Tree& tree, const QString& source, const QStringList& options = {}) {
    return runConvert(options + QStringList{"--jobs", "1", "--out", tree.path("out"), "--report",
                                            tree.path("report.json"), source},
                      tree.path("cache"));
}

// The same summary whether the office takes it in its own process (the
// collector beside the program) or answers each question over the pipe.
TEST(ContentCheck, ADocumentWhoseConversionKeepsEverythingLosesNothing) {
    for (const QStringList& wrapper :
         {QStringList(),
          QStringList{"env", "LARKSPAN_OFFICE_COMPONENT=/nonexistent/collector.so"}}) {
        SCOPED_TRACE(wrapper.join(' ').toStdString());
        Tree tree;
        const QString source = writeWholeDocument(tree, "in/whole.odt");
        tree.write("out/.keep");

        const CommandRun run = runConvert({"--jobs", "1", "--out", tree.path("out"), "--report",
                                           tree.path("report.json"), source},
                                          tree.path("cache"), {}, wrapper);

        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("warning")) << run.err.toStdString();
        const QJsonObject record = onlyRecord(tree);
        EXPECT_EQ(record["status"].toString(), "converted");
        EXPECT_EQ(record["lost"].toArray(), QJsonArray());
        const QJsonObject counts = record["content"]["source"].toObject();
        const std::map<QString, int> expected{{"tables", 1},    {"images", 1},   {"frames", 1},
                                              {"footnotes", 1}, {"endnotes", 1}, {"comments", 1}};
        for (const auto& [kind, count] : expected)
            EXPECT_EQ(counts[kind].toInt(), count) << kind.toStdString();
        // Body, footnote, endnote, comment, table, frame, list and header words;
        // the list's numbers "1." and "2." apart.
        EXPECT_EQ(counts["words"].toInt(), 23);
        EXPECT_EQ(record["content"]["output"]["words"].toInt(), 23);
        EXPECT_EQ(counts["list_numbers"].toInt(), 2);
        EXPECT_EQ(record["content"]["output"]["list_numbers"].toInt(), 2);
        EXPECT_EQ(counts["pages"].toInt(), 1);
        // Read from its XML too, but for the header's and the comment's words.
        EXPECT_EQ(counts["words_as_written"].toInt(), 19);
    }
}

TEST(ContentCheck, ALinkedImageIsNamedAndTheOutputKept) {
    Tree tree;
    const QString source = writeLinkedImageDocument(tree, "in/letter.odt");
    tree.write("out/.keep");

    const CommandRun run = convert(tree, source);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["status"].toString(), "converted");
    EXPECT_EQ(texts(record["lost"]),
              QStringList{"1 linked image was not fetched: linked files are never read"});
    EXPECT_TRUE(run.err.contains("larkspan-convert: warning: " + tree.path("out/letter.doc") +
                                 " lost 1 linked image\n"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("; 1 with losses.")) << run.out.toStdString();
    // Its record line is marked for scripts that read standard output.
    EXPECT_TRUE(QRegularExpression(" -> .*letter\\.doc \\([0-9.]+ s\\) \\[lost\\]\\n")
                    .match(run.out)
                    .hasMatch())
        << run.out.toStdString();
    EXPECT_TRUE(tree.names("out").contains("letter.doc"));
}

TEST(ContentCheck, OnLossFailPutsNothingInPlace) {
    Tree tree;
    const QString source = writeLinkedImageDocument(tree, "in/letter.odt");
    tree.write("out/letter.doc", "older file");

    const CommandRun run = convert(tree, source, {"--on-loss", "fail"});

    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["status"].toString(), "failed");
    EXPECT_EQ(record["error"].toString(),
              tree.path("out/letter.doc") + " lost 1 linked image: nothing was put in place.");
    EXPECT_EQ(record["lost"].toArray().size(), 1);
    EXPECT_EQ(tree.read("out/letter.doc"), "older file");
    EXPECT_EQ(tree.names("out"), QStringList{"letter.doc"});
}

TEST(ContentCheck, VerifyNoneReadsNothingBack) {
    Tree tree;
    const QString source = writeLinkedImageDocument(tree, "in/letter.odt");
    tree.write("out/.keep");

    const CommandRun run = convert(tree, source, {"--verify", "none", "--on-loss", "fail"});

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["lost"].toArray(), QJsonArray());
    EXPECT_TRUE(record["content"].isNull());
}

// A Writer/Web package is a Writer document: the office loads it as one, and
// its text arrives (one soffice --convert-to call writes nothing for it).
TEST(ContentCheck, AWriterWebPackageArrivesWithItsText) {
    Tree tree;
    const QString source = tree.path("in/page.stw");
    tree.write("in/page.stw", "");
    ASSERT_TRUE(writeZipPackage(
        source,
        {{QStringLiteral("mimetype"), "application/vnd.sun.xml.writer.web"},
         {QStringLiteral("content.xml"),
          R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
          R"(xmlns:office="http://openoffice.org/2000/office" )"
          R"(xmlns:text="http://openoffice.org/2000/text" office:class="text" )"
          R"(office:version="1.0"><office:body><text:p>Welcome to our pages</text:p>)"
          R"(</office:body></office:document-content>)"},
         {QStringLiteral("META-INF/manifest.xml"),
          R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest )"
          R"(xmlns:manifest="http://openoffice.org/2001/manifest"><manifest:file-entry )"
          R"(manifest:media-type="application/vnd.sun.xml.writer.web" manifest:full-path="/"/>)"
          R"(<manifest:file-entry manifest:media-type="text/xml" manifest:full-path="content.xml"/>)"
          R"(</manifest:manifest>)"}}));
    tree.write("out/.keep");

    const CommandRun run = convert(tree, source);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["status"].toString(), "converted");
    EXPECT_EQ(record["lost"].toArray(), QJsonArray());
    EXPECT_EQ(record["content"]["output"]["words"].toInt(), 4);
    EXPECT_TRUE(officetest::catdocText(tree.path("out/page.doc")).contains("Welcome to our pages"));
}

// Documents whose Word file keeps what a reader sees, though what their fields
// show is computed again, and documents with real losses: only these are named.
struct RealDocumentCase {
    const char* name;
    QByteArray body;
    QByteArray header;
    QStringList lost;
    // Words of the source's text, counted wherever they stand.
    int words;
    // Read from the Word file by catdoc, not by the office that wrote it.
    const char* independentlyRead;
    // What the copy was reshaped for the Word file.
    QStringList reshaped = {};
    // What a copy stored as loaded (--reshape none) loses; only for rows that
    // are reshaped.
    QStringList lostAsLoaded = {};
    QByteArray unusedHeader = {};
    bool titlePage = false;
};

class RealDocumentTest : public ::testing::TestWithParam<RealDocumentCase> {};

bool hasPicture(const RealDocumentCase& c) {
    return c.body.contains("Pictures/dot.png") || c.unusedHeader.contains("Pictures/dot.png");
}

TEST_P(RealDocumentTest, NamesOnlyWhatTheWordFileLacks) {
    const RealDocumentCase& c = GetParam();
    Tree tree;
    const QString source = writeDocument(tree, "in/doc.odt", c.body, c.header, hasPicture(c),
                                         c.unusedHeader, c.titlePage);
    const QByteArray sourceBytes = tree.read("in/doc.odt");
    tree.write("out/.keep");

    const CommandRun run = convert(tree, source);

    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["status"].toString(), "converted");
    EXPECT_EQ(texts(record["lost"]), c.lost);
    EXPECT_EQ(texts(record["reshaped"]), c.reshaped);
    // Reshaping changes the loaded copy, never the file.
    EXPECT_EQ(tree.read("in/doc.odt"), sourceBytes);
    EXPECT_EQ(record["content"]["source"]["words"].toInt(), c.words);
    EXPECT_TRUE(officetest::catdocText(tree.path("out/doc.doc")).contains(c.independentlyRead))
        << officetest::catdocText(tree.path("out/doc.doc")).toStdString();
}

// A copy stored as loaded loses what the reshaping keeps.
class StoredAsLoadedTest : public RealDocumentTest {};

TEST_P(StoredAsLoadedTest, LosesWhatReshapingKeeps) {
    const RealDocumentCase& c = GetParam();
    Tree tree;
    const QString source = writeDocument(tree, "in/doc.odt", c.body, c.header, hasPicture(c),
                                         c.unusedHeader, c.titlePage);
    tree.write("out/.keep");

    const CommandRun run = convert(tree, source, {"--reshape", "none"});

    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(texts(record["lost"]), c.lostAsLoaded);
    EXPECT_EQ(texts(record["reshaped"]), QStringList());
}

QByteArray heading(const QByteArray& bookmark, const QByteArray& text) {
    return R"(<text:h text:outline-level="1"><text:bookmark-start text:name=")" + bookmark +
           R"("/>)" + text + R"(<text:bookmark-end text:name=")" + bookmark + R"("/></text:h>)";
}

// Cells named by row and column: "r1c70".
QByteArray wideTable(int columns, int rows = 1) {
    QByteArray table =
        R"(<table:table table:name="Wide"><table:table-column table:number-columns-repeated=")" +
        QByteArray::number(columns) + R"("/>)";
    for (int r = 0; r < rows; ++r) {
        table += "<table:table-row>";
        for (int i = 0; i < columns; ++i)
            table += "<table:table-cell><text:p>r" + QByteArray::number(r) + "c" +
                     QByteArray::number(i) + "</text:p></table:table-cell>";
        table += "</table:table-row>";
    }
    return table + "</table:table>";
}

QByteArray frame(const QByteArray& name, const QByteArray& content) {
    return R"(<draw:frame draw:name=")" + name +
           R"(" text:anchor-type="paragraph" svg:width="8cm" svg:height="4cm"><draw:text-box>)" +
           content + "</draw:text-box></draw:frame>";
}

// A figure kept with its caption: a frame holding the picture and the caption.
const QByteArray kFigure =
    frame("Figure", "<text:p>" + image("Pictures/dot.png") +
                        "</text:p><text:p>Figure 1: the red dot caption</text:p>");

// "Figure <number>: <caption>", numbered by a sequence field that references find.
QByteArray numberedCaption(const QByteArray& number, const QByteArray& caption) {
    return R"(<text:p>Figure <text:sequence text:ref-name="refFigure)" + number +
           R"(" text:name="Figure" text:formula="ooow:Figure+1" style:num-format="1">)" +
           number + "</text:sequence>: " + caption + "</text:p>";
}

QByteArray figureReference(const QByteArray& number) {
    return R"(<text:sequence-ref text:reference-format="category-and-value" )"
           R"(text:ref-name="refFigure)" +
           number + R"(">Figure )" + number + "</text:sequence-ref>";
}

const QByteArray kSmallTable =
    R"(<table:table table:name="Card"><table:table-column table:number-columns-repeated="2"/>)"
    R"(<table:table-row><table:table-cell><text:p>Cell one</text:p></table:table-cell>)"
    R"(<table:table-cell><text:p>Cell two</text:p></table:table-cell></table:table-row>)"
    R"(</table:table>)";

QByteArray numbered(const QByteArray& items, const QByteArray& startValue = {}) {
    QByteArray list = R"(<text:list text:style-name="Numbers">)";
    bool first = true;
    for (const QByteArray& item : items.split(' ')) {
        list += first && !startValue.isEmpty()
                    ? R"(<text:list-item text:start-value=")" + startValue + R"(">)"
                    : QByteArray("<text:list-item>");
        list += "<text:p>" + item + "</text:p></text:list-item>";
        first = false;
    }
    return list + "</text:list>";
}

const std::vector<RealDocumentCase> kRealDocuments{
    RealDocumentCase{
        "cross_references_to_a_heading",
        heading("h1", "Setup") +
            R"(<text:p>See <text:bookmark-ref text:reference-format="number" )"
            R"(text:ref-name="h1">2.4.6</text:bookmark-ref>) and )"
            R"(<text:bookmark-ref text:reference-format="text" text:ref-name="h1">)"
            R"(Setup</text:bookmark-ref> on page <text:bookmark-ref )"
            R"(text:reference-format="page" text:ref-name="h1">7</text:bookmark-ref>.</text:p>)",
        {},
        {},
        5,
        "on page"},
    RealDocumentCase{"chapter_word_count_and_time_fields",
                     heading("h1", "Introduction") +
                         R"(<text:p>Chapter <text:chapter text:display="name" )"
                         R"(text:outline-level="1">Old name</text:chapter>, )"
                         R"(<text:word-count>99</text:word-count> words at )"
                         R"(<text:time>10:11:12</text:time>.</text:p>)",
                     {},
                     {},
                     4,
                     "words at"},
    RealDocumentCase{"file_name_and_page_fields_in_the_header",
                     "<text:p>A company letter</text:p>",
                     R"(<text:p>File <text:file-name text:display="name">letter</text:file-name>)"
                     R"(, page <text:page-number text:select-page="current">1</text:page-number>)"
                     R"( of <text:page-count>1</text:page-count></text:p>)",
                     {},
                     6,
                     "company letter"},
    // The office's meeting agendas: each table in a section of its own, which
    // the Word file ends with a section's break and no paragraph after the
    // table. No table runs on across it.
    RealDocumentCase{"tables_each_in_a_section_of_its_own",
                     R"(<text:section text:name="Items">)" + kSmallTable +
                         R"(<text:p/></text:section><text:section text:name="Topics">)" +
                         QByteArray(kSmallTable).replace("Card", "Topics") +
                         "<text:p/></text:section><text:p>After the tables</text:p>",
                     {},
                     {},
                     11,
                     "After the tables"},
    RealDocumentCase{"punctuation_and_hebrew_points",
                     "<text:p>Version 4.3) and [23]. fine.</text:p>"
                     "<text:p>\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d "
                     "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d</text:p>",
                     {},
                     {},
                     8,
                     "[23]"},
    // A page style that no page uses never shows its header: what stands there is
    // no loss when the Word file keeps only the pages' styles.
    RealDocumentCase{
        "a_frame_and_picture_on_a_page_style_no_page_uses",
        "<text:p>Only the first page</text:p>",
        {},
        {},
        4,
        "first page",
        {},
        {},
        "<text:p>" +
            frame("Unseen", "<text:p>" + image("Pictures/dot.png") + "Never shown words</text:p>") +
            "Header words</text:p>"},
    // Nor does the style a title page is followed by when the next page breaks
    // to another: only the laid-out pages tell.
    RealDocumentCase{"a_header_of_the_style_after_a_title_page_that_no_page_shows",
                     R"(<text:p text:style-name="Title">Title page</text:p>)"
                     R"(<text:p text:style-name="Next">Second page words</text:p>)",
                     {},
                     {},
                     5,
                     "Second page",
                     {},
                     {},
                     "<text:p>Never shown header words</text:p>",
                     true},
    RealDocumentCase{"a_table_that_opens_the_document",
                     R"(<table:table table:name="Lead"><table:table-column )"
                     R"(table:number-columns-repeated="2"/><table:table-row><table:table-cell>)"
                     R"(<text:p>Worksheet name</text:p></table:table-cell><table:table-cell>)"
                     R"(<text:p>Total hours</text:p></table:table-cell></table:table-row>)"
                     R"(</table:table><text:p>Notes</text:p>)",
                     {},
                     {},
                     5,
                     "Worksheet name"},
    // Real losses of a plain export, kept by reshaping: a list that starts
    // again continues its numbers in the Word file, and Word 97 holds at most
    // 63 columns.
    RealDocumentCase{"a_list_that_starts_again",
                     numbered("one two") + "<text:p>between</text:p>" + numbered("again more", "1"),
                     {},
                     {},
                     5,
                     "again",
                     {QStringLiteral("1 list that starts again kept its numbers")},
                     {QStringLiteral("1 of 4 list numbers (first: 2.) in the body")}},
    // Numbers that go on from another start arrive as they are: nothing to reshape.
    RealDocumentCase{"a_list_that_starts_again_at_5",
                     numbered("one two") + "<text:p>between</text:p>" + numbered("again more", "5"),
                     {},
                     {},
                     5,
                     "again"},
    RealDocumentCase{"a_second_list_of_the_same_style",
                     numbered("one two") + "<text:p>between</text:p>" + numbered("again more") +
                         "<text:p>and</text:p>" + numbered("third list"),
                     {},
                     {},
                     8,
                     "third",
                     {QStringLiteral("2 lists that start again kept their numbers")},
                     {QStringLiteral("4 of 6 list numbers (first: 1. 2. 1. 2.) in the body")}},
    RealDocumentCase{"a_table_of_100_columns",
                     wideTable(100),
                     {},
                     {},
                     100,
                     // catdoc reads only the end of a long row: here the
                     // second table's.
                     "r0c98\tr0c99",
                     {QStringLiteral("1 table of 100 columns split into 2 tables")},
                     {QStringLiteral("37 of 100 columns of 1 table (63 kept)")}},
    // Pasted before a paragraph with text, the second table would touch the first,
    // and the Word file would make them one table of two rows again.
    RealDocumentCase{
        "a_table_of_100_columns_before_text",
        "<text:p>Before</text:p>" + wideTable(100) + "<text:p>After the table</text:p>",
        {},
        {},
        104,
        "After the table",
        {QStringLiteral("1 table of 100 columns split into 2 tables")},
        {QStringLiteral("37 of 100 columns of 1 table (63 kept)")}},
    // A Word file drops a frame inside a frame with all it holds, and a table in
    // a section inside a frame (its words arrive as paragraphs).
    RealDocumentCase{
        "a_figure_frame_inside_a_frame",
        "<text:p>Before the figure</text:p><text:p>" +
            frame("Outer", "<text:p>Outer words</text:p><text:p>" + kFigure + "</text:p>") +
            "Anchor words</text:p>",
        {},
        {},
        13,
        "red dot caption",
        {QStringLiteral("1 frame holding a frame opened so that what it holds arrives")},
        {QStringLiteral("6 of 13 words (first: figure 1 the red dot ...) in frame "
                        "\u201cFigure\u201d"),
         QStringLiteral("1 of 1 images"), QStringLiteral("1 of 2 frames")}},
    RealDocumentCase{
        "a_figure_three_frames_deep",
        "<text:p>" +
            frame("Outer", "<text:p>" +
                               frame("Middle", "<text:p>" + kFigure + "Middle words</text:p>") +
                               "Outer words</text:p>") +
            "Anchor words</text:p>",
        {},
        {},
        12,
        "red dot caption",
        {QStringLiteral("2 frames holding frames opened so that what they hold arrives")},
        {QStringLiteral("8 of 12 words (first: figure 1 the red dot ...) in frame "
                        "\u201cFigure\u201d (6), in frame \u201cMiddle\u201d (1), "
                        "in frame \u201cOuter\u201d (1)"),
         QStringLiteral("1 of 1 images"), QStringLiteral("2 of 3 frames")}},
    RealDocumentCase{
        "a_table_in_a_section_inside_a_frame",
        "<text:p>" +
            frame("Card", R"(<text:section text:name="Label">)" + kSmallTable +
                              "</text:section><text:p>Under the table</text:p>") +
            "Anchor words</text:p>",
        {},
        {},
        9,
        "Cell one\tCell two",
        {QStringLiteral("1 table in a frame taken out of its section so that it arrives")},
        {QStringLiteral("1 of 1 tables")}},
    RealDocumentCase{"a_table_of_130_columns_in_2_rows",
                     wideTable(130, 2),
                     {},
                     {},
                     260,
                     "r1c128\tr1c129",
                     {QStringLiteral("1 table of 130 columns split into 3 tables")},
                     {QStringLiteral("67 of 130 columns of 1 table (63 kept)")}}};

std::vector<RealDocumentCase> reshapedDocuments() {
    std::vector<RealDocumentCase> reshaped;
    for (const RealDocumentCase& c : kRealDocuments)
        if (!c.reshaped.isEmpty()) reshaped.push_back(c);
    return reshaped;
}

std::string caseName(const ::testing::TestParamInfo<RealDocumentCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealDocumentTest, ::testing::ValuesIn(kRealDocuments), caseName);
INSTANTIATE_TEST_SUITE_P(Fixtures, StoredAsLoadedTest, ::testing::ValuesIn(reshapedDocuments()),
                         caseName);

// Opening frames pastes their figures anew; each reference still finds its
// figure once the Word file is laid out and its fields computed.
TEST(ContentCheck, ReferencesFindTheFiguresOfOpenedFrames) {
    Tree tree;
    const QString source = writeDocument(
        tree, "in/doc.odt",
        R"(<text:sequence-decls><text:sequence-decl text:display-outline-level="0" )"
        R"(text:name="Figure"/></text:sequence-decls><text:p>)" +
            frame("Outer", "<text:p>" + frame("Dot", "<text:p>" + image("Pictures/dot.png") +
                                                           "</text:p>") +
                               "</text:p>" + numberedCaption("1", "the red dot")) +
            "First anchor</text:p><text:p>" +
            frame("Second", "<text:p>Outer words</text:p><text:p>" +
                                frame("Figure", "<text:p>" + image("Pictures/dot.png") +
                                                    "</text:p>" +
                                                    numberedCaption("2", "the second dot")) +
                                "</text:p>") +
            "Second anchor</text:p><text:p>See " + figureReference("1") + " and " +
            figureReference("2") + "</text:p>",
        {}, true);
    tree.write("out/.keep");

    const CommandRun run = convert(tree, source);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(texts(record["reshaped"]),
              QStringList{"2 frames holding frames opened so that what they hold arrives"});
    EXPECT_EQ(texts(record["lost"]), QStringList());
    const QString laidOut = officetest::officeText(tree.path("out/doc.doc"));
    EXPECT_TRUE(laidOut.contains("See Figure 1 and Figure 2")) << laidOut.toStdString();
}

// What a plain export of a Word 97 file loses: a restarted list numbered on,
// the columns past 63, a figure frame inside a frame with its picture.
QString writePlainExportLosses(const Tree& tree, const QString& relative) {
    return writeDocument(
        tree, relative,
        numbered("one two") + "<text:p>between</text:p>" + numbered("again more", "1") +
            wideTable(100) + "<text:p>" +
            frame("Outer", "<text:p>Outer words</text:p><text:p>" + kFigure + "</text:p>") +
            "Anchor words</text:p>",
        {}, true);
}

const QStringList kPlainExportLosses{"1 of 4 list numbers (first: 2.) in the body",
                                     "37 of 100 columns of 1 table (63 kept)", "1 of 1 images"};

// A Word file is read by Larkspan's own reader in the command's process under
// --verify content, by the office under --verify office: the stage times say
// which read it, and both name the same losses. Another format is read by the
// office under content too.
TEST(ContentCheck, AWordFileIsReadWithoutTheOfficeUnlessItIsAsked) {
    struct Mode {
        const char* verify;
        const char* format;
        // A document a Word file keeps whole, or one it loses from.
        bool lossy;
        const char* readingStage;
        const char* idleStage;
    };
    const Mode modes[] = {{"content", "doc", false, "own reading", "read back in office"},
                          {"content", "doc", true, "own reading", "read back in office"},
                          {"office", "doc", true, "read back in office", "own reading"},
                          {"content", "rtf", true, "read back in office", "own reading"}};
    std::map<QString, QStringList> lost;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(std::string(mode.verify) + " " + mode.format + (mode.lossy ? " lossy" : ""));
        Tree tree;
        const QString source = mode.lossy ? writePlainExportLosses(tree, "in/doc.odt")
                                          : writeWholeDocument(tree, "in/doc.odt");
        tree.write("out/.keep");
        const CommandRun run = runConvert(
            {"--jobs", "1", "--reshape", "none", "--verify", mode.verify, "--to", mode.format,
             "--out", tree.path("out"), "--report", tree.path("report.json"), source},
            tree.path("cache"), {}, {"env", "LARKSPAN_STAGE_TIMES=" + tree.path("times.json")});

        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QJsonObject report = QJsonDocument::fromJson(tree.read("report.json")).object();
        EXPECT_EQ(report["options"]["verify"].toString(), mode.verify);
        const QJsonObject stages = QJsonDocument::fromJson(tree.read("times.json")).object();
        EXPECT_GT(stages[mode.readingStage].toDouble(), 0.0);
        if (mode.idleStage) {
            EXPECT_EQ(stages[mode.idleStage].toDouble(-1), 0.0);
        }
        if (!mode.lossy) {
            EXPECT_TRUE(onlyRecord(tree)["lost"].toArray().isEmpty());
        }
        if (!mode.lossy || QLatin1String(mode.format) != QLatin1String("doc")) continue;
        lost[mode.verify] = texts(onlyRecord(tree)["lost"]);
        for (const QString& loss : kPlainExportLosses)
            EXPECT_TRUE(lost[mode.verify].contains(loss))
                << lost[mode.verify].join('|').toStdString();
    }
    EXPECT_EQ(lost["content"], lost["office"]);
}

// Two page styles with the same header, as a Word file's sections each carry
// it under a page style of their own: the page number shows other digits on
// each style's pages in the source, and none in a Word file read without its
// layout. Either way the header is counted once, and nothing is lost.
TEST(ContentCheck, AHeaderRepeatedUnderAnotherPageStyleIsCountedOnce) {
    const QByteArray header =
        R"(<style:header><text:p>Guide page <text:page-number text:select-page="current">1)"
        R"(</text:page-number></text:p></style:header>)";
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles )" + kNamespaces +
        R"(><office:automatic-styles><style:page-layout style:name="pm1"/>)"
        R"(</office:automatic-styles><office:master-styles><style:master-page )"
        R"(style:name="Standard" style:page-layout-name="pm1">)" +
        header +
        R"(</style:master-page><style:master-page style:name="Second" )"
        R"(style:page-layout-name="pm1">)" +
        header + "</style:master-page></office:master-styles></office:document-styles>";
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )" + kNamespaces +
        R"(><office:automatic-styles><style:style style:name="Break" style:family="paragraph" )"
        R"(style:master-page-name="Second"/></office:automatic-styles><office:body><office:text>)"
        R"(<text:p>First page words</text:p><text:p text:style-name="Break">Second page )"
        R"(words</text:p></office:text></office:body></office:document-content>)";
    for (const char* verify : {"content", "office"}) {
        SCOPED_TRACE(verify);
        Tree tree;
        tree.write("in/guide.odt", "");
        ASSERT_TRUE(officetest::writeTextPackage(tree.path("in/guide.odt"), content, styles));
        tree.write("out/.keep");
        const CommandRun run = convert(tree, tree.path("in/guide.odt"), {"--verify", verify});

        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QJsonObject record = onlyRecord(tree);
        EXPECT_EQ(texts(record["lost"]), QStringList());
        EXPECT_EQ(record["content"]["source"]["pages"].toInt(), 2);
        EXPECT_EQ(record["content"]["output"]["words"].toInt(),
                  record["content"]["source"]["words"].toInt());
        EXPECT_TRUE(officetest::catdocText(tree.path("out/guide.doc")).contains("Second page"));
    }
}

// The names and bytes of every file under a folder.
std::map<QString, QByteArray> filesUnder(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = ReadFileBytes(path, 1 << 26).value_or("unreadable");
    }
    return files;
}

CommandRun convertInto(const Tree& tree, const QString& source, const QString& words,
                       const QStringList& options = {}) {
    return runConvert(options + QStringList{"--jobs", "1", "--out", tree.path(words), source},
                      tree.path("cache"));
}

CommandRun audit(const Tree& tree, const QString& source, const QString& words,
                 const QStringList& options = {}) {
    return runConvert(options + QStringList{"--audit", "--jobs", "1", "--out", tree.path(words),
                                            "--report", tree.path("report.json"), source},
                      tree.path("cache"));
}

// An audit of Word files a plain export made names what they lost, as the
// conversion would have; of Larkspan's own, nothing. It writes nothing.
TEST(Audit, NamesWhatAPlainExportLostAndWritesNothing) {
    Tree tree;
    const QString source = writePlainExportLosses(tree, "in/doc.odt");
    tree.write("plain/.keep");
    tree.write("ours/.keep");
    ASSERT_EQ(convertInto(tree, source, "plain", {"--reshape", "none"}).exitCode, 0);
    ASSERT_EQ(convertInto(tree, source, "ours").exitCode, 0);
    const auto before = filesUnder(tree.root());

    const CommandRun plain = audit(tree, source, "plain");
    EXPECT_EQ(plain.exitCode, 0) << plain.out.toStdString() << plain.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["status"].toString(), "converted");
    EXPECT_EQ(record["output"].toString(), tree.path("plain/doc.doc"));
    for (const QString& loss : kPlainExportLosses)
        EXPECT_TRUE(texts(record["lost"]).contains(loss)) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.contains(") [lost]\n")) << plain.out.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(tree.read("report.json")).object();
    EXPECT_TRUE(report["options"]["audit"].toBool());

    const CommandRun failing = audit(tree, source, "plain", {"--on-loss", "fail"});
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_EQ(onlyRecord(tree)["code"].toString(), "content_lost");

    const CommandRun ours = audit(tree, source, "ours");
    EXPECT_EQ(ours.exitCode, 0) << ours.err.toStdString();
    // What reshaping opened is no frame in the Word file, and an audit cannot
    // tell who opened it: everything it held arrived.
    const QJsonObject ourRecord = onlyRecord(tree);
    EXPECT_EQ(texts(ourRecord["lost"]), QStringList{"1 of 2 frames"});
    EXPECT_GT(ourRecord["content"]["output"]["words"].toInt(), 100);

    // Nothing but the report was written.
    auto after = filesUnder(tree.root());
    EXPECT_EQ(after.erase(tree.path("report.json")), 1u);
    EXPECT_EQ(after, before);
}

// A source whose Word file is missing, no Word 97 file, or one the reader
// cannot read fails or names it, each in its own sentence; its neighbours are
// compared all the same.
TEST(Audit, AWordFileThatIsNotThereOrCannotBeReadIsThatSourcesAlone) {
    Tree tree;
    const QString good = writeDocument(tree, "in/good.odt", "<text:p>Kept words</text:p>");
    const QString missing = writeDocument(tree, "in/missing.odt", "<text:p>Missing</text:p>");
    const QString text = writeDocument(tree, "in/text.odt", "<text:p>Plain text</text:p>");
    const QString damaged = writeDocument(tree, "in/damaged.odt", "<text:p>Damaged</text:p>");
    tree.write("words/.keep");
    ASSERT_EQ(convertInto(tree, tree.path("in"), "words").exitCode, 0);
    ASSERT_TRUE(RemoveFile(tree.path("words/missing.doc")));
    tree.write("words/text.doc", "Plain text, no Word file");
    // Its file information block, where every stream's offsets begin, zeroed.
    QByteArray word = tree.read("words/damaged.doc");
    const qsizetype fib = word.indexOf(QByteArray::fromHex("ecA5"));
    ASSERT_GT(fib, 0);
    word.replace(fib, 0x200, QByteArray(0x200, '\0'));
    tree.write("words/damaged.doc", word);

    const CommandRun run = audit(tree, tree.path("in"), "words");

    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    const QJsonArray files =
        QJsonDocument::fromJson(tree.read("report.json")).object()["files"].toArray();
    std::map<QString, QJsonObject> bySource;
    for (const QJsonValue& file : files) bySource[file["source"].toString()] = file.toObject();
    EXPECT_EQ(bySource[good]["status"].toString(), "converted");
    EXPECT_EQ(bySource[good]["lost"].toArray(), QJsonArray());
    EXPECT_EQ(bySource[missing]["code"].toString(), "no_word_file");
    EXPECT_EQ(bySource[missing]["error"].toString(), "There is no Word file " +
                                                         tree.path("words/missing.doc") +
                                                         " to compare with " + missing + ".");
    EXPECT_EQ(bySource[text]["code"].toString(), "no_word_file");
    EXPECT_TRUE(bySource[text]["error"].toString().contains("is no Word 97 file"));
    const QStringList damagedLost = texts(bySource[damaged]["lost"]);
    ASSERT_EQ(damagedLost.size(), 1) << damagedLost.join('|').toStdString();
    EXPECT_TRUE(damagedLost.first().startsWith(
        "The output could not be read back: the Word file could not be read: "))
        << damagedLost.first().toStdString();
}

// The same reshaping when the office has no collector to run it in and each
// question goes over the pipe.
TEST(ContentCheck, ReshapesOverThePipeAsInTheOffice) {
    Tree tree;
    const QString source = writeDocument(
        tree, "in/doc.odt",
        numbered("one two") + "<text:p>between</text:p>" + numbered("again more", "1") +
            wideTable(100) + "<text:p>" + frame("Outer", "<text:p>" + kFigure + "</text:p>") +
            frame("Label", R"(<text:section text:name="Label">)" + kSmallTable +
                               "</text:section><text:p>Under</text:p>") +
            "</text:p>",
        {}, true);
    tree.write("out/.keep");

    const CommandRun run = runConvert(
        {"--jobs", "1", "--out", tree.path("out"), "--report", tree.path("report.json"), source},
        tree.path("cache"), {}, {"env", "LARKSPAN_OFFICE_COMPONENT=/nonexistent/collector.so"});

    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(texts(record["lost"]), QStringList());
    EXPECT_EQ(texts(record["reshaped"]),
              (QStringList{"1 table of 100 columns split into 2 tables",
                           "1 frame holding a frame opened so that what it holds arrives",
                           "1 table in a frame taken out of its section so that it arrives",
                           "1 list that starts again kept its numbers"}));
}

// An RTF file drops frames inside frames and numbers restarted lists on as a
// Word 97 file does, but holds a table of 100 columns: that one is not split.
TEST(ContentCheck, ReshapesAnRtfFileOnlyWhereItHelps) {
    Tree tree;
    const QString source =
        writeDocument(tree, "in/doc.odt",
                      numbered("one two") + "<text:p>between</text:p>" +
                          numbered("again more", "1") + wideTable(100) + "<text:p>" +
                          frame("Outer", "<text:p>" + kFigure + "</text:p>") + "</text:p>",
                      {}, true);
    tree.write("out/.keep");

    const CommandRun run = convert(tree, source, {"--to", "rtf"});

    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(texts(record["lost"]), QStringList());
    EXPECT_EQ(texts(record["reshaped"]),
              (QStringList{"1 frame holding a frame opened so that what it holds arrives",
                           "1 list that starts again kept its numbers"}));
}

// The office's own business card: eleven frames, one holding a table in a
// section. A .docx brings the frames back as text boxes and kept nothing of the
// card's text as the check counted it; every format keeps it all.
class BusinessCardTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BusinessCardTest, ArrivesWithNothingLost) {
    const QString card = QStringLiteral(
        "/usr/lib/libreoffice/share/template/common/offimisc/Businesscard-with-logo.ott");
    if (!IsFilePresent(card)) GTEST_SKIP() << "the office ships no business card";
    Tree tree;
    tree.write("out/.keep");

    const CommandRun run = convert(tree, card, {"--to", GetParam()});

    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("warning")) << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["status"].toString(), "converted");
    EXPECT_EQ(texts(record["lost"]), QStringList());
    EXPECT_EQ(record["content"]["output"]["words"].toInt(),
              record["content"]["source"]["words"].toInt());
    EXPECT_EQ(record["content"]["source"]["frames"].toInt(), 11);
}

INSTANTIATE_TEST_SUITE_P(Formats, BusinessCardTest, ::testing::Values("docx", "rtf", "odt", "doc"),
                         [](const auto& info) { return std::string(info.param); });

// A .docx holds 63 columns as a .doc does: the table is split; stored as
// loaded, the warning and the report name the same loss.
TEST(ContentCheck, ATableOf100ColumnsIsSplitForADocxAndNamedAlikeWhenNot) {
    Tree tree;
    const QString source = writeDocument(tree, "in/doc.odt", wideTable(100));
    tree.write("out/.keep");

    const CommandRun split = convert(tree, source, {"--to", "docx"});

    EXPECT_EQ(split.exitCode, 0) << split.err.toStdString();
    EXPECT_TRUE(split.out.contains(") [reshaped]\n")) << split.out.toStdString();
    EXPECT_EQ(texts(onlyRecord(tree)["lost"]), QStringList());
    EXPECT_EQ(texts(onlyRecord(tree)["reshaped"]),
              QStringList{"1 table of 100 columns split into 2 tables"});

    const CommandRun asLoaded = convert(tree, source, {"--to", "docx", "--reshape", "none"});

    EXPECT_EQ(asLoaded.exitCode, 0) << asLoaded.err.toStdString();
    EXPECT_TRUE(asLoaded.out.contains(") [lost]\n")) << asLoaded.out.toStdString();
    EXPECT_EQ(texts(onlyRecord(tree)["lost"]),
              QStringList{"37 of 100 columns of 1 table (63 kept)"});
    EXPECT_TRUE(asLoaded.err.contains("larkspan-convert: warning: " + tree.path("out/doc.docx") +
                                      " lost 37 of 100 columns of 1 table\n"))
        << asLoaded.err.toStdString();
}

// A table declared with 300 columns, of which the office loads one.
QString wideWhileLoading(const Tree& tree, const QString& relative) {
    QByteArray table =
        R"(<table:table table:name="Wide"><table:table-column table:number-columns-repeated="300"/>)"
        "<table:table-row>";
    for (int i = 0; i < 5; ++i)
        table += "<table:table-cell><text:p>r0c" + QByteArray::number(i) +
                 "</text:p></table:table-cell>";
    return writeDocument(tree, relative,
                         table + "</table:table-row></table:table><text:p>After</text:p>");
}

// The office loads a table declared with more than 256 columns as one column:
// what it dropped is named from the source's own XML, though the output holds
// all that was loaded.
TEST(ContentCheck, WhatTheOfficeDropsWhileLoadingIsNamed) {
    Tree tree;
    const QString source = wideWhileLoading(tree, "in/doc.odt");
    tree.write("out/.keep");

    const CommandRun run = convert(tree, source);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        texts(onlyRecord(tree)["lost"]),
        (QStringList{"4 of 6 words (first: r0c1 r0c2 r0c3 r0c4) lost while loading the source",
                     "4 of 5 columns of 1 table lost while loading the source (1 loaded)"}));
    EXPECT_TRUE(
        run.err.contains(" lost 4 words while loading and 4 of 5 columns of 1 table "
                         "while loading\n"))
        << run.err.toStdString();
}

// What a script reads of a record, without the sentences: the error's code, and
// the kind, count and total of each loss and reshaping.
struct ReportCase {
    const char* name;
    // Makes the source in the tree; returns the path to name on the command line.
    std::function<QString(const Tree&)> make;
    QStringList options;
    const char* status;
    const char* code;
    // "kind count/total" of each lost entry, then "kind count" of each reshaped one.
    QStringList lost = {};
    QStringList reshaped = {};
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

QStringList entryFigures(const QJsonValue& entries) {
    QStringList figures;
    for (const QJsonValue& value : entries.toArray()) {
        const QJsonObject entry = value.toObject();
        QString figure = entry["kind"].toString() + ' ' + QString::number(entry["count"].toInt());
        if (entry.contains("total")) figure += '/' + QString::number(entry["total"].toInt());
        figures << figure;
    }
    return figures;
}

QString sample(const Tree& tree) {
    return tree.sample("in/a.odt");
}

// A gibibyte of spaces in a megabyte: the office works on it for long.
QString bomb(const Tree& tree) {
    const QString path = tree.write("in/a.odt", "");
    officetest::writePackage(path, "application/vnd.oasis.opendocument.text",
                             officetest::textBody("bomb"), qint64(1) << 30);
    return path;
}

// Only a hidden section, in an encoding the office reads through the system's
// converters: the office hangs on it as it stands, with no progress.
QString hangingDocument(const Tree& tree) {
    const QByteArray type = "application/vnd.oasis.opendocument.text";
    const QByteArray content =
        R"(<?xml version="1.0" encoding="ARMSCII-8"?>)"
        "\n<office:document-content " +
        kNamespaces +
        R"(><office:body><office:text><text:section text:name="S" text:display="none">)"
        "<text:p>cafe</text:p></text:section></office:text></office:body>"
        "</office:document-content>";
    const QByteArray manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest )"
        R"(xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:media-type=")" +
        type +
        R"("/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        "</manifest:manifest>";
    const QString path = tree.write("in/a.odt", "");
    EXPECT_TRUE(writeZipPackage(path, {{QStringLiteral("mimetype"), type},
                                       {QStringLiteral("content.xml"), content},
                                       {QStringLiteral("META-INF/manifest.xml"), manifest}}));
    return path;
}

class ReportForScripts : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportForScripts, SaysWhatHappenedAsData) {
    const ReportCase& c = GetParam();
    Tree tree;
    tree.write("out/.keep");
    const QString source = c.make(tree);
    convert(tree, source, c.options);

    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["status"].toString(), c.status) << record["error"].toString().toStdString();
    EXPECT_EQ(record["code"].toString(), c.code) << record["error"].toString().toStdString();
    if (*c.code) {
        EXPECT_TRUE(cli::IsErrorCode(c.code)) << "not in the table of codes";
    }
    EXPECT_EQ(entryFigures(record["lost"]), c.lost);
    EXPECT_EQ(entryFigures(record["reshaped"]), c.reshaped);
}

const ReportCase kReportCases[] = {
    {"source_missing",
     [](const Tree& t) { return t.path("in/gone.odt"); },
     {},
     "failed",
     "source_missing"},
    {"not_a_file",
     [](const Tree& t) {
         QDir().mkpath(t.path("in"));
         EXPECT_EQ(::mkfifo(NativePath(t.path("in/a.odt")).constData(), 0600), 0);
         return t.path("in/a.odt");
     },
     {},
     "failed",
     "not_a_file"},
    {"empty_source",
     [](const Tree& t) { return t.write("in/a.odt", ""); },
     {},
     "failed",
     "empty_source"},
    {"not_opendocument",
     [](const Tree& t) { return t.write("in/a.odt", "plain text"); },
     {},
     "failed",
     "not_opendocument"},
    {"not_writer",
     [](const Tree& t) {
         t.write("in/a.odt", "");
         officetest::writePackage(t.path("in/a.odt"),
                                  "application/vnd.oasis.opendocument.spreadsheet",
                                  officetest::spreadsheetBody("1"));
         return t.path("in/a.odt");
     },
     {},
     "failed",
     "not_writer"},
    {"output_in_the_way",
     [](const Tree& t) {
         QDir().mkpath(t.path("out/a.doc"));
         return sample(t);
     },
     {},
     "failed",
     "output_in_the_way"},
    {"output_exists",
     [](const Tree& t) {
         t.write("out/a.doc", "older");
         return sample(t);
     },
     {"--existing", "fail"},
     "failed",
     "output_exists"},
    {"output_is_source",
     [](const Tree& t) { return t.sample("out/a.odt"); },
     {"--to", "odt"},
     "failed",
     "output_is_source"},
    {"load_failed",
     [](const Tree& t) { return t.write("in/a.odt", "PK damaged package"); },
     {},
     "failed",
     "load_failed"},
    {"time_limit", bomb, {"--timeout", "1"}, "failed", "time_limit"},
    {"memory_limit", bomb, {"--memory-limit", "512"}, "failed", "memory_limit"},
    {"no_progress", hangingDocument, {"--quiet-limit", "1"}, "failed", "no_progress"},
    {"content_lost",
     [](const Tree& t) { return writeLinkedImageDocument(t, "in/a.odt"); },
     {"--on-loss", "fail"},
     "failed",
     "content_lost",
     {"linked_images 1/1"}},
    {"linked_images_kept",
     [](const Tree& t) { return writeLinkedImageDocument(t, "in/a.odt"); },
     {},
     "converted",
     "",
     {"linked_images 1/1"}},
    {"table_columns",
     [](const Tree& t) { return writeDocument(t, "in/a.odt", wideTable(100)); },
     {"--to", "docx", "--reshape", "none"},
     "converted",
     "",
     {"table_columns 37/100"}},
    {"table_split",
     [](const Tree& t) { return writeDocument(t, "in/a.odt", wideTable(100)); },
     {},
     "converted",
     "",
     {},
     {"table_split 1"}},
    {"lost_while_loading",
     [](const Tree& t) { return wideWhileLoading(t, "in/a.odt"); },
     {},
     "converted",
     "",
     {"words_while_loading 4/6", "table_columns_while_loading 4/5"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReportForScripts, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
