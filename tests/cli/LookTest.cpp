// The Word file laid out as its source: what reshaping changes for the look,
// through larkspan-convert on a real office, the pages compared both ways.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <map>

#include "CliTestSupport.h"
#include "OfficeTestSupport.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::runConvert;
using clitest::Tree;

// One kind of difference between Writer's pages and the Word file's.
struct LookCase {
    const char* name;
    void (*write)(const QString& path);
    // The reshaped entry that keeps the look.
    const char* kind;
    // A word the Word file must still hold, read by catdoc.
    const char* word;
};

QByteArray table(int rows) {
    QByteArray cells;
    for (int i = 0; i < rows; ++i)
        cells += "<table:table-row><table:table-cell><text:p text:style-name=\"S\">Row " +
                 QByteArray::number(i) + "</text:p></table:table-cell></table:table-row>";
    return "<table:table table:name=\"Form\"><table:table-column/>" + cells +
           "</table:table><text:p>After the form</text:p>";
}

const LookCase kCases[] = {
    // Manuals laid out at one and a half lines without the font's extra
    // leading: the Word file adds it to every line and gains a page.
    {"LineSpacingWithoutLeading",
     [](const QString& path) {
         officetest::writeStyledText(
             path, R"(fo:line-height="150%")", officetest::styledParagraphs(360),
             R"(fo:font-family="Liberation Serif" fo:font-size="12pt")",
             R"(<config:config-item config:name="PrinterIndependentLayout" config:type="string">)"
             R"(high-resolution</config:config-item>)"
             R"(<config:config-item config:name="AddExternalLeading" config:type="boolean">)"
             R"(true</config:config-item>)"
             R"(<config:config-item config:name="UnxForceZeroExtLeading" config:type="boolean">)"
             R"(true</config:config-item>)");
     },
     "line_spacing_fixed", "paragraph 359"},
    // A form whose cells break the page: Writer lays out one page, the Word file
    // one page for each row.
    {"PageBreaksInTableCells",
     [](const QString& path) {
         officetest::writeStyledText(path, R"(fo:break-after="page")", table(4));
     },
     "cell_breaks_dropped", "Row 3"},
    // Headings that open pages, laid out without the space above them that
    // the Word file sets: each page overflows into another.
    {"NoSpaceAtTheTopsOfPages",
     [](const QString& path) {
         QByteArray body;
         for (int section = 0; section < 3; ++section) {
             body += "<text:p text:style-name=\"S\">Section " + QByteArray::number(section) +
                     "</text:p>";
             for (int line = 0; line < 40; ++line)
                 body += "<text:p>line " + QByteArray::number(line) + " of the section</text:p>";
         }
         officetest::writeStyledText(
             path, R"(fo:break-before="page" fo:margin-top="8cm")", body, {},
             R"(<config:config-item config:name="AddParaTableSpacingAtStart" )"
             R"(config:type="boolean">false</config:config-item>)");
     },
     "page_top_space_dropped", "Section 2"},
};

struct Converted {
    // By source file name: its record and its pages' figures.
    std::map<QString, QJsonObject> records;
    std::map<QString, QJsonObject> pages;
};

Converted convert(const Tree& tree, const QString& name, const QStringList& options) {
    QDir().mkpath(tree.path(name));
    const CommandRun run =
        runConvert(options + QStringList{"--jobs", "1", "--out", tree.path(name), "--report",
                                         tree.path(name + ".json"), "--compare-pages",
                                         tree.path(name + "-pages"), tree.path("in")},
                   tree.path("cache"));
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    Converted converted;
    for (const QJsonValue& file :
         QJsonDocument::fromJson(tree.read(name + ".json"))["files"].toArray())
        converted.records[file["source"].toString().section('/', -1)] = file.toObject();
    for (const QJsonValue& document :
         QJsonDocument::fromJson(tree.read(name + "-pages/pages.json"))["documents"].toArray())
        converted.pages[document["document"].toString().section('/', -1)] = document.toObject();
    return converted;
}

QStringList reshapedKinds(const QJsonObject& record) {
    QStringList kinds;
    for (const QJsonValue& entry : record["reshaped"].toArray()) kinds << entry["kind"].toString();
    return kinds;
}

QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Every fixture in one batch each way: with reshaping the Word file has the
// source's pages, unchanged; without it, the same fixture gains pages, which
// shows that the fixture holds the difference.
TEST(Look, ReshapingKeepsThePagesThatAPlainExportChanges) {
    Tree tree;
    std::map<QString, QByteArray> before;
    for (const LookCase& look : kCases) {
        const QString file = QString::fromLatin1(look.name) + ".odt";
        look.write(tree.write("in/" + file));
        before[file] = digest(tree.read("in/" + file));
    }
    const Converted reshaped = convert(tree, "reshaped", {});
    const Converted plain = convert(tree, "plain", {"--reshape", "none"});

    for (const LookCase& look : kCases) {
        SCOPED_TRACE(look.name);
        const QString file = QString::fromLatin1(look.name) + ".odt";
        const QJsonObject pages = reshaped.pages.at(file);
        EXPECT_EQ(pages["output"].toInt(), pages["source"].toInt());
        EXPECT_TRUE(pages["changed_pages"].toArray().isEmpty())
            << QJsonDocument(pages["changed_pages"].toArray()).toJson().toStdString();
        EXPECT_TRUE(reshapedKinds(reshaped.records.at(file)).contains(look.kind))
            << reshapedKinds(reshaped.records.at(file)).join(' ').toStdString();
        const QString word = reshaped.records.at(file)["output"].toString();
        EXPECT_TRUE(officetest::catdocText(word).contains(QString::fromLatin1(look.word)));
        EXPECT_EQ(digest(tree.read("in/" + file)), before[file]) << "the source was changed";

        const QJsonObject plainPages = plain.pages.at(file);
        EXPECT_GT(plainPages["output"].toInt(), plainPages["source"].toInt());
        EXPECT_FALSE(reshapedKinds(plain.records.at(file)).contains(look.kind));
    }
}

// A document whose table of contents links to its headings, in the office's
// own link look (blue, underlined).
void writeContents(const QString& path) {
    QByteArray entries;
    QByteArray headings;
    for (int i = 1; i <= 3; ++i) {
        const QByteArray name = "Chapter " + QByteArray::number(i);
        entries += R"(<text:p><text:a xlink:type="simple" xlink:href="#)" + name + "|outline\">" +
                   name + "<text:tab/>1</text:a></text:p>";
        headings += R"(<text:h text:outline-level="1">)" + name + "</text:h>" +
                    officetest::styledParagraphs(2);
    }
    officetest::writeStyledText(
        path, "",
        R"(<text:table-of-content text:name="Contents"><text:table-of-content-source )"
        R"(text:outline-level="1"><text:table-of-content-entry-template text:outline-level="1">)"
        R"(<text:index-entry-link-start/><text:index-entry-text/><text:index-entry-tab-stop )"
        R"(style:type="right" style:leader-char="."/><text:index-entry-page-number/>)"
        R"(<text:index-entry-link-end/></text:table-of-content-entry-template>)"
        R"(</text:table-of-content-source><text:index-body>)" +
            entries + "</text:index-body></text:table-of-content>" + headings);
}

// A document drawn as PDF by an office of its own; the PDF's path.
QString drawn(const Tree& tree, const QString& document) {
    const QString pdfs = tree.path("drawn");
    QProcess office;
    office.start("soffice",
                 {"-env:UserInstallation=" + QUrl::fromLocalFile(tree.path("profile")).toString(),
                  "--headless", "--convert-to", "pdf", "--outdir", pdfs, document});
    EXPECT_TRUE(office.waitForFinished(120000));
    return pdfs + "/" + document.section('/', -1).section('.', 0, 0) + ".pdf";
}

// A document's first page as drawn: its width and its RGB pixels, row by row.
struct Raster {
    int width = 0;
    QByteArray pixels;
};

Raster firstPage(const Tree& tree, const QString& document) {
    const QString pdf = drawn(tree, document);
    const QString stem = pdf.chopped(4);
    QProcess raster;
    raster.start("pdftoppm", {"-f", "1", "-l", "1", "-r", "36", "-singlefile", pdf, stem});
    EXPECT_TRUE(raster.waitForFinished(60000));
    QFile file(stem + ".ppm");
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A binary PPM: "P6", width and height, 255, then RGB triples.
    const QByteArray ppm = file.readAll();
    const QList<QByteArray> header = ppm.left(64).split('\n');
    if (header.size() < 3 || header[0] != "P6") return {};
    const qsizetype start = header[0].size() + header[1].size() + header[2].size() + 3;
    return {header[1].split(' ').value(0).toInt(), ppm.mid(start)};
}

// The pixels of a document's first page whose red, green and blue `is` takes.
int pixelsWhere(const Tree& tree, const QString& document,
                bool (*is)(unsigned char red, unsigned char green, unsigned char blue)) {
    const QByteArray ppm = firstPage(tree, document).pixels;
    if (ppm.isEmpty()) return -1;
    int count = 0;
    for (qsizetype i = 0; i + 2 < ppm.size(); i += 3)
        if (is(static_cast<unsigned char>(ppm[i]), static_cast<unsigned char>(ppm[i + 1]),
               static_cast<unsigned char>(ppm[i + 2])))
            ++count;
    return count;
}

int bluePixels(const Tree& tree, const QString& document) {
    return pixelsWhere(tree, document,
                       [](unsigned char red, unsigned char green, unsigned char blue) {
                           return blue > 150 && red < 120 && green < 120;
                       });
}

// The rows of a document's first page that a rule crosses: dark over more than
// half the page's width, as no line of text is.
int ruledRows(const Tree& tree, const QString& document) {
    const Raster page = firstPage(tree, document);
    if (page.width <= 0) return -1;
    const qsizetype row = static_cast<qsizetype>(page.width) * 3;
    int rows = 0;
    for (qsizetype at = 0; at + row <= page.pixels.size(); at += row) {
        int dark = 0;
        for (qsizetype i = at; i < at + row; i += 3)
            if (static_cast<unsigned char>(page.pixels[i]) < 128) ++dark;
        if (dark > page.width / 2) ++rows;
    }
    return rows;
}

// The lines of a document's pages as drawn, laid out as on the page.
QStringList drawnLines(const Tree& tree, const QString& document) {
    QProcess text;
    text.start("pdftotext", {"-layout", drawn(tree, document), "-"});
    EXPECT_TRUE(text.waitForFinished(60000));
    return QString::fromUtf8(text.readAllStandardOutput()).split('\n');
}

// A source of one look written by `write`, converted with reshaping, which
// names `kind`, and without.
struct BothWays {
    QString source;
    QJsonObject reshaped;
    QJsonObject plain;
};

BothWays convertBothWays(const Tree& tree, const QString& file, void (*write)(const QString&),
                         const char* kind) {
    BothWays both;
    both.source = tree.write("in/" + file);
    write(both.source);
    both.reshaped = convert(tree, "reshaped", {}).records.at(file);
    both.plain = convert(tree, "plain", {"--reshape", "none"}).records.at(file);
    EXPECT_TRUE(reshapedKinds(both.reshaped).contains(kind))
        << reshapedKinds(both.reshaped).join(' ').toStdString();
    return both;
}

// A Word file's contents show their entries in the index's look: without the
// link's look as formatting of its own, the blue underlined links turn black.
TEST(Look, TheContentsKeepTheirLinkLook) {
    Tree tree;
    const BothWays both =
        convertBothWays(tree, "contents.odt", writeContents, "index_links_styled");

    const int inSource = bluePixels(tree, both.source);
    ASSERT_GT(inSource, 0) << "the source shows no link look";
    EXPECT_GT(bluePixels(tree, both.reshaped["output"].toString()), inSource / 2);
    EXPECT_LT(bluePixels(tree, both.plain["output"].toString()), inSource / 10);
    EXPECT_TRUE(officetest::catdocText(both.reshaped["output"].toString()).contains("Chapter 3"));
}

// Two lists of one list style, the second starting again, labelled "1)" with
// the indents of older documents.
void writeRestartedList(const QString& path) {
    const auto items = [](const char* list) {
        QByteArray items;
        for (int i = 0; i < 3; ++i)
            items += QByteArray("<text:list-item><text:p>Item ") + list + " " +
                     QByteArray::number(i) + "</text:p></text:list-item>";
        return items;
    };
    officetest::writeText(
        path,
        R"(<text:list-style style:name="L1"><text:list-level-style-number text:level="1" )"
        R"x(style:num-suffix=")" style:num-format="1"><style:list-level-properties )x"
        R"(text:space-before="0.5cm" text:min-label-width="0.8cm"/>)"
        R"(</text:list-level-style-number></text:list-style>)",
        R"(<text:list text:style-name="L1">)" + items("A") +
            R"(</text:list><text:p>Between the lists</text:p><text:list text:style-name="L1" )"
            R"(text:continue-numbering="false">)" +
            items("B") + "</text:list>");
}

// A list that starts again gets a list style of its own so that its numbers
// arrive; the style keeps the label and the indents the source shows.
TEST(Look, ARestartedListKeepsItsLabelAndIndent) {
    Tree tree;
    const QString source = tree.write("in/restarted.odt");
    writeRestartedList(source);
    const Converted reshaped = convert(tree, "reshaped", {});
    const QJsonObject record = reshaped.records.at("restarted.odt");
    ASSERT_TRUE(reshapedKinds(record).contains("lists_restarted"));
    const QStringList before = drawnLines(tree, source).filter("Item B");
    ASSERT_EQ(before.size(), 3);
    EXPECT_TRUE(before[1].trimmed().startsWith("2) Item B 1")) << before[1].toStdString();
    EXPECT_EQ(drawnLines(tree, record["output"].toString()).filter("Item B"), before);
}

// A page style whose header has a rule under it and whose footer a rule above
// it, as borders of the header's and the footer's areas.
void writeRuledHeader(const QString& path) {
    const QByteArray namespaces =
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
        R"(office:version="1.2")";
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles )" + namespaces +
        R"(><office:automatic-styles><style:page-layout style:name="pm1">)"
        R"(<style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" )"
        R"(fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/>)"
        R"(<style:header-style><style:header-footer-properties fo:min-height="0cm" )"
        R"(fo:margin-bottom="0.5cm" fo:border-bottom="1pt solid #000000" fo:padding-bottom="0.1cm"/>)"
        R"(</style:header-style><style:footer-style><style:header-footer-properties )"
        R"(fo:min-height="0cm" fo:margin-top="0.5cm" fo:border-top="1pt solid #000000" )"
        R"(fo:padding-top="0.1cm"/></style:footer-style></style:page-layout>)"
        R"(</office:automatic-styles><office:master-styles><style:master-page )"
        R"(style:name="Standard" style:page-layout-name="pm1"><style:header><text:p>Manual )"
        R"(of the rules</text:p></style:header><style:footer><text:p>Printed for the rules)"
        R"(</text:p></style:footer></style:master-page></office:master-styles>)"
        R"(</office:document-styles>)";
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )" + namespaces +
        "><office:body><office:text>" + officetest::styledParagraphs(3) +
        "</office:text></office:body></office:document-content>";
    ASSERT_TRUE(officetest::writeTextPackage(path, content, styles));
}

// The rules of a header's and a footer's areas arrive as borders of their
// paragraphs; a plain export draws neither.
TEST(Look, TheHeaderAndFooterKeepTheirRules) {
    Tree tree;
    const BothWays both = convertBothWays(tree, "ruled.odt", writeRuledHeader, "header_rules_kept");

    const int inSource = ruledRows(tree, both.source);
    ASSERT_GE(inSource, 2) << "the source shows no rules";
    EXPECT_EQ(ruledRows(tree, both.reshaped["output"].toString()), inSource);
    EXPECT_EQ(ruledRows(tree, both.plain["output"].toString()), 0);
    EXPECT_TRUE(
        officetest::catdocText(both.reshaped["output"].toString()).contains("Manual of the rules"));
}

void writePlaceholder(const QString& path) {
    officetest::writeText(
        path, {},
        R"(<text:p>Dear <text:placeholder text:placeholder-type="text">)"
        R"(&lt;name of the one who reads this&gt;</text:placeholder>, welcome.</text:p>)");
}

int darkPixels(const Tree& tree, const QString& document) {
    return pixelsWhere(tree, document,
                       [](unsigned char red, unsigned char, unsigned char) { return red < 128; });
}

// An older document that sets a paragraph's last line without the extra of its
// proportional line spacing and paragraphs apart by the larger of two spacings.
void writeFormerLineSpacing(const QString& path) {
    officetest::writeStyledText(
        path, R"(fo:line-height="150%" fo:margin-top="0.1cm" fo:margin-bottom="0.3cm")",
        officetest::styledParagraphs(58), R"(fo:font-size="11pt")",
        R"(<config:config-item config:name="UseFormerLineSpacing" config:type="boolean">)"
        R"(true</config:config-item>)"
        R"(<config:config-item config:name="AddParaTableSpacing" config:type="boolean">)"
        R"(false</config:config-item>)");
}

// The Word file gives every line the extra and gains a page; reshaped, it keeps
// the source's pages. The extra is reckoned from the font's size, not its
// metrics, so lines may sit a little off: the pages are counted, and fewer of
// them change than in a plain export.
TEST(Look, OlderLineSpacingKeepsTheGapsBetweenParagraphs) {
    Tree tree;
    const BothWays both =
        convertBothWays(tree, "former.odt", writeFormerLineSpacing, "paragraph_gaps_kept");
    const QJsonObject reshaped = both.reshaped["pages"].toObject();
    const QJsonObject plain = both.plain["pages"].toObject();
    ASSERT_GT(reshaped["source"].toInt(), 0);
    EXPECT_EQ(reshaped["output"].toInt(), reshaped["source"].toInt());
    EXPECT_GT(plain["output"].toInt(), plain["source"].toInt());
    EXPECT_LT(reshaped["changed_pages"].toArray().size(), plain["changed_pages"].toArray().size());
    EXPECT_TRUE(
        officetest::catdocText(both.reshaped["output"].toString()).contains("paragraph 57"));
}

// A placeholder's hint is printed as a blank as wide as it; a plain export
// prints the hint as the text of its field. Reshaped, the Word file's page
// looks as the source's, the words after the blank where they were, and the
// check names nothing lost: the field and its text are still there.
TEST(Look, APlaceholderStaysOffThePrintedPage) {
    Tree tree;
    const BothWays both =
        convertBothWays(tree, "placeholder.odt", writePlaceholder, "placeholders_hidden");

    const int inSource = darkPixels(tree, both.source);
    ASSERT_GT(inSource, 0);
    // Drawn at a low resolution, the same words may differ by a pixel or two.
    EXPECT_NEAR(darkPixels(tree, both.reshaped["output"].toString()), inSource, inSource / 4);
    EXPECT_GT(darkPixels(tree, both.plain["output"].toString()), inSource * 2);
    const auto printedLine = [&](const QString& document) {
        return drawnLines(tree, document).filter("welcome").value(0);
    };
    EXPECT_EQ(printedLine(both.reshaped["output"].toString()).indexOf("welcome"),
              printedLine(both.plain["output"].toString()).indexOf("welcome"));
    EXPECT_TRUE(both.reshaped["lost"].toArray().isEmpty())
        << QJsonDocument(both.reshaped["lost"].toArray()).toJson().toStdString();
    EXPECT_TRUE(officetest::catdocText(both.reshaped["output"].toString()).contains("welcome"));
}

// A figure as some manuals hold it: a frame with no text of its own, wrapped
// by the paragraph it stands in, holding a dark box in place. A Word file
// drops a frame held by a frame.
void writeFigureInAFrame(const QString& path) {
    QByteArray words;
    for (int i = 0; i < 120; ++i) words += "wrapped" + QByteArray::number(i) + ' ';
    officetest::writeText(
        path,
        R"(<style:style style:name="Around" style:family="graphic" style:parent-style-name="Frame">)"
        R"(<style:graphic-properties )"
        R"(style:wrap="parallel" style:horizontal-pos="left" style:horizontal-rel="paragraph" )"
        R"(style:vertical-pos="top" style:vertical-rel="paragraph" fo:margin-right="0.3cm"/>)"
        R"(</style:style><style:style style:name="Box" style:family="graphic" )"
        R"(style:parent-style-name="Frame">)"
        R"(<style:graphic-properties style:wrap="none" style:horizontal-pos="center" )"
        R"(style:horizontal-rel="paragraph" style:vertical-pos="top" )"
        R"(style:vertical-rel="paragraph" fo:background-color="#000000"/></style:style>)",
        R"(<text:p><draw:frame draw:style-name="Around" draw:name="Figure" )"
        R"(text:anchor-type="paragraph" svg:width="7cm" svg:height="6cm"><draw:text-box><text:p>)"
        R"(<draw:frame draw:style-name="Box" draw:name="Box" text:anchor-type="paragraph" )"
        R"(svg:width="6cm" svg:height="5cm"><draw:text-box><text:p>Boxed</text:p>)"
        R"(</draw:text-box></draw:frame></text:p></draw:text-box></draw:frame>)" +
            words + "</text:p>");
}

// Opened, the frame's box takes its place: the paragraph wraps it as it
// wrapped the frame, line for line.
TEST(Look, AFigureHeldInAFrameKeepsTheTextThatWrapsIt) {
    Tree tree;
    const BothWays both = convertBothWays(tree, "figure.odt", writeFigureInAFrame, "frames_opened");
    const auto wrappedLines = [&](const QString& document) {
        QStringList lines;
        for (const QString& line : drawnLines(tree, document))
            if (const QStringList words = line.split(' ', Qt::SkipEmptyParts).filter("wrapped");
                !words.isEmpty())
                lines << words.join(' ');
        return lines;
    };
    const QStringList inSource = wrappedLines(both.source);
    ASSERT_GT(inSource.size(), 3);
    EXPECT_EQ(wrappedLines(both.reshaped["output"].toString()), inSource);
    EXPECT_TRUE(officetest::catdocText(both.reshaped["output"].toString()).contains("Boxed"));
    EXPECT_FALSE(officetest::catdocText(both.plain["output"].toString()).contains("Boxed"));
}

// A figure as a frame holding a picture above its caption, both in one
// paragraph: the picture is anchored there and no text flows beside it.
void writeCaptionedPicture(const QString& path) {
    // A red block of 40 by 30 pixels.
    const QByteArray png =
        "iVBORw0KGgoAAAANSUhEUgAAACgAAAAeCAIAAADRv8uKAAAAKElEQVR42u3NsQ0AAAjAoP7/"
        "tJ6hAwk7TZ1ILBaLxWK"
        "xWCwWi8V/4wU+nauNixxYhAAAAABJRU5ErkJggg==";
    officetest::writeText(
        path,
        R"(<style:style style:name="Figure" style:family="graphic" style:parent-style-name="Frame">)"
        R"(<style:graphic-properties style:wrap="none" style:horizontal-pos="center" )"
        R"(style:horizontal-rel="paragraph"/></style:style><style:style style:name="Picture" )"
        R"(style:family="graphic" style:parent-style-name="Graphics"><style:graphic-properties )"
        R"(style:wrap="none" )"
        R"(style:vertical-pos="top" style:vertical-rel="paragraph" style:horizontal-pos="center" )"
        R"(style:horizontal-rel="paragraph"/></style:style>)",
        R"(<text:p>Before the figure</text:p><text:p><draw:frame draw:style-name="Figure" )"
        R"(draw:name="Figure" text:anchor-type="paragraph" svg:width="12cm"><draw:text-box )"
        R"(fo:min-height="1cm"><text:p><draw:frame draw:style-name="Picture" draw:name="Red" )"
        R"(text:anchor-type="paragraph" svg:width="4cm" svg:height="3cm"><draw:image>)"
        R"(<office:binary-data>)" +
            png +
            R"(</office:binary-data></draw:image></draw:frame>Figure one: a red block drawn )"
            R"(above its caption</text:p></draw:text-box></draw:frame>After the figure</text:p>)");
}

// The Word file puts the picture in the caption's line: a plain export starts
// the caption beside the picture. Set apart, the caption's lines are the
// source's.
TEST(Look, APictureInAFrameStaysAboveItsCaption) {
    Tree tree;
    const BothWays both =
        convertBothWays(tree, "captioned.odt", writeCaptionedPicture, "pictures_set_apart");
    const auto captionLines = [&](const QString& document) {
        QStringList lines;
        for (const QString& line : drawnLines(tree, document))
            if (line.contains("caption") || line.contains("Figure")) lines << line.simplified();
        return lines;
    };
    const QStringList inSource = captionLines(both.source);
    ASSERT_EQ(inSource, QStringList{"Figure one: a red block drawn above its caption"});
    EXPECT_EQ(captionLines(both.reshaped["output"].toString()), inSource);
    EXPECT_NE(captionLines(both.plain["output"].toString()), inSource);
    EXPECT_TRUE(both.reshaped["lost"].toArray().isEmpty())
        << QJsonDocument(both.reshaped["lost"].toArray()).toJson().toStdString();
    EXPECT_TRUE(officetest::catdocText(both.reshaped["output"].toString()).contains("red block"));
}

}  // namespace
}  // namespace larkspan
