// larkspan-convert must name outputs and take folder files exactly as the window
// does: each case runs through the window (fake office) and through the command's
// own planning, and the two must agree.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>
#include <map>

#include "CliTestSupport.h"
#include "app/Form1Harness.h"
#include "cli/BatchPlan.h"
#include "cli/SourceCollector.h"
#include "conversion/OutputFile.h"
#include "filelist/FileList.h"

namespace larkspan {
namespace {

using cli::CollectedSource;
using cli::ExistingOutputs;
using cli::FileStatus;
using clitest::Tree;

using OutputsBySource = std::map<QString, QString>;

// What the window's run wrote: the fake office puts the source's URL at the end
// of each output.
OutputsBySource windowOutputs(const QString& root) {
    // Maps each source's local path to the output that holds its URL, so the result lines up with
    // the command's records.
    OutputsBySource outputs;
    // Walks the whole tree, hidden files and subfolders included, because outputs may go beside
    // sources in any folder or into out.
    QDirIterator it(root, {QStringLiteral("*.doc")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString output = it.next();
        QFile file(output);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString url = QString::fromUtf8(bytes.mid(bytes.indexOf("file://")));
        outputs[QUrl(url).toLocalFile()] = output;
    }
    return outputs;
}

void convertInWindow(const QStringList& sources, const QString& outFolder) {
    test::Form1Harness h;
    Form1& form = h.load();
    h.clock.setStep(1.0);  // each clock read a second on: the fixed wait passes at once
    for (const QString& source : sources) AddListEntry(form.ListView1, source);
    // An empty folder means beside the source: Option2 is clicked instead of typing a folder.
    if (outFolder.isEmpty()) {
        QTest::mouseClick(form.Option2, Qt::LeftButton);
    } else {
        form.Text1->setText(outFolder);
    }
    // PushButton2 starts the conversion. A finished run shows a single "Done." prompt, so any
    // other prompt fails the case.
    QTest::mouseClick(form.PushButton2, Qt::LeftButton);
    EXPECT_EQ(h.dialogs.prompts(), QStringList{"Done."});
}

// Sources relative to in/, and whether outputs go into out or beside their sources.
struct NamingCase {
    const char* name;
    std::vector<const char*> sources;
    bool intoFolder;
};

void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputNamingParity : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OutputNamingParity, TheCommandNamesEveryOutputAsTheWindowDoes) {
    const NamingCase c = GetParam();
    Tree tree;
    QStringList sources;
    std::vector<CollectedSource> collected;
    for (const char* relative : c.sources) {
        // tree.write returns the full path of the written file, and both the window and the
        // command get that path.
        sources << tree.write(QStringLiteral("in/") + QString::fromUtf8(relative));
        collected.push_back({sources.last(), {}, {}});
    }
    // out stays empty when outputs go beside sources. The window and the plan both read an empty
    // folder that way.
    const QString out = c.intoFolder ? tree.path(QStringLiteral("out")) : QString();
    if (c.intoFolder) QDir().mkpath(out);

    convertInWindow(sources, out);
    const OutputsBySource window = windowOutputs(tree.root());
    // Every source must have produced one output in the window, or the comparison below would miss
    // cases.
    ASSERT_EQ(window.size(), sources.size());

    OutputsBySource command;
    // kOverwrite with no outputs there before gives every record pending, so the plan's names are
    // the ones it would write.
    for (const cli::FileRecord& record :
         cli::PlanBatch(collected, {}, {out, ExistingOutputs::kOverwrite, &Word97Format(), {}})) {
        EXPECT_EQ(record.status, FileStatus::kPending);
        command[record.source] = record.output;
    }
    // The maps agree only when every source gets the same output path on both sides.
    EXPECT_EQ(command, window);
}

// Cases cover stems colliding in one folder, one name coming from several folders, a source
// already named like a numbered output, dots, no extension, and odd characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputNamingParity,
    ::testing::Values(
        NamingCase{"SameStemIntoAFolder", {"a.odt", "a.ott", "x/a.sxw"}, true},
        NamingCase{
            "SameNameFromSeveralFolders", {"x/report.odt", "y/report.odt", "z/report.stw"}, true},
        NamingCase{"BesideTheSourceWithClaimedNames", {"a.odt", "a.ott", "a (2).odt"}, false},
        NamingCase{"DotsAndNoExtension", {"my.dir/readme", "report.final.odt", ".profile"}, false},
        NamingCase{"AwkwardCharacters", {"a b#1 %.odt", "übersicht.ott", "REPORT.ODT"}, true}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

// Builds a tree the window's add-all must pass over in part: other extensions, lock and ~$ names,
// hidden files and hidden folders.
TEST(SourceCollection, AFolderGivesWhatTheWindowsAddAllGives) {
    Tree tree;
    for (const char* relative :
         {"top.odt", "notes.txt", "~lock.odt", ".hidden.odt", "A/a.odt", "A/C/c.ODT",
          "A/.cache/x.odt", "B/b.odt", "B/b.ott", ".git/y.odt", "B/~$draft.odt"})
        tree.write(QString::fromUtf8(relative));

    test::Form1Harness h;
    Form1& form = h.load();
    // Answers for the extension prompt and the folder chooser are queued before the click that
    // asks for them.
    h.dialogs.inputAnswers.push_back(QStringLiteral("odt"));
    h.dialogs.folderAnswers.push_back(tree.root());
    QTest::mouseClick(form.PushButton6, Qt::LeftButton);
    QStringList window;
    // List entries count from 1.
    for (int i = 1; i <= ListCount(form.ListView1); ++i) window << ListEntryText(form.ListView1, i);

    cli::SourceCollector collector(h.dialogs, {QStringLiteral("odt")});
    collector.add(tree.root());
    QStringList command;
    for (const CollectedSource& source : collector.sources()) command << source.path;

    EXPECT_EQ(command, window);
    // The expected order goes level by level: the root's file, then A's and B's, then A/C's. c.ODT
    // is taken despite its upper-case extension.
    EXPECT_EQ(command, (QStringList{tree.path("top.odt"), tree.path("A/a.odt"),
                                    tree.path("B/b.odt"), tree.path("A/C/c.ODT")}));
}

TEST(SourceCollection, TakesSeveralExtensionsEachSourceOnceAndNamesMissingPaths) {
    Tree tree;
    for (const char* relative : {"b.ott", "a.ODT", "c.txt", "d.sxw", "sub/e.stw", "sub/f.doc"})
        tree.write(QString::fromUtf8(relative));
    test::FakeDialogs dialogs;
    cli::SourceCollector collector(dialogs, {"odt", "ott", "sxw", "stw"});
    // The folder gives four: a.ODT, b.ott, d.sxw and sub/e.stw. c.txt and sub/f.doc do not match.
    EXPECT_EQ(collector.add(tree.root()), 4);
    // Named on its own, a file is taken whatever its extension; met again, not twice.
    EXPECT_EQ(collector.add(tree.path("c.txt")), 1);
    // sub/../b.ott is the same file as b.ott, so it is not listed again. The count gives the files
    // the path names, whether or not they were already taken.
    EXPECT_EQ(collector.add(tree.path("sub/../b.ott")), 1);
    // A missing path counts 0 but is still listed, with its problem.
    EXPECT_EQ(collector.add(tree.path("gone.odt")), 0);

    QStringList paths, problems;
    for (const CollectedSource& source : collector.sources()) {
        paths << source.path;
        problems << source.problem;
    }
    // Folder files come first, sorted by name, followed by the later additions in the order they
    // were added.
    EXPECT_EQ(paths,
              (QStringList{tree.path("a.ODT"), tree.path("b.ott"), tree.path("d.sxw"),
                           tree.path("sub/e.stw"), tree.path("c.txt"), tree.path("gone.odt")}));
    EXPECT_EQ(problems, (QStringList{"", "", "", "", "", "No such file or folder."}));
    // Problems stay on the sources and are not shown as messages.
    EXPECT_TRUE(dialogs.messages.empty());
}

// A mode for outputs that exist before the batch, and the status each of the three records must
// get.
struct ExistingCase {
    const char* name;
    ExistingOutputs mode;
    std::vector<FileStatus> statuses;
};

void PrintTo(const ExistingCase& c, std::ostream* os) {
    *os << c.name;
}

class ExistingOutputModes : public ::testing::TestWithParam<ExistingCase> {};

// a.doc exists before the batch; a.ott still gets "a (2).doc" whatever a.odt does.
TEST_P(ExistingOutputModes, ApplyOnlyToOutputsThatExistBeforeTheBatch) {
    const ExistingCase c = GetParam();
    Tree tree;
    const QString out = tree.path(QStringLiteral("out"));
    // Only a.doc exists before the batch; "a (2).doc" and b.doc do not.
    tree.write(QStringLiteral("out/a.doc"), "old");
    // a.odt and a.ott share the stem a, so the second takes "a (2).doc" even when the first is
    // skipped or failed.
    const std::vector<CollectedSource> sources{
        {tree.write("in/a.odt"), {}, {}}, {tree.write("in/a.ott"), {}, {}}, {tree.write("in/b.odt"), {}, {}}};
    const cli::FileRecords records =
        cli::PlanBatch(sources, {}, {out, c.mode, &Word97Format(), {}});
    ASSERT_EQ(records.size(), 3u);
    std::vector<FileStatus> statuses;
    for (const cli::FileRecord& record : records) statuses.push_back(record.status);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(records[0].output, out + "/a.doc");
    EXPECT_EQ(records[1].output, out + "/a (2).doc");
    EXPECT_EQ(records[2].output, out + "/b.doc");
    // Only kFail writes an error; the other modes leave it empty.
    if (c.mode == ExistingOutputs::kFail)
        EXPECT_EQ(records[0].error,
                  "The output " + out + "/a.doc existed before the batch started.");
    else
        EXPECT_EQ(records[0].error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ExistingOutputModes,
    ::testing::Values(
        ExistingCase{"Overwrite",
                     ExistingOutputs::kOverwrite,
                     {FileStatus::kPending, FileStatus::kPending, FileStatus::kPending}},
        ExistingCase{"Skip",
                     ExistingOutputs::kSkip,
                     {FileStatus::kSkipped, FileStatus::kPending, FileStatus::kPending}},
        ExistingCase{"Fail",
                     ExistingOutputs::kFail,
                     {FileStatus::kFailed, FileStatus::kPending, FileStatus::kPending}}),
    [](const ::testing::TestParamInfo<ExistingCase>& info) {
        return std::string(info.param.name);
    });

// A nightly run converts what changed since its output was written, and only
// that. An output carries its source's time as the office loaded it: one of
// the same time was made from this version of its source.
TEST(ExistingNewer, SkipsOutputsNewerThanTheirSourceAndConvertsTheRest) {
    Tree tree;
    // A day back, so every stamp is in the past and the stamps differ by whole minutes.
    const QDateTime noon = QDateTime::currentDateTime().addDays(-1);
    // Sets a file's modification time to noon plus the given minutes.
    auto stamp = [&](const QString& path, int minutes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(noon.addSecs(minutes * 60), QFileDevice::FileModificationTime));
    };
    const std::vector<CollectedSource> sources{{tree.write("in/unchanged.odt"), {}, {}},
                                               {tree.write("in/edited.odt"), {}, {}},
                                               {tree.write("in/new.odt"), {}, {}},
                                               {tree.write("in/converted.odt"), {}, {}}};
    // Times in minutes after noon: unchanged has source 0 and output 1, so it is skipped. Edited
    // has output 1 and source 2, so it is pending. New has no output. Converted has source and
    // output both at 3, and equal counts as newer, so it is skipped.
    stamp(sources[0].path, 0);
    stamp(tree.write("in/unchanged.doc", "old"), 1);
    stamp(tree.write("in/edited.doc", "old"), 1);
    stamp(sources[1].path, 2);
    stamp(sources[2].path, 0);
    stamp(sources[3].path, 3);
    stamp(tree.write("in/converted.doc", "old"), 3);
    std::vector<FileStatus> statuses;
    QStringList notes;
    std::vector<bool> replaceable;
    for (const cli::FileRecord& record :
         cli::PlanBatch(sources, {}, {{}, ExistingOutputs::kNewer, &Word97Format(), {}})) {
        statuses.push_back(record.status);
        notes << record.note;
        // outputExisted is false for skipped records even though their outputs exist; only the
        // edited one's output is to be replaced.
        replaceable.push_back(record.outputExisted);
    }
    EXPECT_EQ(statuses, (std::vector<FileStatus>{FileStatus::kSkipped, FileStatus::kPending,
                                                 FileStatus::kPending, FileStatus::kSkipped}));
    EXPECT_EQ(notes,
              (QStringList{tree.path("in/unchanged.doc") + " is newer than its source", "", "",
                           tree.path("in/converted.doc") + " is newer than its source"}));
    // The edited one's output may be replaced; the new one's was not there.
    EXPECT_EQ(replaceable, (std::vector<bool>{false, true, false, false}));
}

}  // namespace
}  // namespace larkspan
