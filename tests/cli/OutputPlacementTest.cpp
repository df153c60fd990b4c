/*
 * Checks how OutputPlacement puts a finished output in place when the plan from PlanBatch saw an
 * older output at that name. Each test writes sources and older dated outputs into a temporary
 * folder, plans them with PlanBatch, and builds an OutputPlacement over the records. It then calls
 * put once per record through putOutput, which writes a minimal Word file tagged with the run's
 * name into the OutputFile's temporary. The checks read back the output each record reports and
 * look for that tag at its end. kCacheRedirected must hold first, so the journal of temporaries
 * goes to the tests' own cache folder.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PoolTestCache.h"
#include "cli/BatchPlan.h"
#include "cli/OutputPlacement.h"
#include "conversion/OutputFile.h"
#include "support/TestEnvironment.h"

namespace larkspan::cli {
namespace {

// Reads the whole file. A file that cannot be opened gives an empty array, so a missing output
// fails the endsWith checks rather than the read.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Moves the modification time back by the given days, so the older output is plainly older than
// anything the test writes. A failed ASSERT here ends only this helper, not the test.
void makeOlder(const QString& path, int days) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-days),
                                 QFileDevice::FileModificationTime));
}

// Puts one run's output for a record: a Word file that says which run wrote it.
void putOutput(OutputPlacement& placement, FileRecord& record, const QByteArray& run) {
    // Taken before the temporary is written, so it is never later than the output's own time.
    const QDateTime started = QDateTime::currentDateTime();
    // The OutputFile is made for the planned name. The bytes go to its temporary, and put decides
    // where they end.
    OutputFile output(record.output);
    // The run's name follows the Word bytes, so the ending tells which run wrote a file, for
    // example "first".
    test::writeFile(output.temporary(), test::MinimalWord97Bytes() + run);
    // The code put gives back is not checked here; the record's status and output are.
    const char* code = nullptr;
    placement.put(output, record, started, code);
}

// One mode for existing outputs. The name labels the test instance.
struct TwoRunsCase {
    const char* name;
    ExistingOutputs existing;
};

// Prints only the name, so a failing case shows as Overwrite or Newer rather than as raw bytes.
void PrintTo(const TwoRunsCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoRunsOverExistingOutputs : public ::testing::TestWithParam<TwoRunsCase> {};

// Two runs into one folder, both planned while the older outputs were there,
// finishing each file in either order: the first to finish replaces the older
// output, the other finds a file it did not plan over and takes the next free
// name. No reported output holds the other run's document.
TEST_P(TwoRunsOverExistingOutputs, NeverReportAnOutputThatHoldsTheOtherRunsDocument) {
    // Reading kCacheRedirected makes sure the cache variable is set before any placement runs.
    ASSERT_TRUE(kCacheRedirected);
    // Four files give two of each finishing order. Even indexes finish the first run first; odd
    // ones finish the second run first.
    constexpr int kFiles = 4;
    QTemporaryDir folder;
    std::vector<CollectedSource> sources;
    for (int i = 0; i < kFiles; ++i) {
        const QString source = folder.filePath(QStringLiteral("doc %1.odt").arg(i));
        const QString older = folder.filePath(QStringLiteral("doc %1.doc").arg(i));
        test::writeFile(source, "PK source");
        test::writeFile(older, "older output");
        // Two days back, so under kNewer the older output is older than the source just written
        // and is planned for replacing.
        makeOlder(older, 2);
        // Only the path is filled; the other two fields of CollectedSource stay empty.
        sources.push_back({source, {}, {}});
    }
    // No output folder is given, so each output is planned beside its source, as "doc i.doc", over
    // the older output.
    const PlanSettings settings{{}, GetParam().existing, &Word97Format(), {}};
    // Both plans are made before anything is put, so each sees the same older outputs and plans
    // over the same names.
    FileRecords first = PlanBatch(sources, {}, settings);
    FileRecords second = PlanBatch(sources, {}, settings);
    // Each run has its own placement built over its own records.
    OutputPlacement firstPlacement(first, settings.existing);
    OutputPlacement secondPlacement(second, settings.existing);

    for (int i = 0; i < kFiles; ++i) {
        // Every record must have seen the older output, or the case would not be about replacing
        // one.
        ASSERT_TRUE(first[i].outputExisted);
        if (i % 2 == 0) {
            putOutput(firstPlacement, first[i], "first");
            putOutput(secondPlacement, second[i], "second");
        } else {
            putOutput(secondPlacement, second[i], "second");
            putOutput(firstPlacement, first[i], "first");
        }
    }

    // Each run's records are checked against that run's tag. A record ending in the other run's
    // tag means a run reported a file the other run wrote.
    for (const auto& [records, run] : {std::pair{&first, "first"}, {&second, "second"}}) {
        for (const FileRecord& record : *records) {
            // The error text is printed only when the status is not converted.
            EXPECT_EQ(StatusName(record.status), "converted") << record.error.toStdString();
            EXPECT_TRUE(contentOf(record.output).endsWith(run))
                << run << " reported " << record.output.toStdString() << " holding "
                << contentOf(record.output).mid(40).toStdString();
        }
    }
}

// Instances take the case's name, so they show as .../Overwrite and .../Newer.
INSTANTIATE_TEST_SUITE_P(Cases, TwoRunsOverExistingOutputs,
                         ::testing::Values(TwoRunsCase{"Overwrite", ExistingOutputs::kOverwrite},
                                           TwoRunsCase{"Newer", ExistingOutputs::kNewer}),
                         [](const auto& info) { return std::string(info.param.name); });

// One way the planned output can change between planning and put, with what the test expects
// afterward.
struct ChangeCase {
    const char* name;
    // What happens to the planned output before the run puts its own.
    void (*meanwhile)(const QString& output);
    // True when the planned file may be overwritten or is gone. False means the file found at put
    // must be kept as it was.
    bool replaced;
    // Where the run's output ends: at the planned name, or beside it.
    const char* at;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class PlannedOutputChanges : public ::testing::TestWithParam<ChangeCase> {};

// Only the very file the plan saw is replaced: by device, inode, size and time.
TEST_P(PlannedOutputChanges, ReplaceOnlyTheFileThePlanSaw) {
    ASSERT_TRUE(kCacheRedirected);
    const ChangeCase& c = GetParam();
    QTemporaryDir folder;
    const QString source = folder.filePath("a.odt");
    const QString output = folder.filePath("a.doc");
    test::writeFile(source, "PK source");
    test::writeFile(output, "older output");
    // Two days back, so a rewrite during the test changes the time as well as the size.
    makeOlder(output, 2);
    // Planned with no output folder and kOverwrite, so a.doc is planned to be replaced.
    FileRecords records =
        PlanBatch({{source, {}, {}}}, {}, {{}, ExistingOutputs::kOverwrite, &Word97Format(), {}});
    // Built before meanwhile runs, as a run's placement would be before an outside change.
    OutputPlacement placement(records, ExistingOutputs::kOverwrite);
    // The case's change to a.doc happens here, between plan and put.
    c.meanwhile(output);
    // Read after the change, so for a kept file it is what put must leave untouched. In the gone
    // case it is empty.
    const QByteArray before = contentOf(output);

    putOutput(placement, records[0], "ours");

    EXPECT_EQ(StatusName(records[0].status), "converted") << records[0].error.toStdString();
    // The expected name is joined to the folder: a.doc when the planned file may be replaced, "a
    // (2).doc" when it must be kept.
    EXPECT_EQ(records[0].output, folder.filePath(QString::fromUtf8(c.at)));
    EXPECT_TRUE(contentOf(records[0].output).endsWith("ours"));
    // Only kept files are compared; a replaced a.doc now holds "ours".
    if (!c.replaced) {
        EXPECT_EQ(contentOf(output), before);
    }
    // Whatever the case, no leftover file whose name holds ".~" may remain in the folder after
    // put.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(".~").size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlannedOutputChanges,
    ::testing::Values(ChangeCase{"UnchangedIsReplaced", [](const QString&) {}, true, "a.doc"},
                      ChangeCase{"GoneLeavesTheNameFree",
                                 [](const QString& output) { QFile::remove(output); }, true,
                                 "a.doc"},
                      ChangeCase{"ReplacedByAnotherFileIsLeft",
                                 [](const QString& output) {
                                     // Removing before writing makes the new file a different file
                                     // at the same name, not an edit of the old one.
                                     QFile::remove(output);
                                     test::writeFile(output, "someone else's");
                                 },
                                 false, "a (2).doc"},
                      ChangeCase{"RewrittenInPlaceIsLeft",
                                 [](const QString& output) {
                                     QFile file(output);
                                     // Appending keeps the same file but changes its size and
                                     // time, so it still does not match what the plan saw.
                                     ASSERT_TRUE(file.open(QIODevice::Append));
                                     file.write(" and more");
                                 },
                                 false, "a (2).doc"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan::cli
