// The window's conversion run against a real LibreOffice: real documents, awkward
// names, broken sources and a crashing office.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "OfficeTestSupport.h"
#include "app/Form1.h"
#include "app/PresenceCheck.h"
#include "conversion/OutputFile.h"
#include "filelist/FileList.h"
#include "filelist/FileListView.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

using ::testing::HasSubstr;

// A time-of-day clock that moves a second on at every reading, so the wait after
// each save is short; it can run something at its next reading.
class SteppingClock : public Clock {
public:
    double secondsSinceMidnight() override {
        if (atNextReading) std::exchange(atNextReading, {})();
        return now_ += 1.0;
    }
    std::function<void()> atNextReading;

private:
    double now_ = 1000.0;
};

struct Window {
    test::ScopedSettings settings;
    QTemporaryDir home;
    test::FakeDialogs dialogs;
    SteppingClock clock;
    test::FakeRandom random;
    int endedWith = -1;
    std::unique_ptr<Form1> form;

    explicit Window(OfficeAutomation& office) {
        qputenv("HOME", QFile::encodeName(home.path()));
        form = std::make_unique<Form1>(Form1Services{dialogs, office, clock, random,
                                                     QStringLiteral(LARKSPAN_PROGRAM_DIR),
                                                     [this](int code) { endedWith = code; }});
    }

    std::vector<int> reportedSteps() const {
        std::vector<int> steps;
        for (const auto& report : dialogs.errorReports()) {
            const qsizetype at = report.prompt.indexOf(QStringLiteral(" at line "));
            steps.push_back(report.prompt.mid(at + 9).section(u'\r', 0, 0).toInt());
        }
        return steps;
    }
};

QString markerOf(const QString& name) {
    return QStringLiteral("Larkspan marker for ") + name;
}

class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        out = folder.filePath(QStringLiteral("out/"));
        QDir().mkpath(out);
    }

    QString makeSource(const QString& name) {
        const QString path = folder.filePath(name);
        officetest::makeDocument(officetest::sharedOffice(), path, markerOf(name),
                                 QStringLiteral("writer8"));
        return path;
    }

    QTemporaryDir folder;
    QString out;
};

TEST_F(WindowRunTest, ConvertsDocumentsWithAwkwardNamesAndReportsBrokenOnes) {
    const QStringList good{QStringLiteral("plain.odt"), QStringLiteral("a b #1 100%.odt"),
                           QStringLiteral("report.final.v2.odt"),
                           QStringLiteral("Übersicht Åsa ölund.odt")};
    Window w(officetest::sharedOffice());
    w.form->Form_Load();
    ASSERT_TRUE(w.dialogs.messages.empty()) << w.dialogs.prompts().join("|").toStdString();
    w.form->Text1->setText(out);

    AddListEntry(w.form->ListView1, makeSource(good[0]));
    AddListEntry(w.form->ListView1, makeSource(good[1]));
    const QString corrupt = folder.filePath(QStringLiteral("corrupt.odt"));
    test::writeFile(corrupt, QByteArray(4000, '\x5a'));
    AddListEntry(w.form->ListView1, corrupt);
    const QString empty = folder.filePath(QStringLiteral("empty.odt"));
    test::writeFile(empty, QByteArray());
    AddListEntry(w.form->ListView1, empty);
    AddListEntry(w.form->ListView1, makeSource(good[2]));
    AddListEntry(w.form->ListView1, makeSource(good[3]));
    // A shipped sample with a table and a picture.
    const QString sample = QStringLiteral(LARKSPAN_PROGRAM_DIR) +
                           QStringLiteral("/Samples/Sample 2 - Table and image.odt");
    AddListEntry(w.form->ListView1, sample);

    QTest::mouseClick(w.form->PushButton2, Qt::LeftButton);

    // Each broken source fails at its load and at the steps that need the document.
    EXPECT_EQ(w.reportedSteps(),
              (std::vector<int>{146, 150, 152, 160, 168, 146, 150, 152, 160, 168}));
    EXPECT_THAT(w.dialogs.errorReports()[0].prompt.toStdString(), HasSubstr("corrupt.odt"));
    EXPECT_THAT(w.dialogs.errorReports()[5].prompt.toStdString(), HasSubstr("empty"));
    EXPECT_EQ(
        w.dialogs.prompts().last(),
        QStringLiteral("Done.\r\n\r\n2 of 7 files could not be converted; the messages before "
                       "this one say why."));
    for (const QString& name : good) {
        const QString doc = out + QFileInfo(name).completeBaseName() + QStringLiteral(".doc");
        EXPECT_TRUE(officetest::isWord97File(doc)) << doc.toStdString();
        EXPECT_THAT(officetest::catdocText(doc).toStdString(),
                    HasSubstr(markerOf(name).toStdString()));
    }
    const QString sampleDoc = out + QStringLiteral("Sample 2 - Table and image.doc");
    EXPECT_THAT(officetest::catdocText(sampleDoc).toStdString(),
                HasSubstr("Larkspan sample: table and image"));
    // Outputs only: no temporary or partial files, no output for a broken source.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(WindowRunTest, BesideTheSourceInAFolderWithADot) {
    QDir().mkpath(folder.filePath(QStringLiteral("my.dir")));
    const QString source = makeSource(QStringLiteral("my.dir/readme"));
    Window w(officetest::sharedOffice());
    w.form->Form_Load();
    QTest::mouseClick(w.form->Option2, Qt::LeftButton);
    AddListEntry(w.form->ListView1, source);
    QTest::mouseClick(w.form->PushButton2, Qt::LeftButton);
    EXPECT_EQ(w.dialogs.prompts().last(), QStringLiteral("Done."));
    EXPECT_TRUE(officetest::isWord97File(folder.filePath(QStringLiteral("my.dir/readme.doc"))));
}

// The office dies after a good save: the close fails, but the finished output is
// put in place and the file counts as converted.
TEST_F(WindowRunTest, AnOfficeThatDiesAfterASaveKeepsItsOutputAndTheRunGoesOn) {
    LibreOfficeAutomation office;
    const QString a = makeSource(QStringLiteral("a.odt"));
    const QString b = makeSource(QStringLiteral("b.odt"));
    Window w(office);
    w.form->Form_Load();
    w.form->Text1->setText(out);
    AddListEntry(w.form->ListView1, a);
    AddListEntry(w.form->ListView1, b);
    // The office dies while the run waits after the first save.
    qint64 killed = 0;
    w.clock.atNextReading = [&] {
        killed = office.officeProcessId();
        officetest::killChild(killed);
    };
    QTest::mouseClick(w.form->PushButton2, Qt::LeftButton);

    ASSERT_NE(killed, 0);
    EXPECT_EQ(w.reportedSteps(), std::vector<int>{168});
    EXPECT_TRUE(officetest::isWord97File(out + "a.doc"));
    EXPECT_THAT(officetest::catdocText(out + "a.doc").toStdString(),
                HasSubstr(markerOf(QStringLiteral("a.odt")).toStdString()));
    EXPECT_TRUE(officetest::isWord97File(out + "b.doc"));
    EXPECT_EQ(w.dialogs.prompts().last(), QStringLiteral("Done."));
    // No temporary, and no lock file of the dead office.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"a.doc", "b.doc"}));
    EXPECT_NE(office.officeProcessId(), killed);

    // Closing the window ends the office with it.
    const QString pipe = officetest::commandLineOf(office.officeProcessId())
                             .section(QStringLiteral("--accept=pipe,name="), 1)
                             .section(u';', 0, 0);
    ASSERT_FALSE(pipe.isEmpty());
    w.form->close();
    EXPECT_EQ(w.endedWith, 0);
    EXPECT_FALSE(office.isOfficeRunning());
    EXPECT_TRUE(officetest::processesWithArgument(pipe).isEmpty());
}

// Closing the window ends the program at once; the file being converted leaves
// no temporary behind.
TEST_F(WindowRunTest, ClosingTheWindowMidRunRemovesTheCurrentTemporary) {
    LibreOfficeAutomation office;
    const QString a = makeSource(QStringLiteral("a.odt"));
    Window w(office);
    w.form->Form_Load();
    w.form->Text1->setText(out);
    AddListEntry(w.form->ListView1, a);
    // Closed while the run waits after the save, the temporary written.
    QStringList beforeClose;
    QStringList afterClose;
    w.clock.atNextReading = [&] {
        beforeClose = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
        w.form->close();
        afterClose = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    QTest::mouseClick(w.form->PushButton2, Qt::LeftButton);

    // The temporary and the office's lock on it, as the office holds the saved document.
    ASSERT_EQ(std::count_if(beforeClose.begin(), beforeClose.end(),
                            [](const QString& name) { return name.startsWith(".~larkspan-"); }),
              1)
        << beforeClose.join(' ').toStdString();
    EXPECT_EQ(w.endedWith, 0);
    EXPECT_EQ(afterClose, QStringList{}) << afterClose.join(' ').toStdString();
}

// x.odt listed before the user's own x.doc beside it: x.odt's output takes another
// name and x.doc is left as it was.
TEST_F(WindowRunTest, AListedDocAfterItsOdtStaysByteForByte) {
    const QString odt = makeSource(QStringLiteral("x.odt"));
    const QString doc = folder.filePath(QStringLiteral("x.doc"));
    const QByteArray own("the user's own x.doc, not a Word file at all");
    test::writeFile(doc, own);
    Window w(officetest::sharedOffice());
    w.form->Form_Load();
    QTest::mouseClick(w.form->Option2, Qt::LeftButton);
    AddListEntry(w.form->ListView1, odt);
    AddListEntry(w.form->ListView1, doc);
    QTest::mouseClick(w.form->PushButton2, Qt::LeftButton);

    QFile kept(doc);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), own);
    const QString renamed = folder.filePath(QStringLiteral("x (2).doc"));
    EXPECT_TRUE(officetest::isWord97File(renamed));
    EXPECT_THAT(officetest::catdocText(renamed).toStdString(),
                HasSubstr(markerOf(QStringLiteral("x.odt")).toStdString()));
    // x.doc's own turn would write it over itself.
    EXPECT_EQ(w.reportedSteps(), std::vector<int>{140});
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A frame inside a frame, and a table in a section inside a frame: a plain
// export drops the inner frame's words and the table.
QByteArray framedContent() {
    const QByteArray frame =
        R"(<draw:frame draw:name="%1" text:anchor-type="paragraph" svg:width="8cm" )"
        R"(svg:height="4cm"><draw:text-box>%2</draw:text-box></draw:frame>)";
    const auto framed = [&](const char* name, const QByteArray& content) {
        return QByteArray(frame).replace("%1", name).replace("%2", content);
    };
    const QByteArray table =
        R"(<text:section text:name="Label"><table:table table:name="Card"><table:table-column )"
        R"(table:number-columns-repeated="2"/><table:table-row><table:table-cell><text:p>Cell )"
        R"(one</text:p></table:table-cell><table:table-cell><text:p>Cell two</text:p>)"
        R"(</table:table-cell></table:table-row></table:table></text:section>)";
    return R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
           R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
           R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
           R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
           R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
           R"(office:version="1.3"><office:body><office:text><text:p>)" +
           framed("Outer", "<text:p>" + framed("Inner", "<text:p>Inner frame words</text:p>") +
                               "Outer words</text:p>") +
           framed("Box", table + "<text:p>Under</text:p>") +
           "Anchor words</text:p></office:text></office:body></office:document-content>";
}

// The window reshapes what a Word 97 file cannot hold, in the loaded copy, and
// its final message says so.
TEST_F(WindowRunTest, ReshapesFramesTheWordFileWouldDrop) {
    const QString source = folder.filePath(QStringLiteral("framed.odt"));
    ASSERT_TRUE(officetest::writeZipPackage(
        source, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                 {QStringLiteral("content.xml"), framedContent()},
                 {QStringLiteral("META-INF/manifest.xml"),
                  R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest )"
                  R"(xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" )"
                  R"(manifest:version="1.3"><manifest:file-entry manifest:full-path="/" )"
                  R"(manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
                  R"(<manifest:file-entry manifest:full-path="content.xml" )"
                  R"(manifest:media-type="text/xml"/></manifest:manifest>)"}}));
    const QByteArray sourceBytes = contentOf(source);
    Window w(officetest::sharedOffice());
    w.form->Form_Load();
    w.form->Text1->setText(out);
    AddListEntry(w.form->ListView1, source);

    QTest::mouseClick(w.form->PushButton2, Qt::LeftButton);

    EXPECT_EQ(w.dialogs.prompts().last(),
              QStringLiteral("Done.\r\n\r\nReshaped so that the Word format holds their "
                             "content: 1 of 1 files."))
        << w.dialogs.prompts().join(u'|').toStdString();
    const std::string text =
        officetest::catdocText(out + QStringLiteral("framed.doc")).toStdString();
    EXPECT_THAT(text, HasSubstr("Inner frame words"));
    EXPECT_THAT(text, HasSubstr("Cell one\tCell two"));
    EXPECT_EQ(contentOf(source), sourceBytes);
}

struct ListChange {
    const char* name;
    std::function<void(FileListView*)> change;
    QStringList shownAfter;
};

class WindowRunListChange : public WindowRunTest,
                            public ::testing::WithParamInterface<ListChange> {};

// While A converts, the list shown changes; the run still converts A, B and C, each
// once, and says "Done.".
TEST_P(WindowRunListChange, ConvertsTheListAsItStoodAtTheStart) {
    Window w(officetest::sharedOffice());
    w.form->Form_Load();
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    w.form->Text1->setText(out);
    for (const char* name : {"A.odt", "B.odt", "C.odt"})
        AddListEntry(w.form->ListView1, makeSource(QLatin1String(name)));
    // During the wait after A's save.
    w.clock.atNextReading = [&] { GetParam().change(w.form->ListView1); };
    QTest::mouseClick(w.form->PushButton2, Qt::LeftButton);

    QStringList shown;
    for (int i = 1; i <= ListCount(w.form->ListView1); ++i)
        shown << QFileInfo(ListEntryText(w.form->ListView1, i)).fileName();
    EXPECT_EQ(shown, GetParam().shownAfter);
    EXPECT_EQ(w.reportedSteps(), std::vector<int>{});
    EXPECT_EQ(w.dialogs.prompts().last(), QStringLiteral("Done."));
    for (const char* name : {"A", "B", "C"}) {
        const QString doc = out + QLatin1String(name) + QStringLiteral(".doc");
        EXPECT_THAT(officetest::catdocText(doc).toStdString(),
                    HasSubstr(markerOf(QLatin1String(name) + QStringLiteral(".odt")).toStdString()))
            << name;
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"A.doc", "B.doc", "C.doc"}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WindowRunListChange,
    ::testing::Values(
        // With the mouse, as the list's own drag moves entries during a run.
        ListChange{"CDraggedToTheTop",
                   [](FileListView* list) {
                       QWidget* surface = list->viewport();
                       const auto row = [list](int index) {
                           return list->visualItemRect(ListEntry(list, index)).center();
                       };
                       QTest::mousePress(surface, Qt::LeftButton, {}, row(3));
                       QTest::mouseMove(surface, row(2));
                       QTest::mouseMove(surface, row(1));
                       QTest::mouseRelease(surface, Qt::LeftButton, {}, row(1));
                   },
                   {"C.odt", "A.odt", "B.odt"}},
        // The removal handlers wait for the hourglass to go; the list itself does not.
        ListChange{"BRemoved",
                   [](FileListView* list) { delete list->takeTopLevelItem(1); },
                   {"A.odt", "C.odt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The office goes and cannot be started again: one report per file, and the run
// ends after three files with one message in the office's words.
TEST_F(WindowRunTest, AnOfficeThatCannotBeStartedEndsTheRunAfterThreeFiles) {
    LibreOfficeAutomation office;
    Window w(office);
    w.form->Form_Load();
    ASSERT_TRUE(office.isOfficeRunning());
    w.form->Text1->setText(out);
    for (const char* name : {"a.odt", "b.odt", "c.odt", "d.odt", "e.odt"})
        AddListEntry(w.form->ListView1, makeSource(QLatin1String(name)));
    const QByteArray unstartable = QFile::encodeName(folder.filePath(QStringLiteral("no-office")));
    officetest::ScopedEnvironment gone("LARKSPAN_SOFFICE", unstartable);
    officetest::killChild(office.officeProcessId());
    QTest::mouseClick(w.form->PushButton2, Qt::LeftButton);

    EXPECT_EQ(w.reportedSteps(), (std::vector<int>{142, 142, 142}));
    const QString last = w.dialogs.prompts().last();
    EXPECT_TRUE(last.startsWith(QStringLiteral("The run stopped: the office cannot be started.")))
        << last.toStdString();
    EXPECT_THAT(last.toStdString(), HasSubstr("no-office"));
    EXPECT_THAT(last.toStdString(), HasSubstr("5 of 5 files could not be converted."));
    EXPECT_EQ(w.dialogs.messages.size(), 4u);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST(WindowPresenceTest, AMissingOfficeProgramEndsTheProgramWithItsMessage) {
    officetest::ScopedEnvironment missing("LARKSPAN_SOFFICE", "/nonexistent/soffice");
    LibreOfficeAutomation office;
    Window w(office);
    w.form->Form_Load();
    ASSERT_EQ(w.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.dialogs.messages[0].prompt, OfficeMissingPrompt());
    EXPECT_EQ(w.endedWith, 0);
    EXPECT_FALSE(office.isOfficeRunning());
}

}  // namespace
}  // namespace larkspan
