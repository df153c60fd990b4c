#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "conversion/office/OfficeSourceUrl.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// The office loads a source whose name is not UTF-8 through a UTF-8 link to it.
TEST(OfficeSourceUrl, TheOfficeLoadsASourceNamedInAnotherEncodingThroughALinkToIt) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"d\xe9j\xe0.odt"_qs);
    EXPECT_EQ(OfficeSourceUrl(plain), FileUrl(plain));

    const QByteArray native = QFile::encodeName(dir.path()) + "/R\xe9sum\xe9.odt";
    const QString source = PathFromNative(native);
    ::close(::open(native.constData(), O_CREAT | O_WRONLY, 0644));
    const QString url = OfficeSourceUrl(source);
    EXPECT_EQ(OfficeSourceUrl(source), url);
    const QString link = PathFromFileUrl(QUrl(url));
    EXPECT_EQ(NativePath(link), link.toUtf8()) << url.toStdString();
    EXPECT_TRUE(link.endsWith(u"R\xfffdsum\xfffd.odt"_qs)) << link.toStdString();
    char target[4096] = {};
    ASSERT_GT(::readlink(NativePath(link).constData(), target, sizeof target - 1), 0);
    EXPECT_EQ(QByteArray(target), native);

    // The window ends without static destructors: it removes the links itself.
    const QString links = SourceLinksFolder();
    ASSERT_TRUE(link.startsWith(links + u'/')) << links.toStdString();
    RemoveSourceLinks();
    EXPECT_FALSE(PathExists(links));
    EXPECT_TRUE(PathExists(source)) << "the source went with its link";
    // A link asked for again is made again.
    EXPECT_TRUE(PathExists(PathFromFileUrl(QUrl(OfficeSourceUrl(source)))));
}

// The office's messages name URLs; the user reads the path of their own file,
// byte for byte, never U+FFFD and never the link the office was given.
TEST(OfficeSourceUrl, AMessageNamesTheUsersOwnFileWhateverItsBytes) {
    QTemporaryDir dir;
    const QByteArray native = QFile::encodeName(dir.path()) + "/Caf\xe9 menu.odt";
    const QString source = PathFromNative(native);
    ::close(::open(native.constData(), O_CREAT | O_WRONLY, 0644));
    const QString output = PathFromNative(QFile::encodeName(dir.path()) + "/Caf\xe9 menu.doc");

    EXPECT_EQ(NativePath(ShownPath(FileUrl(output))), NativePath(output));
    EXPECT_EQ(NativePath(ShownPath(OfficeSourceUrl(source))), native);
    const QString plain = dir.filePath(u"d\xe9j\xe0 #1.odt"_qs);
    EXPECT_EQ(ShownPath(FileUrl(plain)), plain);
    EXPECT_EQ(ShownPath(QStringLiteral("private:stream")), QStringLiteral("private:stream"));
    RemoveSourceLinks();
}

}  // namespace
}  // namespace larkspan
