// The command's intake: the paths of its command line and of a --files-from list.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/SourceCollector.h"
#include "platform/Paths.h"
#include "support/FakeDialogs.h"
#include "support/TestEnvironment.h"

namespace larkspan::cli {
namespace {

// The sources taken, relative to root.
QStringList taken(const SourceCollector& collector, const QString& root) {
    // Cuts each path down to its part below root, dropping the root and the separator after it,
    // and marks a source that carries a problem with " !". For example, root "/tmp/x" and path
    // "/tmp/x/A/a.odt" give "A/a.odt".
    QStringList paths;
    for (const CollectedSource& source : collector.sources())
        paths << source.path.mid(root.size() + 1) + (source.problem.isEmpty() ? "" : " !");
    return paths;
}

// Never the same real folder twice, however the command line reaches it.
TEST(SourceCollector, ARealFolderNamedTwiceGivesItsFilesOnce) {
    // Each argument and each expected source is relative to the case's temporary folder. found
    // holds the value that add returns for each argument, in order.
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList sources;
        std::vector<int> found;
    };
    // Through the link inside A/sub, A holds itself. In the third case paths keep the name they
    // were reached by, not the resolved folder. found stays 2 for a second argument that adds no
    // new source, so it is not a count of newly taken files.
    const std::vector<Case> cases{
        {"a folder and a link to it", {"A", "toA"}, {"A/a.odt", "A/sub/b.odt"}, {2, 2}},
        // A/sub holds b.odt and, through its link up, A again.
        {"a folder and one below it", {"A", "A/sub"}, {"A/a.odt", "A/sub/b.odt"}, {2, 2}},
        {"a link back up the tree", {"A/sub/up"}, {"A/sub/up/a.odt", "A/sub/up/sub/b.odt"}, {2}},
        {"a loop named after its folder", {"A", "A/sub/up"}, {"A/a.odt", "A/sub/b.odt"}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        test::writeFile(dir.filePath("A/a.odt"));
        test::writeFile(dir.filePath("A/sub/b.odt"));
        // Both links are made fresh in each case's folder. ASSERT stops the test if the platform
        // cannot make a link.
        ASSERT_TRUE(QFile::link(dir.filePath("A"), dir.filePath("toA")));
        ASSERT_TRUE(QFile::link(dir.filePath("A"), dir.filePath("A/sub/up")));
        test::FakeDialogs dialogs;
        SourceCollector collector(dialogs, {"odt"});
        std::vector<int> found;
        for (const QString& argument : c.arguments)
            found.push_back(collector.add(dir.filePath(argument)));
        EXPECT_EQ(taken(collector, dir.path()), c.sources);
        EXPECT_EQ(found, c.found);
    }
}

TEST(ReadPathList, OneAPathALineEachKeptByteForByte) {
    // The list mixes a CRLF ending, an empty line and a last line with no line end. The expected
    // list holds the CR-less paths without the empty line, with every other byte left as it was
    // given.
    QByteArray list("/docs/a b.odt\r\n\n/R\xe9sum\xe9.sxw\n/\xff\xfe.odt\n/\xef\xbf\xbd.odt");
    QBuffer buffer(&list);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const QStringList paths = ReadPathList(buffer);
    QList<QByteArray> native;
    // Turning each path back into native bytes makes the comparison byte by byte rather than by
    // decoded text.
    for (const QString& path : paths) native << NativePath(path);
    EXPECT_EQ(native, (QList<QByteArray>{"/docs/a b.odt", "/R\xe9sum\xe9.sxw", "/\xff\xfe.odt",
                                         "/\xef\xbf\xbd.odt"}));
}

}  // namespace
}  // namespace larkspan::cli
