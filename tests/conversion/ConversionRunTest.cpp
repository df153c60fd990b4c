#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <functional>

#include "app/Form1Harness.h"
#include "conversion/ConversionRun.h"
#include "conversion/OutputFile.h"
#include "filelist/FileList.h"
#include "platform/Paths.h"
#include "platform/TextProgressBar.h"

namespace larkspan {
namespace {

class ConversionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = &h.load();
        h.dialogs.messages.clear();
        h.office.calls.clear();
        // Each read of the clock moves it a second on, so the wait after a save is short.
        h.clock.setStep(1.0);
        form->show();
        out = sources.path() + QStringLiteral("/out/");
        QDir().mkpath(out);
    }

    QString addSource(const QString& name) {
        const QString path = sources.filePath(name);
        // A zip package's first bytes: the fake office reads nothing more.
        test::writeFile(path, "PK source");
        AddListEntry(form->ListView1, path);
        return path;
    }

    void start() { QTest::mouseClick(form->PushButton2, Qt::LeftButton); }

    std::vector<int> reportedSteps() const {
        std::vector<int> steps;
        for (const auto& report : h.dialogs.errorReports()) {
            const qsizetype at = report.prompt.indexOf(QStringLiteral(" at line "));
            steps.push_back(report.prompt.mid(at + 9).section(u'\r', 0, 0).toInt());
        }
        return steps;
    }

    test::Form1Harness h;
    Form1* form = nullptr;
    QTemporaryDir sources;
    QString out;
};

TEST_F(ConversionRunTest, EmptyListOnlySaysSo) {
    form->ProgressBar1->setRealValue(42);
    start();
    EXPECT_EQ(h.dialogs.prompts(), QStringList{"No files added."});
    EXPECT_DOUBLE_EQ(form->ProgressBar1->realValue(), 42);
    EXPECT_EQ(form->mousePointer(), PointerShape::kDefault);
    EXPECT_TRUE(h.office.calls.isEmpty());
}

TEST_F(ConversionRunTest, AMissingOutputFolderStopsTheRun) {
    addSource("a.odt");
    for (const QString& folder : {QString(), out + "missing", sources.filePath("a.odt")}) {
        h.dialogs.messages.clear();
        form->Text1->setText(folder);
        start();
        EXPECT_EQ(h.dialogs.prompts(),
                  QStringList{"Folder does not exist. Please select another folder."});
    }
    EXPECT_TRUE(h.office.calls.isEmpty());
    EXPECT_FALSE(form->conversionRun().IsConverting());
}

TEST_F(ConversionRunTest, ConvertsEveryEntryWithProgressAndHourglass) {
    const QString a = addSource("a.odt");
    addSource("b.final.ott");
    addSource("c d#%.txt");
    form->Text1->setText(out);
    std::vector<std::tuple<double, QString, int>> seen;
    h.office.duringSave = [&] {
        seen.emplace_back(form->ProgressBar1->realValue(), form->ProgressBar1->caption(),
                          form->mousePointer());
    };
    start();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(std::get<0>(seen[0]), 33.33, 1e-9);
    EXPECT_NEAR(std::get<0>(seen[1]), 66.67, 1e-9);
    EXPECT_NEAR(std::get<0>(seen[2]), 100.0, 1e-9);
    EXPECT_EQ(std::get<1>(seen[1]), "Processing: b.final.ott");
    for (const auto& s : seen) EXPECT_EQ(std::get<2>(s), PointerShape::kHourglass);

    EXPECT_EQ(h.dialogs.prompts(), QStringList{"Done."});
    EXPECT_DOUBLE_EQ(form->ProgressBar1->realValue(), 0);
    EXPECT_EQ(form->ProgressBar1->caption(), "Progress Bar");
    EXPECT_EQ(form->mousePointer(), PointerShape::kDefault);
    for (const char* name : {"a.doc", "b.final.doc", "c d#%.doc"})
        EXPECT_TRUE(IsWord97Document(out + name)) << name;
    // Only the outputs: no temporary file is left behind.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // Writer sources are loaded with their filter, other files by detection.
    const QStringList loads = h.office.calls.filter("loadComponentFromURL");
    ASSERT_EQ(loads.size(), 3);
    EXPECT_EQ(loads[0], "loadComponentFromURL(" +
                            QUrl::fromLocalFile(a).toString(QUrl::FullyEncoded) +
                            ",_blank,0,FilterName=writer8)");
    EXPECT_TRUE(loads[1].endsWith(",_blank,0,FilterName=writer8_template)"));
    EXPECT_TRUE(loads[2].endsWith("/c%20d%23%25.txt,_blank,0,)")) << loads[2].toStdString();
    EXPECT_EQ(h.office.calls.filter("executeDispatch(.uno:SaveAs,,0,URL=file://").size(), 3);
    EXPECT_EQ(h.office.calls.filter(",FilterName=MS Word 97)").size(), 3);
    EXPECT_EQ(h.office.calls.filter("close(true)").size(), 3);
}

TEST_F(ConversionRunTest, BesideTheSourceNeedsNoFolder) {
    addSource("a.odt");
    form->Text1->setText("no such folder");
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    start();
    EXPECT_EQ(h.dialogs.prompts(), QStringList{"Done."});
    EXPECT_TRUE(IsWord97Document(sources.filePath("a.doc")));
}

// A .doc in the list with the output beside it would be re-saved over itself.
TEST_F(ConversionRunTest, ASourceIsNeverItsOwnOutput) {
    const QString letter = sources.filePath("letter.doc");
    test::writeFile(letter, "the user's own letter");
    AddListEntry(form->ListView1, letter);
    addSource("b.odt");
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    start();

    EXPECT_EQ(reportedSteps(), std::vector<int>{140});
    EXPECT_TRUE(h.dialogs.errorReports().front().prompt.contains(
        "The output " + letter + " is the source itself: the source is left as it is."));
    EXPECT_TRUE(h.office.calls.filter("letter.doc").isEmpty()) << "the office was asked";
    QFile kept(letter);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own letter");
    EXPECT_TRUE(IsWord97Document(sources.filePath("b.doc")));
    EXPECT_EQ(
        h.dialogs.prompts().last(),
        "Done.\r\n\r\n1 of 2 files could not be converted; the messages before this one say why.");
}

// x.odt before x.doc beside it: x.odt's output must not replace the listed x.doc
// before x.doc's own turn.
TEST_F(ConversionRunTest, AListedSourceIsNeverAnotherFilesOutput) {
    const QString odt = addSource("x.odt");
    const QString doc = sources.filePath("x.doc");
    test::writeFile(doc, "the user's own x.doc");
    AddListEntry(form->ListView1, doc);
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    start();

    QFile kept(doc);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own x.doc");
    QFile converted(sources.filePath("x (2).doc"));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    EXPECT_TRUE(converted.readAll().endsWith(QUrl::fromLocalFile(odt).toEncoded()));
    // x.doc's own turn: its output would be itself.
    EXPECT_EQ(reportedSteps(), std::vector<int>{140});
    EXPECT_EQ(h.office.savedFrom.size(), 1u);
}

struct ListChange {
    const char* name;
    std::function<void(QTreeWidget*)> change;
    QStringList shownAfter;
};

class ListChangedDuringTheRun : public ConversionRunTest,
                                public ::testing::WithParamInterface<ListChange> {};

// The run converts the list as it stood when it began: each entry once, in order,
// whatever is done to the list shown meanwhile.
TEST_P(ListChangedDuringTheRun, ConvertsEachFirstListedFileOnce) {
    const ListChange& change = GetParam();
    for (const char* name : {"A.odt", "B.odt", "C.odt"}) addSource(name);
    form->Text1->setText(out);
    QStringList loaded;
    std::vector<double> progress;
    std::vector<int> pointers;
    h.office.duringSave = [&] {
        if (loaded.isEmpty()) change.change(form->ListView1);
        loaded << ExtractFileName(QUrl(h.office.calls.filter("loadComponentFromURL")
                                           .last()
                                           .section(u'(', 1)
                                           .section(u',', 0, 0))
                                      .toLocalFile());
        progress.push_back(form->ProgressBar1->realValue());
        pointers.push_back(form->mousePointer());
    };
    start();

    EXPECT_EQ(loaded, (QStringList{"A.odt", "B.odt", "C.odt"}));
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_DOUBLE_EQ(progress[2], 100.0);
    for (int pointer : pointers) EXPECT_EQ(pointer, PointerShape::kHourglass);
    EXPECT_EQ(h.dialogs.prompts(), QStringList{"Done."});
    for (const char* name : {"A.doc", "B.doc", "C.doc"})
        EXPECT_TRUE(IsWord97Document(out + name)) << name;
    QStringList shown;
    for (const QString& row : test::rows(form->ListView1)) shown << ExtractFileName(row);
    EXPECT_EQ(shown, change.shownAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListChangedDuringTheRun,
    ::testing::Values(ListChange{"CDraggedToTheTop",
                                 [](QTreeWidget* list) {
                                     list->insertTopLevelItem(0, list->takeTopLevelItem(2));
                                 },
                                 {"C.odt", "A.odt", "B.odt"}},
                      ListChange{"BRemoved",
                                 [](QTreeWidget* list) { delete list->takeTopLevelItem(1); },
                                 {"A.odt", "C.odt"}},
                      ListChange{"Cleared", [](QTreeWidget* list) { list->clear(); }, {}},
                      ListChange{"AnotherAdded",
                                 [](QTreeWidget* list) {
                                     AddListEntry(list, QStringLiteral("/elsewhere/D.odt"));
                                 },
                                 {"A.odt", "B.odt", "C.odt", "D.odt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An "Add All" that ends during the run sets the pointer back; the run's hourglass
// stays, and with it the guard of the removal handlers.
TEST_F(ConversionRunTest, TheHourglassStaysUntilTheRunEnds) {
    addSource("a.odt");
    addSource("b.odt");
    form->Text1->setText(out);
    std::vector<int> pointers;
    h.office.duringSave = [&] {
        form->setMousePointer(PointerShape::kDefault);
        pointers.push_back(form->mousePointer());
    };
    start();
    EXPECT_EQ(pointers, (std::vector<int>{PointerShape::kHourglass, PointerShape::kHourglass}));
    EXPECT_EQ(form->mousePointer(), PointerShape::kDefault);
}

struct UnreachableOffice {
    const char* name;
    // Which files' office cannot be reached, by file name.
    QStringList unreachableFor;
    std::vector<int> steps;
    int loads;
    QString finalMessage;
};

class OfficeUnreachable : public ConversionRunTest,
                          public ::testing::WithParamInterface<UnreachableOffice> {};

// An office that cannot be reached costs one report per file; three files in a row
// stop the run with the office's own words, the files not tried counted as failed.
TEST_P(OfficeUnreachable, CostsOneReportPerFile) {
    const UnreachableOffice& office = GetParam();
    QString current;
    for (const char* name : {"a.odt", "b.odt", "c.odt", "d.odt", "e.odt"}) addSource(name);
    form->Text1->setText(out);
    // The progress caption names the file whose office is asked for.
    h.office.failOn(
        "createObject", "soffice exited with code 1: no display", [&](const QString& progId) {
            return progId == kOfficeServiceManager &&
                   office.unreachableFor.contains(form->ProgressBar1->caption().section(u' ', 1));
        });
    start();

    EXPECT_EQ(reportedSteps(), office.steps);
    EXPECT_EQ(h.office.calls.filter("loadComponentFromURL").size(), office.loads);
    EXPECT_EQ(h.dialogs.prompts().last(), office.finalMessage);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OfficeUnreachable,
    ::testing::Values(
        UnreachableOffice{"ForGood",
                          {"a.odt", "b.odt", "c.odt", "d.odt", "e.odt"},
                          {142, 142, 142},
                          0,
                          "The run stopped: the office cannot be started.\r\n\r\nsoffice exited "
                          "with code 1: no display\r\n\r\n5 of 5 files could not be converted."},
        UnreachableOffice{"ForOneFile",
                          {"b.odt"},
                          {142},
                          4,
                          "Done.\r\n\r\n1 of 5 files could not be converted; the messages "
                          "before this one say why."},
        UnreachableOffice{"TwiceInARowThenBack",
                          {"a.odt", "b.odt", "d.odt", "e.odt"},
                          {142, 142, 142, 142},
                          1,
                          "Done.\r\n\r\n4 of 5 files could not be converted; the messages "
                          "before this one say why."}),
    [](const auto& info) { return std::string(info.param.name); });

// A source the office would turn into a wrong Word file fails at its load step,
// before the office is given it; the next file converts.
struct RefusedSource {
    const char* name;
    const char* fileName;
    QByteArray bytes;
    // With SOURCE for the source's path.
    const char* message;
    // What becomes of it once it is listed.
    enum class Then { kKept, kRemoved, kMadeAPipe, kMadeAFolder } then = Then::kKept;
};

void PrintTo(const RefusedSource& c, std::ostream* os) {
    *os << c.name;
}

class RefusedSourceTest : public ConversionRunTest,
                          public ::testing::WithParamInterface<RefusedSource> {};

TEST_P(RefusedSourceTest, FailsAtTheLoadStepWithoutTheOffice) {
    const RefusedSource c = GetParam();
    const QString source = sources.filePath(c.fileName);
    test::writeFile(source, c.bytes);
    AddListEntry(form->ListView1, source);
    if (c.then != RefusedSource::Then::kKept) {
        ASSERT_TRUE(QFile::remove(source));
    }
    if (c.then == RefusedSource::Then::kMadeAPipe) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(source), 0600), 0);
    }
    if (c.then == RefusedSource::Then::kMadeAFolder) {
        ASSERT_TRUE(QDir().mkdir(source));
    }
    addSource("b.odt");
    form->Text1->setText(out);
    start();

    EXPECT_EQ(reportedSteps(), (std::vector<int>{146, 150, 152, 160, 168}));
    const QString message = QString::fromUtf8(c.message).replace("SOURCE", source);
    EXPECT_TRUE(h.dialogs.errorReports().front().prompt.contains(message))
        << h.dialogs.errorReports().front().prompt.toStdString();
    EXPECT_TRUE(h.office.calls.filter(c.fileName).isEmpty()) << "the office was given it";
    EXPECT_TRUE(IsWord97Document(out + "b.doc"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"b.doc"});
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedSourceTest,
    ::testing::Values(
        RefusedSource{"EmptyFile", "empty.odt", QByteArray(), "The document SOURCE is empty."},
        RefusedSource{"SpreadsheetNamedOdt", "figures.odt",
                      test::mimeTypePackage("application/vnd.oasis.opendocument.spreadsheet"),
                      "The document SOURCE is no Writer text document: it is a spreadsheet "
                      "(application/vnd.oasis.opendocument.spreadsheet)."},
        RefusedSource{"ScriptNamedOdt", "run.odt", "#!/bin/sh\necho hello\n",
                      "SOURCE is no OpenDocument file."},
        RefusedSource{"RemovedAfterListing", "gone.odt", "x", "SOURCE no longer exists",
                      RefusedSource::Then::kRemoved},
        // A pipe would hold the office until the time limit.
        RefusedSource{"MadeAPipeAfterListing", "pipe.odt", "x",
                      "SOURCE is neither a regular file nor a folder.",
                      RefusedSource::Then::kMadeAPipe},
        RefusedSource{"MadeAFolderAfterListing", "folder.odt", "x",
                      "SOURCE is neither a regular file nor a folder.",
                      RefusedSource::Then::kMadeAFolder}),
    [](const auto& info) { return std::string(info.param.name); });

// The office has no current folder of ours: a relative folder is made absolute.
TEST_F(ConversionRunTest, ARelativeOutputFolderIsTakenFromTheCurrentFolder) {
    addSource("a.odt");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(sources.path()));
    form->Text1->setText("out");
    start();
    QDir::setCurrent(current);

    EXPECT_EQ(h.dialogs.prompts(), QStringList{"Done."});
    EXPECT_TRUE(IsWord97Document(out + "a.doc"));
    const QStringList saves = h.office.calls.filter(".uno:SaveAs");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(saves[0].contains("URL=" + QUrl::fromLocalFile(out).toString(QUrl::FullyEncoded)))
        << saves[0].toStdString();
}

struct StepFailure {
    const char* name;
    const char* operation;
    std::vector<int> steps;
    // The office had written the output completely before the failing step.
    bool saved = false;
    int number = FailureNumber::kAutomationError;
};

void PrintTo(const StepFailure& c, std::ostream* os) {
    *os << c.name;
}

class FailingOfficeStep : public ConversionRunTest,
                          public ::testing::WithParamInterface<StepFailure> {};

// The middle of three files fails; the others convert, and the failed one never
// saves the previous file's document under its own name. An output saved before
// the failing step is put in place and the file counts as converted, its
// failed step still reported.
TEST_P(FailingOfficeStep, IsReportedAndTheRunGoesOn) {
    const StepFailure failure = GetParam();
    addSource("a.odt");
    addSource("b.odt");
    addSource("c.odt");
    test::writeFile(out + "b.doc", "precious");
    form->Text1->setText(out);
    h.office.failOn(
        failure.operation, "office says no",
        [](const QString& argument) { return argument.contains("b.odt"); }, failure.number);
    start();

    EXPECT_EQ(reportedSteps(), failure.steps);
    for (const auto& report : h.dialogs.errorReports())
        EXPECT_TRUE(
            report.prompt.contains("in Larkwell2021/08/31.Form1.PushButton2_Click at line "));
    EXPECT_TRUE(IsWord97Document(out + "a.doc"));
    EXPECT_TRUE(IsWord97Document(out + "c.doc"));
    if (failure.saved) {
        EXPECT_TRUE(IsWord97Document(out + "b.doc"));
        EXPECT_EQ(h.dialogs.prompts().last(), "Done.");
    } else {
        QFile kept(out + "b.doc");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "precious");
        EXPECT_EQ(h.dialogs.prompts().last(),
                  "Done.\r\n\r\n1 of 3 files could not be converted; the messages before this one "
                  "say why.");
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailingOfficeStep,
    ::testing::Values(StepFailure{"Load", "loadComponentFromURL", {146, 150, 152, 160, 168}},
                      StepFailure{"Controller", "getCurrentController", {150, 152, 160}},
                      StepFailure{"Frame", "getFrame", {152, 160}},
                      StepFailure{"Save", "executeDispatch", {160}},
                      // The office was ended on the file (it hung): the file's one report.
                      StepFailure{"LoadEndsTheOffice",
                                  "loadComponentFromURL",
                                  {146},
                                  false,
                                  FailureNumber::kOfficeUnavailable},
                      StepFailure{"CloseAfterASave", "close", {168}, true},
                      // The output read back holds none of the source's text.
                      StepFailure{"OutputHoldsNoText", "outputContentCheck", {171}},
                      // The office was ended while it read the output back.
                      StepFailure{"ReadingBackEndsTheOffice",
                                  "outputContentCheck",
                                  {171},
                                  false,
                                  FailureNumber::kOfficeUnavailable}),
    [](const auto& info) { return std::string(info.param.name); });

// An office ended for making no progress after other documents may only have
// hidden a long layout's work: the file gets one more try, unreported, on a
// fresh office; one that hangs there too is reported once.
struct QuietEnding {
    const char* name;
    int endings;
    std::vector<int> steps;
    bool converted;
};

void PrintTo(const QuietEnding& c, std::ostream* os) {
    *os << c.name;
}

class QuietOfficeEnding : public ConversionRunTest,
                          public ::testing::WithParamInterface<QuietEnding> {};

TEST_P(QuietOfficeEnding, GetsOneMoreTryOnAFreshOffice) {
    const QuietEnding c = GetParam();
    addSource("a.odt");
    addSource("b.odt");
    form->Text1->setText(out);
    int endings = 0;
    h.office.failuresWorthAFreshOffice = true;
    h.office.failOn(
        "executeDispatch", "The office stopped making progress on b.odt for 30 seconds.",
        [&](const QString& argument) { return argument.contains("b.odt") && endings++ < c.endings; },
        FailureNumber::kOfficeUnavailable);
    start();

    EXPECT_EQ(reportedSteps(), c.steps);
    EXPECT_EQ(h.office.calls.filter(QRegularExpression("loadComponentFromURL\\(.*b\\.odt")).size(), 2);
    EXPECT_EQ(IsWord97Document(out + "b.doc"), c.converted);
    EXPECT_TRUE(IsWord97Document(out + "a.doc"));
    EXPECT_EQ(h.dialogs.prompts().last().startsWith("Done.\r\n\r\n1 of 2 files"), !c.converted);
}

INSTANTIATE_TEST_SUITE_P(Endings, QuietOfficeEnding,
                         ::testing::Values(QuietEnding{"Once", 1, {}, true},
                                           QuietEnding{"Always", 9, {160}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The output folder removed while the office stores into it, and made again
// by the office as it stores: neither that file nor the next counts as
// converted, each reports why at its step, and neither lands in the new folder.
TEST_F(ConversionRunTest, AnOutputFolderRemovedDuringTheRunIsNotWrittenIntoAgain) {
    addSource("a.odt");
    addSource("b.odt");
    addSource("c.odt");
    form->Text1->setText(out);
    int saves = 0;
    h.office.duringSave = [&] {
        if (++saves != 2) return;
        ASSERT_TRUE(QDir(out).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(out));
    };
    start();

    EXPECT_EQ(reportedSteps(), (std::vector<int>{171, 160}));
    for (const auto& report : h.dialogs.errorReports())
        EXPECT_TRUE(report.prompt.contains("cannot write into " + QDir::cleanPath(out) +
                                           ": it was removed during the run"))
            << report.prompt.toStdString();
    EXPECT_EQ(h.dialogs.prompts().last(),
              "Done.\r\n\r\n2 of 3 files could not be converted; the messages before this one "
              "say why.");
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The office names the hidden temporary it was writing and a place in its own
// code; the report names the user's output instead, as the command's does.
TEST_F(ConversionRunTest, AFailedSaveNamesTheOutputNotTheTemporary) {
    addSource("b.odt");
    form->Text1->setText(out);
    h.office.failOn("executeDispatch",
                    "General Error. General input/output error. could not write {target} at "
                    "./sfx2/source/doc/objstor.cxx:2930");
    start();

    ASSERT_EQ(reportedSteps(), std::vector<int>{160});
    const QString report = h.dialogs.errorReports().front().prompt;
    EXPECT_TRUE(report.contains("General input/output error. could not write " + out + "b.doc"))
        << report.toStdString();
    EXPECT_FALSE(report.contains(".~larkspan")) << report.toStdString();
    EXPECT_FALSE(report.contains("objstor.cxx")) << report.toStdString();
}

TEST_F(ConversionRunTest, ASecondClickDuringTheRunStartsNothing) {
    addSource("a.odt");
    form->Text1->setText(out);
    int clicks = 0;
    h.office.duringSave = [&] {
        if (clicks++ == 0) QTest::mouseClick(form->PushButton2, Qt::LeftButton);
    };
    start();
    EXPECT_EQ(h.office.calls.filter("loadComponentFromURL").size(), 1);
    EXPECT_EQ(h.dialogs.prompts(), QStringList{"Done."});
    EXPECT_FALSE(form->conversionRun().IsConverting());
}

TEST_F(ConversionRunTest, SourcesWithTheSameOutputNameDoNotOverwriteEachOther) {
    const QString a = addSource("a.odt");
    addSource("a.ott");
    AddListEntry(form->ListView1, a);
    form->Text1->setText(out);
    start();
    EXPECT_EQ(h.office.savedFrom.size(), 3u);
    EXPECT_TRUE(IsWord97Document(out + "a.doc"));
    EXPECT_TRUE(IsWord97Document(out + "a (2).doc"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

}  // namespace
}  // namespace larkspan
