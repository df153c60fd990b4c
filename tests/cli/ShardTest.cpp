// Archives split over workers: --shard, --journal and --existing as a cluster
// uses them, with real offices.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <functional>
#include <map>

#include "CliTestSupport.h"
#include "cli/BatchPlan.h"
#include "conversion/OutputFormat.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::LiveRun;
using clitest::readJsonLines;
using clitest::runConvert;
using clitest::Tree;

using OutputsBySource = std::map<QString, QString>;

// Paths an archive could hold; spread evenly over any small count of shards.
TEST(ShardOf, SpreadsPathsEvenlyAndNeverMovesOne) {
    // For each count from 2 to 5, 20000 paths are counted per shard. Each shard must be within a
    // twentieth of an even share, for example 5000 ± 250 for 4 shards.
    for (int count = 2; count <= 5; ++count) {
        std::vector<int> sizes(static_cast<std::size_t>(count));
        constexpr int kPaths = 20000;
        for (int i = 0; i < kPaths; ++i)
            ++sizes[static_cast<std::size_t>(cli::ShardOf(
                QStringLiteral("archive/dept-%1/letter %2.sxw").arg(i % 37).arg(i), count))];
        for (const int size : sizes)
            EXPECT_NEAR(size, kPaths / count, kPaths / count / 20) << count;
    }
    // Workers of one cluster may run different builds: the shard of a path is
    // fixed for good, and a path is hashed as named.
    EXPECT_EQ(cli::ShardOf("in/a.odt", 1000), 470);
    EXPECT_EQ(cli::ShardOf("in/Résumé.sxw", 1000), 739);
    // A leading ./ gives another shard, so every worker must name a path the same way.
    EXPECT_NE(cli::ShardOf("./in/a.odt", 1000), cli::ShardOf("in/a.odt", 1000));
}

// A tree whose outputs collide when they all go into one folder.
QStringList makeArchive(const Tree& tree) {
    // Fifteen sources. The ten notes from five folders all map to note.doc in one folder, so names
    // up to "note (10).doc" appear.
    QStringList sources;
    for (int i = 0; i < 5; ++i) {
        sources << tree.sample(QStringLiteral("in/d%1/note.odt").arg(i));
        sources << tree.sample(QStringLiteral("in/d%1/note.ott").arg(i), Tree::kTemplateSample);
        sources << tree.sample(QStringLiteral("in/x%1.odt").arg(i));
    }
    return sources;
}

// Keyed by source path from the report's files array; a source listed twice keeps its last output.
OutputsBySource outputsOf(const QJsonObject& report) {
    OutputsBySource outputs;
    for (const QJsonValue& file : report["files"].toArray())
        outputs[file["source"].toString()] = file["output"].toString();
    return outputs;
}

QStringList filesIn(const QString& folder) {
    // Sorted by name and with hidden files included, so two folders compare as plain lists.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(Shards, AreDisjointCompleteAndNameOutputsAsTheWholeRunDoes) {
    Tree tree;
    const QStringList sources = makeArchive(tree);
    QDir().mkpath(tree.path("whole"));
    // Relative paths, as a cluster's workers name them from the shared folder.
    const CommandRun whole =
        runConvert({"--jobs", "2", "--out", "whole", "--report", "whole.json", "in"},
                   tree.path("cache"), {}, {}, tree.root());
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const OutputsBySource wholeOutputs =
        outputsOf(QJsonDocument::fromJson(tree.read("whole.json")).object());
    ASSERT_EQ(wholeOutputs.size(), static_cast<std::size_t>(sources.size()));
    // Ten notes go into one folder, so the last of them is numbered 10.
    EXPECT_TRUE(filesIn(tree.path("whole")).contains("note (10).doc"));

    // Counts 1 to 4, each into its own out folder, with one run per shard named index/count, such
    // as 0/3.
    for (int count = 1; count <= 4; ++count) {
        const QString out = QStringLiteral("out%1").arg(count);
        QDir().mkpath(tree.path(out));
        OutputsBySource union_;
        for (int index = 0; index < count; ++index) {
            const QString shard = QStringLiteral("%1/%2").arg(index).arg(count);
            const QString report = QStringLiteral("%1-%2.json").arg(out).arg(index);
            const CommandRun run = runConvert(
                {"--jobs", "1", "--shard", shard, "--out", out, "--report", report, "in"},
                tree.path("cache"), {}, {}, tree.root());
            ASSERT_EQ(run.exitCode, 0) << shard.toStdString() << run.err.toStdString();
            const OutputsBySource part =
                outputsOf(QJsonDocument::fromJson(tree.read(report)).object());
            EXPECT_FALSE(part.empty()) << shard.toStdString();
            // emplace fails when the source is already there, which means two shards took it.
            for (const auto& [source, output] : part)
                EXPECT_TRUE(union_.emplace(source, output).second)
                    << source.toStdString() << " is in two shards of " << count;
        }
        // Same sources, same names (in their own folder), same files written.
        OutputsBySource expected;
        // Each shard's output must have the whole run's file name, only in its own folder.
        for (const auto& [source, output] : wholeOutputs)
            expected[source] = tree.path(out) + '/' + QFileInfo(output).fileName();
        EXPECT_EQ(union_, expected) << count;
        // The same file names must be written, so naming agrees even though each shard ran alone.
        EXPECT_EQ(filesIn(tree.path(out)), filesIn(tree.path("whole"))) << count;
    }
}

TEST(Journal, NamesEveryFileAKilledRunFinishedAndTheRerunConvertsOnlyTheRest) {
    Tree tree;
    constexpr int kDocuments = 60;
    for (int i = 0; i < kDocuments; ++i) tree.sample(QStringLiteral("in/doc-%1.odt").arg(i));
    QDir().mkpath(tree.path("out"));
    // With --existing skip, the rerun leaves alone the outputs the killed run finished.
    const QStringList arguments{
        "--jobs", "1", "--existing", "skip", "--out", tree.path("out"), tree.path("in")};
    QSet<QString> converted;
    {
        LiveRun run(arguments + QStringList{"--journal", tree.path("killed.jsonl")},
                    tree.path("cache"));
        // Waits for five conversions, so the journal has lines before the kill.
        ASSERT_TRUE(run.waitForConverted(5)) << run.out().toStdString();
        ::kill(static_cast<pid_t>(run.pid()), SIGKILL);
        run.finish();
        for (const QString& line : run.out().split('\n'))
            if (line.contains(" converted "))
                converted << line.section(" -> ", 1).section(" (", 0, 0);
    }
    const QList<QJsonObject> killed = readJsonLines(tree.path("killed.jsonl"));
    QSet<QString> journaled;
    for (const QJsonObject& line : killed) {
        // No line of counts: the run never ended.
        ASSERT_TRUE(line.contains("source"));
        EXPECT_EQ(line["status"], "converted");
        EXPECT_EQ(line["shard"], QJsonValue(QJsonValue::Null));
        // Each journaled output must pass the doc format's check even though the run was killed.
        EXPECT_TRUE(FindOutputFormat("doc")->check(line["output"].toString()));
        journaled << line["output"].toString();
    }
    // Every output the run said it converted must be among the journaled ones.
    EXPECT_TRUE(journaled.contains(converted)) << "a file said converted is not in the journal";
    // If all sixty were journaled, the run finished before the kill and the rerun would prove
    // nothing.
    ASSERT_LT(journaled.size(), kDocuments) << "the run ended before it was killed";

    const CommandRun rerun = runConvert(
        arguments + QStringList{"--journal", tree.path("rerun.jsonl")}, tree.path("cache"));
    ASSERT_EQ(rerun.exitCode, 0) << rerun.err.toStdString();
    const QList<QJsonObject> lines = readJsonLines(tree.path("rerun.jsonl"));
    // One line per document plus a last line of counts.
    ASSERT_EQ(lines.size(), kDocuments + 1);
    int skipped = 0;
    for (int i = 0; i < kDocuments; ++i) {
        // A document was done before when its output is in the killed run's journal.
        const bool before = journaled.contains(lines[i]["output"].toString());
        EXPECT_EQ(lines[i]["status"], before ? "skipped" : "converted");
        skipped += before ? 1 : 0;
    }
    EXPECT_EQ(skipped, journaled.size());
    EXPECT_EQ(lines.last()["total"], kDocuments);
    EXPECT_EQ(lines.last()["converted"], kDocuments - journaled.size());
    EXPECT_EQ(lines.last()["skipped"], journaled.size());
    QStringList outputs = filesIn(tree.path("out"));
    // The folder holds exactly one output per document, so nothing was written again under a new
    // name.
    EXPECT_EQ(outputs.size(), kDocuments) << outputs.join(", ").toStdString();
}

// The files of docs/cluster run as they are, each for every shard of one
// archive: GNU parallel with this machine as its one host, and the Slurm array
// task and the Kubernetes pod run by hand with the variables their scheduler sets.
struct RecipeCase {
    const char* name;
    // The count of shards the recipe makes; the test reads one journal for each.
    int shards;
    // Runs every shard in the shared folder; false when a run failed.
    std::function<bool(const QString& shared, QString& log)> run;
};

void PrintTo(const RecipeCase& c, std::ostream* os) {
    *os << c.name;
}

// LARKSPAN_SOURCE_DIR comes from the build, so the recipes used are the ones in the source tree.
const QString kCluster = QStringLiteral(LARKSPAN_SOURCE_DIR "/docs/cluster/");

QProcessEnvironment recipeEnvironment(const QString& shared) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every worker gets a cache under the shared folder.
    environment.insert("XDG_CACHE_HOME", shared + "/cache");
    environment.insert("LARKSPAN_CONVERT", LARKSPAN_CONVERT);
    // The scripts call the command by name, as installed.
    environment.insert(
        "PATH", QFileInfo(LARKSPAN_CONVERT).absolutePath() + ':' + environment.value("PATH"));
    return environment;
}

bool runScript(const QString& shared, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, QString& log) {
    QProcess process;
    process.setWorkingDirectory(shared);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Five minutes at most per script; a timeout counts as a failed run.
    const bool finished = process.waitForFinished(300000);
    // Only standard error goes to the log that is shown on failure.
    log += QString::fromUtf8(process.readAllStandardError());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The Indexed Job's command, as the manifest holds it.
QString podScript() {
    // Needs python3 with the yaml module. If that fails, the output is empty and the Kubernetes
    // case fails on its empty-script check.
    QProcess python;
    // The pod's containers, wherever the manifest nests them.
    python.start("python3",
                 {"-c",
                  "import sys, yaml\n"
                  "def pod(node):\n"
                  "    if isinstance(node, dict):\n"
                  "        if 'containers' in node: return node\n"
                  "        for value in node.values():\n"
                  "            found = pod(value)\n"
                  "            if found: return found\n"
                  "print(pod(yaml.safe_load(open(sys.argv[1])))['containers'][0]['args'][0])",
                  kCluster + "convert-indexed-job.yaml"});
    // Prints the first argument of the first container found.
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput());
}

class ClusterRecipe : public ::testing::TestWithParam<RecipeCase> {};

TEST_P(ClusterRecipe, ConvertsTheArchiveOnceOverAllShards) {
    const RecipeCase c = GetParam();
    Tree tree;
    const QStringList sources = makeArchive(tree);
    // The recipes read from sources, so in is renamed to it.
    QDir().rename(tree.path("in"), tree.path("sources"));
    QString log;
    ASSERT_TRUE(c.run(tree.root(), log)) << log.toStdString();

    int converted = 0;
    QSet<QString> seen;
    for (int shard = 0; shard < c.shards; ++shard) {
        // Each shard's journal is journals/shard-N.jsonl. It ends with a line of counts that
        // carries the shard as N/count.
        const QList<QJsonObject> lines =
            readJsonLines(tree.path(QStringLiteral("journals/shard-%1.jsonl").arg(shard)));
        ASSERT_FALSE(lines.isEmpty()) << shard;
        EXPECT_EQ(lines.last()["shard"], QStringLiteral("%1/%2").arg(shard).arg(c.shards));
        converted += lines.last()["converted"].toInt();
        // All lines but the last name one source each; a source seen twice, in one shard or across
        // shards, fails.
        for (const QJsonObject& line : lines.mid(0, lines.size() - 1)) {
            EXPECT_FALSE(seen.contains(line["source"].toString()));
            seen << line["source"].toString();
        }
    }
    EXPECT_EQ(converted, sources.size());
    EXPECT_EQ(seen.size(), sources.size());
    // There must be one output per source in converted.
    EXPECT_EQ(filesIn(tree.path("converted")).size(), sources.size());

    QProcess summary;
    summary.setWorkingDirectory(tree.root());
    // The summary script reads every journal and must print the total converted.
    summary.start("bash", {"-c", kCluster + "journal-summary.py journals/*.jsonl"});
    ASSERT_TRUE(summary.waitForFinished());
    EXPECT_EQ(summary.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(summary.readAllStandardOutput()),
              QStringLiteral("converted=%1\n").arg(sources.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, ClusterRecipe,
    ::testing::Values(
        RecipeCase{"GnuParallelOnThisHost", 3,
                   [](const QString& shared, QString& log) {
                       return runScript(shared, "bash",
                                        {kCluster + "parallel-convert.sh", "3", "3/:", shared,
                                         "sources", "converted"},
                                        recipeEnvironment(shared), log);
                   }},
        RecipeCase{"SlurmArrayTasks", 3,
                   [](const QString& shared, QString& log) {
                       // Every task runs even after one fails. ok is placed last in the && so no
                       // run is skipped, and it keeps any failure.
                       bool ok = true;
                       for (int task = 0; task < 3; ++task) {
                           QProcessEnvironment environment = recipeEnvironment(shared);
                           environment.insert("SLURM_ARRAY_TASK_ID", QString::number(task));
                           environment.insert("SLURM_ARRAY_TASK_COUNT", "3");
                           environment.insert("SLURM_JOB_ID", "77");
                           environment.insert("TMPDIR", shared);
                           ok = runScript(shared, "bash", {kCluster + "convert-array.sbatch"},
                                          environment, log) &&
                                ok;
                       }
                       return ok;
                   }},
        RecipeCase{"KubernetesIndexedPods", 16,
                   [](const QString& shared, QString& log) {
                       const QString script = podScript();
                       // An empty script fails the case, though the sixteen pods still run.
                       bool ok = !script.isEmpty();
                       for (int index = 0; index < 16; ++index) {
                           QProcessEnvironment environment = recipeEnvironment(shared);
                           // The pods differ only by their index, 0 to 15.
                           environment.insert("JOB_COMPLETION_INDEX", QString::number(index));
                           ok = runScript(shared, "sh", {"-c", script}, environment, log) && ok;
                       }
                       return ok;
                   }}),
    [](const ::testing::TestParamInfo<RecipeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
