/*
 * Checks ZipPackage and PackageMimeType against packages written with libzip, some of them damaged
 * byte by byte on disk before they are opened. Each parameter case gives the entries in order, an
 * optional damage, and what the package must report: whether it is valid, the bytes of
 * "content.xml" and the MIME type. The cases show that the type is reported only when "mimetype"
 * is the first entry, is stored rather than deflated, and still matches its CRC. A damaged type
 * entry leaves the package valid, while a cut or misdirected central directory does not. Separate
 * tests cover the read-size limit and a FIFO.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "conversion/ZipPackage.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// stored selects ZIP_CM_STORE, otherwise the entry is deflated.
struct ZipEntry {
    QByteArray name;
    QByteArray bytes;
    bool stored = true;
};

// Writes a package with libzip itself, entries in the order given.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* zip = zip_open(NativePath(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        // A free flag of 0 leaves the buffer owned by the caller, and libzip reads it only at
        // zip_close, so entries must outlive that call, which the const reference guarantees.
        zip_source_t* source = zip_source_buffer(zip, entry.bytes.constData(),
                                                 static_cast<zip_uint64_t>(entry.bytes.size()), 0);
        const zip_int64_t index = zip_file_add(zip, entry.name.constData(), source, 0);
        ASSERT_GE(index, 0);
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // On a failed ASSERT the helper only returns, and gtest marks the test failed.
    ASSERT_EQ(zip_close(zip), 0);
}

QByteArray fileBytes(const QString& path) {
    // Any failed read becomes empty bytes, so a damage function then works on nothing.
    return ReadFileBytes(path, 1 << 20).value_or(QByteArray());
}

void overwrite(const QString& path, const QByteArray& bytes) {
    // ReplaceFile is expected to return an empty message on success.
    ASSERT_EQ(ReplaceFile(path, bytes), QString());
}

const QByteArray kText = "application/vnd.oasis.opendocument.text";
// Fifty copies of a 26-byte element give 1300 bytes, well under the 1 MiB read in fileBytes.
const QByteArray kContent = QByteArray("<office:document-content/>").repeated(50);

std::vector<ZipEntry> textPackage() {
    // The accepted shape: a stored "mimetype" first, then deflated content.
    return {{"mimetype", kText}, {"content.xml", kContent, false}};
}

struct PackageCase {
    const char* name;
    std::vector<ZipEntry> entries;
    // Damage done to the written bytes; none when empty.
    std::function<void(QByteArray&)> damage;
    bool valid;
    std::optional<QByteArray> content;
    QString mimeType;
};

class ZipPackages : public ::testing::TestWithParam<PackageCase> {};

TEST_P(ZipPackages, ReadOnlyWhatIsWholeAndWhereTheTypeBelongs) {
    const PackageCase& c = GetParam();
    QTemporaryDir dir;
    // A name in Latin-1 bytes: the package must be read under its own name.
    const QString path = PathFromNative(QFile::encodeName(dir.path()) + "/R\xe9sum\xe9.odt");
    writeZip(path, c.entries);
    if (c.damage) {
        QByteArray bytes = fileBytes(path);
        c.damage(bytes);
        overwrite(path, bytes);
    }
    const ZipPackage package(path);
    EXPECT_EQ(package.isValid(), c.valid);
    // read yields nullopt both for an invalid package and for a name that is absent.
    EXPECT_EQ(package.read("content.xml"), c.content);
    EXPECT_EQ(PackageMimeType(path), c.mimeType);
}

// Because "mimetype" is stored, its text appears verbatim in the file, and changing one byte there
// breaks only that entry's CRC.
void flipContentByte(QByteArray& bytes) {
    const qsizetype at = bytes.indexOf(kText);
    bytes[at + 5] = 'X';
}

// NamesMatchWhole shows that "content.xml.bak" is not taken for "content.xml", and the CutShort
// and NotAZip cases expect no content and no type.
INSTANTIATE_TEST_SUITE_P(
    Zip, ZipPackages,
    ::testing::Values(PackageCase{"TextPackage", textPackage(), {}, true, kContent, kText},
                      PackageCase{"StoredContent",
                                  {{"mimetype", kText}, {"content.xml", kContent}},
                                  {},
                                  true,
                                  kContent,
                                  kText},
                      PackageCase{"MimeTypeNotFirst",
                                  {{"content.xml", kContent, false}, {"mimetype", kText}},
                                  {},
                                  true,
                                  kContent,
                                  ""},
                      PackageCase{"MimeTypePacked",
                                  {{"mimetype", kText.repeated(4), false},
                                   {"content.xml", kContent, false}},
                                  {},
                                  true,
                                  kContent,
                                  ""},
                      PackageCase{"NamesMatchWhole",
                                  {{"mimetype", kText}, {"content.xml.bak", kContent}},
                                  {},
                                  true,
                                  std::nullopt,
                                  kText},
                      PackageCase{"MimeTypeBytesNoLongerMatchTheirCrc", textPackage(),
                                  flipContentByte, true, kContent, ""},
                      PackageCase{"CutShort", textPackage(),
                                  [](QByteArray& bytes) { bytes.chop(bytes.size() / 3); }, false,
                                  std::nullopt, ""},
                      PackageCase{"DirectoryPointsOutsideTheFile", textPackage(),
                                  [](QByteArray& bytes) {
                                      // The end record's offset of the central directory.
                                      bytes[bytes.size() - 6] = '\x7f';
                                  },
                                  false, std::nullopt, ""},
                      PackageCase{"NotAZip",
                                  {},
                                  [](QByteArray& bytes) { bytes = "just text"; },
                                  false,
                                  std::nullopt,
                                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZipPackage, AnEntryOverTheLimitIsNotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.odt");
    writeZip(path, textPackage());
    const ZipPackage package(path);
    // A limit equal to the entry's 1300 bytes reads it, and one byte less refuses it entirely.
    EXPECT_EQ(package.read("content.xml", kContent.size()), kContent);
    EXPECT_EQ(package.read("content.xml", kContent.size() - 1), std::nullopt);
}

TEST(ZipPackage, APipeIsNoPackageAndIsNotWaitedOn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe.odt");
    // Opening a FIFO for reading blocks until a writer appears, so this test finishes only if the
    // package never waits on it.
    ASSERT_EQ(::mkfifo(NativePath(path).constData(), 0600), 0);
    EXPECT_FALSE(ZipPackage(path).isValid());
    EXPECT_EQ(PackageMimeType(path), QString());
}

}  // namespace
}  // namespace larkspan
