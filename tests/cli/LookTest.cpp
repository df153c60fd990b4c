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

// The blue pixels of a document's first page.
int bluePixels(const Tree& tree, const QString& document) {
    const QString pdf = drawn(tree, document);
    const QString stem = pdf.chopped(4);
    QProcess raster;
    raster.start("pdftoppm", {"-f", "1", "-l", "1", "-r", "36", "-singlefile", pdf, stem});
    EXPECT_TRUE(raster.waitForFinished(60000));
    QFile file(stem + ".ppm");
    if (!file.open(QIODevice::ReadOnly)) return -1;
    // A binary PPM: "P6", width, height, 255, then RGB triples.
    const QByteArray ppm = file.readAll();
    const QList<QByteArray> header = ppm.left(64).split('\n');
    if (header.size() < 3 || header[0] != "P6") return -1;
    const qsizetype start = header[0].size() + header[1].size() + header[2].size() + 3;
    int blue = 0;
    for (qsizetype i = start; i + 2 < ppm.size(); i += 3) {
        const auto red = static_cast<unsigned char>(ppm[i]);
        const auto green = static_cast<unsigned char>(ppm[i + 1]);
        const auto b = static_cast<unsigned char>(ppm[i + 2]);
        if (b > 150 && red < 120 && green < 120) ++blue;
    }
    return blue;
}

// The lines of a document's pages as drawn, laid out as on the page.
QStringList drawnLines(const Tree& tree, const QString& document) {
    QProcess text;
    text.start("pdftotext", {"-layout", drawn(tree, document), "-"});
    EXPECT_TRUE(text.waitForFinished(60000));
    return QString::fromUtf8(text.readAllStandardOutput()).split('\n');
}

// A Word file's contents show their entries in the index's look: without the
// link's look as formatting of its own, the blue underlined links turn black.
TEST(Look, TheContentsKeepTheirLinkLook) {
    Tree tree;
    const QString source = tree.write("in/contents.odt");
    writeContents(source);
    const Converted reshaped = convert(tree, "reshaped", {});
    const Converted plain = convert(tree, "plain", {"--reshape", "none"});
    const QJsonObject record = reshaped.records.at("contents.odt");
    EXPECT_TRUE(reshapedKinds(record).contains("index_links_styled"))
        << reshapedKinds(record).join(' ').toStdString();

    const int inSource = bluePixels(tree, source);
    ASSERT_GT(inSource, 0) << "the source shows no link look";
    EXPECT_GT(bluePixels(tree, record["output"].toString()), inSource / 2);
    EXPECT_LT(bluePixels(tree, plain.records.at("contents.odt")["output"].toString()),
              inSource / 10);
    EXPECT_TRUE(officetest::catdocText(record["output"].toString()).contains("Chapter 3"));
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

}  // namespace
}  // namespace larkspan
