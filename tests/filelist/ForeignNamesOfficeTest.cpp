// Sources whose names are not UTF-8 (old archives hold Latin-1 names), converted by a
// real office through the window's intake and run and through the command's: every
// file is taken in and converted under its own bytes, and a name that reads like
// another once decoded never stands for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "OfficeTestSupport.h"
#include "app/Form1.h"
#include "filelist/FileList.h"
#include "filelist/FileListView.h"
#include "platform/Paths.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each name with the text its document holds; the last reads like the second once
// its bytes are decoded the lossy way.
const std::vector<std::pair<QByteArray, QString>> kDocuments{
    {"R\xe9sum\xe9", QStringLiteral("Larkspan marker for the Latin-1 name")},
    {"\xff\xfe", QStringLiteral("Larkspan marker for the stray bytes")},
    {"\xef\xbf\xbd\xef\xbf\xbd", QStringLiteral("Larkspan marker for the look-alike")},
};

// Builds the in and out folders in a temporary folder. For each kDocuments entry, the shared
// office writes a Writer document holding that entry's marker under a plain name, and a rename
// then gives the file its raw byte name inside in. The office never has to open a path under the
// foreign name.
class ForeignTree {
public:
    ForeignTree() {
        for (const char* folder : {"in", "out"}) ::mkdir((root() + '/' + folder).constData(), 0755);
        for (const auto& [name, marker] : kDocuments) {
            // Every document is made as made.odt; the rename moves it away, so the next pass
            // writes a new file under the same name.
            const QString made = dir_.filePath(QStringLiteral("made.odt"));
            officetest::makeDocument(officetest::sharedOffice(), made, marker,
                                     QStringLiteral("writer8"));
            EXPECT_EQ(::rename(QFile::encodeName(made).constData(),
                               (root() + "/in/" + name + ".odt").constData()),
                      0);
        }
    }
    QByteArray root() const { return QFile::encodeName(dir_.path()); }
    QString path(const QByteArray& relative) const {
        // Gives the path as the QString form the program takes, built from raw bytes.
        return PathFromNative(root() + '/' + relative);
    }

    // The text of each expected output in folder, read through a plain-named link.
    void expectOutputsIn(const QByteArray& folder) const {
        // Each output is hard-linked to the plain name check.doc, so isWord97File and catdocText
        // read it without handling the foreign name. The old link is removed first because link
        // fails when the target already exists.
        const QByteArray check = root() + "/check.doc";
        for (const auto& [name, marker] : kDocuments) {
            const QByteArray output = root() + '/' + folder + '/' + name + ".doc";
            ::unlink(check.constData());
            // link also fails when the output is missing, and the message then names that output.
            ASSERT_EQ(::link(output.constData(), check.constData()), 0) << output.toStdString();
            EXPECT_TRUE(officetest::isWord97File(QFile::decodeName(check)));
            EXPECT_THAT(officetest::catdocText(QFile::decodeName(check)).toStdString(),
                        HasSubstr(marker.toStdString()));
        }
    }

private:
    QTemporaryDir dir_;
};

// A clock that moves a second on at each reading, so the waits after saving are short.
class SteppingClock : public Clock {
public:
    // Each reading adds one second to a start of 1000.
    double secondsSinceMidnight() override { return now_ += 1.0; }

private:
    double now_ = 1000.0;
};

// The window with the real office, a clock that moves on by itself and an empty
// settings store.
struct RealOfficeWindow {
    test::ScopedSettings settings;
    test::FakeDialogs dialogs;
    SteppingClock clock;
    test::FakeRandom random;
    // The last service, a callback taking an int, does nothing here.
    Form1 form{Form1Services{dialogs, officetest::sharedOffice(), clock, random,
                             QStringLiteral(LARKSPAN_PROGRAM_DIR), [](int) {}}};

    // Form_Load runs in the constructor, so every test starts from a loaded window.
    RealOfficeWindow() { form.Form_Load(); }
};

TEST(ForeignNames, TheWindowTakesInAndConvertsEveryFileUnderItsOwnName) {
    ForeignTree tree;
    QTemporaryDir home;
    // HOME is set to a new temporary folder before the window is made.
    qputenv("HOME", QFile::encodeName(home.path()));
    RealOfficeWindow window;
    Form1& form = window.form;
    test::FakeDialogs& dialogs = window.dialogs;
    form.Text1->setText(tree.path("out/"));
    // The PushButton6 click takes these queued answers: the text "odt" and the in folder.
    dialogs.inputAnswers.push_back(QStringLiteral("odt"));
    dialogs.folderAnswers.push_back(tree.path("in"));
    QTest::mouseClick(form.PushButton6, Qt::LeftButton);
    // Three items, one for each foreign name, with none merged or dropped.
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 3);

    QTest::mouseClick(form.PushButton2, Qt::LeftButton);
    // The only prompt is "Done.", so no error was shown.
    EXPECT_EQ(dialogs.prompts().join(u'|'), QStringLiteral("Done."));
    tree.expectOutputsIn("out");
}

// The command's output, its arguments given to a shell as raw bytes.
QString runConvert(const QByteArray& shellArguments, const QByteArray& input = {}) {
    // The program path goes in as $0, so it is quoted apart from the arguments, which the shell
    // splits into words and may expand. QString::fromLatin1 keeps each byte as one character.
    QProcess process;
    process.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + QString::fromLatin1(shellArguments),
         QStringLiteral(LARKSPAN_CONVERT)});
    // Whatever is written to stdin is followed by closing it, so a command reading standard input,
    // as with --files-from -, sees its end.
    process.write(input);
    process.closeWriteChannel();
    // The wait allows up to 180000 ms, three minutes, for the real office.
    EXPECT_TRUE(process.waitForFinished(180000));
    // On a non-zero exit, the command's standard error is shown with the failure.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The command's exit status when some files fail.
void runConvertExpectingFailure(const QByteArray& shellArguments) {
    QProcess process;
    process.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + QString::fromLatin1(shellArguments),
         QStringLiteral(LARKSPAN_CONVERT)});
    // Standard input is closed with nothing written, so the command cannot wait on it.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(180000));
    EXPECT_NE(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

TEST(ForeignNames, TheCommandConvertsEveryFileOfAFolderAListAndItsArgumentsUnderItsOwnName) {
    ForeignTree tree;
    ::mkdir((tree.root() + "/out2").constData(), 0755);
    ::mkdir((tree.root() + "/out3").constData(), 0755);
    // The input folder is given with its trailing separator.
    const QByteArray in = tree.root() + "/in/";
    EXPECT_THAT(runConvert("--out " + tree.root() + "/out " + in).toStdString(),
                HasSubstr("Converted 3 of 3 files"));
    tree.expectOutputsIn("out");

    QByteArray list;
    // One raw path per line, read by the command from standard input.
    for (const auto& document : kDocuments) list += in + document.first + ".odt\n";
    EXPECT_THAT(runConvert("--out " + tree.root() + "/out2 --files-from -", list).toStdString(),
                HasSubstr("Converted 3 of 3 files"));
    tree.expectOutputsIn("out2");

    // Each argument's bytes through printf's octal escapes.
    QByteArray arguments = "--out " + tree.root() + "/out3";
    // For each document, a command substitution is added in which printf rebuilds the name from
    // octal escapes; for example, the byte 'R' is 82, written as \122.
    for (const auto& document : kDocuments) {
        arguments += " \"$(printf '" + in;
        for (const char c : document.first)
            arguments += QByteArray::number(static_cast<unsigned char>(c), 8).prepend('\\');
        arguments += ".odt')\"";
    }
    EXPECT_THAT(runConvert(arguments).toStdString(), HasSubstr("Converted 3 of 3 files"));
    tree.expectOutputsIn("out3");
}

// A shell word that gives the bytes as they are, through printf's octal escapes.
QByteArray shellBytes(const QByteArray& bytes) {
    // Every byte is escaped, including ASCII ones such as '/', written as \57. The double quotes
    // keep the substitution's result as one word.
    QByteArray word = "\"$(printf '";
    for (const char c : bytes)
        word += QByteArray::number(static_cast<unsigned char>(c), 8).prepend('\\');
    return word + "')\"";
}

const QByteArray kLatin1 = "R\xe9sum\xe9";
const QByteArray kUtf8 = "R\xc3\xa9sum\xc3\xa9";

// A folder whose name is not UTF-8, holding a plain-named source or receiving
// the outputs: the output lands there, and no temporary stays beside it.
class ForeignFolder {
public:
    // Makes the in- and out- folders under the Latin-1 name, with a plain-named source written by
    // the office in the in- folder.
    ForeignFolder() {
        for (const QByteArray& folder : {"in-" + kLatin1, "out-" + kLatin1})
            ::mkdir((root() + '/' + folder).constData(), 0755);
        const QString made = dir_.filePath(QStringLiteral("made.odt"));
        officetest::makeDocument(officetest::sharedOffice(), made, kMarker,
                                 QStringLiteral("writer8"));
        EXPECT_EQ(::rename(QFile::encodeName(made).constData(), source().constData()), 0);
    }
    QByteArray root() const { return QFile::encodeName(dir_.path()); }
    QByteArray source() const { return root() + "/in-" + kLatin1 + "/plain.odt"; }
    QByteArray outFolder() const { return root() + "/out-" + kLatin1; }

    void expectOutputIn(const QByteArray& folder) const {
        const QByteArray check = root() + "/check.doc";
        ::unlink(check.constData());
        // The output is read through a plain-named hard link, as in ForeignTree.
        ASSERT_EQ(::link((folder + "/plain.doc").constData(), check.constData()), 0);
        EXPECT_THAT(officetest::catdocText(QFile::decodeName(check)).toStdString(),
                    HasSubstr(kMarker.toStdString()));
        // Any entry whose name contains ".~" fails the check, and the matching names appear in the
        // message.
        EXPECT_EQ(ListFolder(PathFromNative(folder))
                      .filter(QStringLiteral(".~"))
                      .join(u' ')
                      .toStdString(),
                  "");
    }

private:
    const QString kMarker = QStringLiteral("Larkspan marker for the foreign folder");
    QTemporaryDir dir_;
};

TEST(ForeignNames, TheCommandWritesIntoAnOutputFolderNamedInLatin1) {
    ForeignFolder tree;
    const std::string printed =
        runConvert("--out " + shellBytes(tree.outFolder()) + ' ' + shellBytes(tree.source()))
            .toStdString();
    EXPECT_THAT(printed, HasSubstr("Converted 1 of 1 files"));
    // Read back through a name the office can open: nothing falsely lost.
    EXPECT_THAT(printed, Not(HasSubstr("with losses")));
    tree.expectOutputIn(tree.outFolder());
}

// name becomes the test's suffix. besideTheSource chooses Option2 instead of typing the output
// folder into Text1.
struct WindowFolderCase {
    const char* name;
    bool besideTheSource;
};

class ForeignOutputFolders : public ::testing::TestWithParam<WindowFolderCase> {};

TEST_P(ForeignOutputFolders, TheWindowWritesIntoAFolderNamedInLatin1) {
    ForeignFolder tree;
    RealOfficeWindow window;
    Form1& form = window.form;
    test::FakeDialogs& dialogs = window.dialogs;
    // With besideTheSource, Option2 is clicked and Text1 keeps its loaded text; otherwise the
    // foreign output folder, with its separator, goes into Text1.
    if (GetParam().besideTheSource)
        QTest::mouseClick(form.Option2, Qt::LeftButton);
    else
        form.Text1->setText(PathFromNative(tree.outFolder() + '/'));
    // The source is put straight into the list view, without going through the window's intake.
    AddListEntry(form.ListView1, PathFromNative(tree.source()));

    QTest::mouseClick(form.PushButton2, Qt::LeftButton);

    EXPECT_EQ(dialogs.prompts().join(u'|').toStdString(), "Done.");
    // The output must appear next to the source or in the typed folder, whichever the case chose.
    tree.expectOutputIn(GetParam().besideTheSource ? tree.root() + "/in-" + kLatin1
                                                   : tree.outFolder());
}

INSTANTIATE_TEST_SUITE_P(ForeignNames, ForeignOutputFolders,
                         ::testing::Values(WindowFolderCase{"FolderBox", false},
                                           WindowFolderCase{"BesideTheSource", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// write fills the file at a path; expectedError uses SOURCE in place of the source's path.
struct RefusedSourceCase {
    const char* name;
    std::function<void(const QString& path)> write;
    QString expectedError;
};

class RefusedSources : public ::testing::TestWithParam<RefusedSourceCase> {
protected:
    // The same source under a Latin-1 name and under its UTF-8 twin.
    RefusedSources() {
        // The same write runs on plain.odt and the result is renamed, so the two sources differ
        // only in the bytes of their names. sources_[0] is the Latin-1 name and sources_[1] its
        // UTF-8 twin.
        for (const QByteArray& name : {kLatin1, kUtf8}) {
            const QString path = PathFromNative(root() + '/' + name + ".odt");
            const QString plain = dir_.filePath(QStringLiteral("plain.odt"));
            GetParam().write(plain);
            EXPECT_EQ(::rename(QFile::encodeName(plain).constData(), NativePath(path).constData()),
                      0);
            sources_ << path;
        }
    }
    QByteArray root() const { return QFile::encodeName(dir_.path()); }
    const QStringList& sources() const { return sources_; }

private:
    QTemporaryDir dir_;
    QStringList sources_;
};

TEST_P(RefusedSources, ANameThatIsNotUtf8FailsInTheCommandAsItsUtf8TwinDoes) {
    const QByteArray report = root() + "/report.json";
    runConvertExpectingFailure("--report " + shellBytes(report) + ' ' +
                               shellBytes(NativePath(sources()[0])) + ' ' +
                               shellBytes(NativePath(sources()[1])));
    const QJsonArray files =
        QJsonDocument::fromJson(ReadFileBytes(PathFromNative(report), 1 << 20).value_or(""))
            .object()[QStringLiteral("files")]
            .toArray();
    ASSERT_EQ(files.size(), 2);
    for (const QJsonValue& file : files) {
        const QJsonObject record = file.toObject();
        EXPECT_EQ(record[QStringLiteral("status")].toString().toStdString(), "failed");
        // Each record's own source path is replaced by SOURCE, so both names must give the same
        // error text.
        EXPECT_EQ(
            record[QStringLiteral("error")]
                .toString()
                .replace(record[QStringLiteral("source")].toString(), QStringLiteral("SOURCE"))
                .toStdString(),
            GetParam().expectedError.toStdString());
    }
    // No .doc output may be left in the temporary folder.
    EXPECT_EQ(
        ListFolder(PathFromNative(root())).filter(QStringLiteral(".doc")).join(u' ').toStdString(),
        "");
}

TEST_P(RefusedSources, ANameThatIsNotUtf8FailsInTheWindowAsItsUtf8TwinDoes) {
    RealOfficeWindow window;
    Form1& form = window.form;
    test::FakeDialogs& dialogs = window.dialogs;
    QTest::mouseClick(form.Option2, Qt::LeftButton);
    for (const QString& source : sources()) AddListEntry(form.ListView1, source);

    QTest::mouseClick(form.PushButton2, Qt::LeftButton);

    const auto reports = dialogs.errorReports();
    ASSERT_FALSE(reports.empty());
    // Each source must give the same number of reports, so the total is even.
    ASSERT_EQ(reports.size() % 2, 0u);
    // The first half of the reports is the Latin-1 source's, the second its twin's.
    const size_t half = reports.size() / 2;
    for (size_t i = 0; i < half; ++i) {
        // Report i of the first half, with its source's path replaced by SOURCE, must match report
        // i of the second half.
        EXPECT_EQ(QString(reports[i].prompt)
                      .replace(sources()[0], QStringLiteral("SOURCE"))
                      .toStdString(),
                  QString(reports[half + i].prompt)
                      .replace(sources()[1], QStringLiteral("SOURCE"))
                      .toStdString());
    }
    QString expected = GetParam().expectedError;
    expected.replace(QStringLiteral("SOURCE"), sources()[0]);
    // The first report must carry the expected error with the Latin-1 path in place of SOURCE.
    EXPECT_THAT(reports[0].prompt.toStdString(), HasSubstr(expected.toStdString()));
    EXPECT_EQ(
        ListFolder(PathFromNative(root())).filter(QStringLiteral(".doc")).join(u' ').toStdString(),
        "");
}

INSTANTIATE_TEST_SUITE_P(
    ForeignNames, RefusedSources,
    ::testing::Values(
        RefusedSourceCase{"EmptySource", [](const QString& path) { test::writeFile(path, {}); },
                          QStringLiteral("The document SOURCE is empty.")},
        RefusedSourceCase{
            "SpreadsheetNamedOdt",
            [](const QString& path) {
                // A package whose declared type is a spreadsheet, under an .odt name.
                officetest::writePackage(path, "application/vnd.oasis.opendocument.spreadsheet",
                                         officetest::spreadsheetBody("42"));
            },
            QStringLiteral("The document SOURCE is no Writer text document: it is a spreadsheet "
                           "(application/vnd.oasis.opendocument.spreadsheet).")},
        // Past the checks before the office: the office's own refusal names the source.
        RefusedSourceCase{"PackageTheOfficeCannotRead",
                          [](const QString& path) {
                              // A file that starts with the ZIP local-header signature followed by
                              // 4000 'z' bytes, so it looks like a package but the office cannot
                              // read it.
                              test::writeFile(path,
                                              QByteArray("PK\x03\x04") + QByteArray(4000, 'z'));
                          },
                          QStringLiteral("The office could not load SOURCE. The office reported "
                                         "a general input/output error (error code 0x20d).")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
