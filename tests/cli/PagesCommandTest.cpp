#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include "CliTestSupport.h"
#include "OfficeTestSupport.h"
#include "cli/FileRecord.h"
#include "cli/PagesReport.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::runConvert;
using clitest::Tree;

QByteArray Paragraphs(int count) {
    return officetest::styledParagraphs(count);
}

// A batch with the option: the document whose Word file looks different
// comes first in pages.json and names its page; the drawings are gone; the
// report's records carry the figures; a longer document than the limit says so.
TEST(ComparePagesCommand, RanksTheChangedDocumentFirstAndKeepsOnlyItsFigures) {
    Tree tree;
    officetest::writeStyledText(tree.write("in/a plain page.odt"), "", Paragraphs(10));
    // A plain export breaks the page in the cell, which Writer does not.
    officetest::writeStyledText(
        tree.write("in/b break in a cell.odt"), "fo:break-after=\"page\"",
        "<table:table table:name=\"T\"><table:table-column/><table:table-row><table:table-cell>" +
            Paragraphs(3) + "</table:table-cell></table:table-row></table:table>");
    // Two pages, of which the limit lets one be compared.
    officetest::writeStyledText(tree.write("in/c two pages.odt"), "fo:break-before=\"page\"",
                                Paragraphs(2));
    const QString pages = tree.path("pages");
    const CommandRun run =
        runConvert({"--jobs", "1", "--reshape", "none", "--report", tree.path("report.json"),
                    "--compare-pages", pages, "--page-limit", "1", tree.path("in")},
                   tree.path("cache"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("1 of 3 documents look different: see %1/index.html").arg(pages)))
        << run.out.toStdString();
    // The drawings are gone; the changed page is kept for a person, both sides.
    const QStringList kept = tree.names("pages");
    ASSERT_EQ(kept.size(), 4) << kept.join(' ').toStdString();
    const QString stem = kept[0].section('.', 0, 0);
    EXPECT_EQ(kept, (QStringList{stem + ".p1.output.png", stem + ".p1.source.png", "index.html",
                                 "pages.json"}));

    const QJsonArray documents =
        QJsonDocument::fromJson(tree.read("pages/pages.json"))["documents"].toArray();
    ASSERT_EQ(documents.size(), 3);
    EXPECT_TRUE(documents[0]["document"].toString().endsWith("b break in a cell.odt"));
    EXPECT_EQ(documents[0]["changed_pages"].toArray(), QJsonArray{1});
    EXPECT_LT(documents[0]["words_on_page"].toDouble(), 1.0);
    EXPECT_EQ(documents[0]["thumbnails"].toArray(),
              (QJsonArray{QJsonObject{{"page", 1},
                                      {"source", stem + ".p1.source.png"},
                                      {"output", stem + ".p1.output.png"}}}));
    EXPECT_TRUE(documents[1]["thumbnails"].toArray().isEmpty());
    // The page for people lists the changed document first, with its pictures.
    const QString index = QString::fromUtf8(tree.read("pages/index.html"));
    EXPECT_LT(index.indexOf("b break in a cell.odt"), index.indexOf("a plain page.odt"));
    EXPECT_TRUE(index.contains("<img src=\"" + stem + ".p1.output.png\"")) << index.toStdString();
    EXPECT_FALSE(index.contains("http")) << "it must need nothing from elsewhere";
    EXPECT_TRUE(documents[1]["changed_pages"].toArray().isEmpty());
    EXPECT_EQ(documents[1]["similarity"].toDouble(), 1.0);
    EXPECT_FALSE(documents[1]["cut_short"].toBool());
    EXPECT_TRUE(documents[2]["document"].toString().endsWith("c two pages.odt"));
    EXPECT_EQ(documents[2]["source"].toInt(), 2);
    EXPECT_TRUE(documents[2]["cut_short"].toBool());
    EXPECT_EQ(documents[2]["pages"].toArray().size(), 1);

    const QJsonArray files = QJsonDocument::fromJson(tree.read("report.json"))["files"].toArray();
    ASSERT_EQ(files.size(), 3);
    for (const QJsonValue& file : files)
        EXPECT_EQ(file["pages"]["source"].toInt(), file["pages"]["output"].toInt());
}

// Ctrl-C while the offices draw: what they drew, stored or locked in the
// folder goes with them; what was compared stays, with the reports.
TEST(ComparePagesCommand, AStopLeavesNoDrawingBehind) {
    Tree tree;
    for (int i = 1; i <= 40; ++i) tree.sample(QStringLiteral("in/doc %1.odt").arg(i));
    const QString pages = tree.path("pages");
    clitest::LiveRun run({"--jobs", "2", "--compare-pages", pages, tree.path("in")},
                         tree.path("cache"));
    ASSERT_TRUE(run.waitForConverted(3)) << run.out().toStdString();
    // Stopped while an office draws.
    const QDeadlineTimer patience(60'000);
    while (tree.names("pages").filter(QRegularExpression("\\.pdf$")).isEmpty() &&
           !patience.hasExpired())
        QThread::msleep(1);
    ::kill(static_cast<pid_t>(run.pid()), SIGINT);
    EXPECT_EQ(run.finish(), 128 + SIGINT);
    for (const QString& name : tree.names("pages"))
        EXPECT_TRUE(name == "index.html" || name == "pages.json" || name.endsWith(".png"))
            << name.toStdString();
}

cli::FileRecord Compared(const char* source, double similarity, double wordsOnPage) {
    cli::FileRecord record;
    record.source = QLatin1String(source);
    record.pages = QJsonObject{{"source", 1},
                               {"output", 1},
                               {"similarity", similarity},
                               {"words_on_page", wordsOnPage},
                               {"changed_pages", similarity < 0.9 ? QJsonArray{1} : QJsonArray{}}};
    return record;
}

TEST(PagesReport, MostChangedFirstAndFailedComparisonsLast) {
    cli::FileRecords records{Compared("same", 1.0, 1.0), Compared("moved", 0.4, 1.0),
                             Compared("moved and lost", 0.4, 0.5), cli::FileRecord{},
                             Compared("a little", 0.95, 1.0)};
    records[3].source = QStringLiteral("not drawn");
    records[3].pages = QJsonObject{{"failure", "the pages cannot be read"}};
    records.push_back(cli::FileRecord{});  // not compared at all: not listed
    QStringList order;
    for (const QJsonValue& document :
         QJsonDocument::fromJson(cli::PagesReport(records))["documents"].toArray())
        order << document["document"].toString();
    EXPECT_EQ(order, (QStringList{"moved and lost", "moved", "a little", "same", "not drawn"}));
    EXPECT_EQ(cli::PagesSummary(records, "/p"),
              "2 of 4 documents look different (1 could not be compared): see /p/index.html");
}

// Names come from documents: they are shown, never read as markup; a page
// only one side has is shown as missing; a comparison that failed says why.
TEST(PagesIndex, ShowsNamesAsTextAndSaysWhatIsMissing) {
    cli::FileRecords records{Compared("/in/<b>&bold.odt", 0.4, 0.9), cli::FileRecord{}};
    records[0].pages.insert(
        "thumbnails",
        QJsonArray{QJsonObject{{"page", 2}, {"source", "7.p2.source.png"}, {"output", ""}}});
    records[1].source = QStringLiteral("/in/undrawn.odt");
    records[1].pages = QJsonObject{{"failure", "the office ended while it drew the pages"}};
    const QString index = QString::fromUtf8(cli::PagesIndex(records));
    EXPECT_TRUE(index.contains("&lt;b&gt;&amp;bold.odt")) << index.toStdString();
    EXPECT_FALSE(index.contains("<b>&bold")) << index.toStdString();
    EXPECT_TRUE(index.contains("<img src=\"7.p2.source.png\" alt=\"Page 2 of the source\">"));
    EXPECT_TRUE(index.contains("no such page"));
    EXPECT_TRUE(
        index.contains("Its pages were not compared. The office ended while it drew "
                       "the pages."));
    EXPECT_LT(index.indexOf("bold.odt"), index.indexOf("undrawn.odt"));
}

}  // namespace
}  // namespace larkspan
