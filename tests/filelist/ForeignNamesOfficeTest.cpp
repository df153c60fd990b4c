// Sources whose names are not UTF-8 (old archives hold Latin-1 names), converted by a
// real office through the window's intake and run and through the command's: every
// file is taken in and converted under its own bytes, and a name that reads like
// another once decoded never stands for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "OfficeTestSupport.h"
#include "app/Form1.h"
#include "filelist/FileListView.h"
#include "platform/Paths.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

using ::testing::HasSubstr;

// Each name with the text its document holds; the last reads like the second once
// its bytes are decoded the lossy way.
const std::vector<std::pair<QByteArray, QString>> kDocuments{
    {"R\xe9sum\xe9", QStringLiteral("Larkspan marker for the Latin-1 name")},
    {"\xff\xfe", QStringLiteral("Larkspan marker for the stray bytes")},
    {"\xef\xbf\xbd\xef\xbf\xbd", QStringLiteral("Larkspan marker for the look-alike")},
};

class ForeignTree {
public:
    ForeignTree() {
        for (const char* folder : {"in", "out"}) ::mkdir((root() + '/' + folder).constData(), 0755);
        for (const auto& [name, marker] : kDocuments) {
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
        return PathFromNative(root() + '/' + relative);
    }

    // The text of each expected output in folder, read through a plain-named link.
    void expectOutputsIn(const QByteArray& folder) const {
        const QByteArray check = root() + "/check.doc";
        for (const auto& [name, marker] : kDocuments) {
            const QByteArray output = root() + '/' + folder + '/' + name + ".doc";
            ::unlink(check.constData());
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
    double secondsSinceMidnight() override { return now_ += 1.0; }

private:
    double now_ = 1000.0;
};

TEST(ForeignNames, TheWindowTakesInAndConvertsEveryFileUnderItsOwnName) {
    ForeignTree tree;
    test::ScopedSettings settings;
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    test::FakeDialogs dialogs;
    SteppingClock clock;
    test::FakeRandom random;
    Form1 form(Form1Services{dialogs, officetest::sharedOffice(), clock, random,
                             QStringLiteral(LARKSPAN_PROGRAM_DIR), [](int) {}});
    form.Form_Load();
    form.Text1->setText(tree.path("out/"));
    dialogs.inputAnswers.push_back(QStringLiteral("odt"));
    dialogs.folderAnswers.push_back(tree.path("in"));
    QTest::mouseClick(form.PushButton6, Qt::LeftButton);
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 3);

    QTest::mouseClick(form.PushButton2, Qt::LeftButton);
    EXPECT_EQ(dialogs.prompts().join(u'|'), QStringLiteral("Done."));
    tree.expectOutputsIn("out");
}

// The command's output, its arguments given to a shell as raw bytes.
QString runConvert(const QByteArray& shellArguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + QString::fromLatin1(shellArguments),
         QStringLiteral(LARKSPAN_CONVERT)});
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(180000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ForeignNames, TheCommandConvertsEveryFileOfAFolderAListAndItsArgumentsUnderItsOwnName) {
    ForeignTree tree;
    ::mkdir((tree.root() + "/out2").constData(), 0755);
    ::mkdir((tree.root() + "/out3").constData(), 0755);
    const QByteArray in = tree.root() + "/in/";
    EXPECT_THAT(runConvert("--out " + tree.root() + "/out " + in).toStdString(),
                HasSubstr("Converted 3 of 3 files"));
    tree.expectOutputsIn("out");

    QByteArray list;
    for (const auto& document : kDocuments) list += in + document.first + ".odt\n";
    EXPECT_THAT(runConvert("--out " + tree.root() + "/out2 --files-from -", list).toStdString(),
                HasSubstr("Converted 3 of 3 files"));
    tree.expectOutputsIn("out2");

    // Each argument's bytes through printf's octal escapes.
    QByteArray arguments = "--out " + tree.root() + "/out3";
    for (const auto& document : kDocuments) {
        arguments += " \"$(printf '" + in;
        for (const char c : document.first)
            arguments += QByteArray::number(static_cast<unsigned char>(c), 8).prepend('\\');
        arguments += ".odt')\"";
    }
    EXPECT_THAT(runConvert(arguments).toStdString(), HasSubstr("Converted 3 of 3 files"));
    tree.expectOutputsIn("out3");
}

}  // namespace
}  // namespace larkspan
