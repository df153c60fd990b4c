/*
 * Records the paths of the files in the Samples folder beside the program as one '|'-joined
 * setting scrambled with a fixed key, and later unscrambles them into a tree-widget list. Loading
 * skips paths no longer present or already listed, then offers to open the folder; failures of
 * either step reach the caller.
 */
#include "SampleFiles.h"

#include <QStringList>

#include "FileList.h"
#include "FolderScan.h"
#include "Scramble.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/StepTrap.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace larkspan {
namespace {
const QString kScrambleKey = QStringLiteral("tidepost");
const QChar kPathSeparator = u'|';
const QString kOpenFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");
}  // namespace

SampleFiles::SampleFiles(Controls controls, Dialogs& dialogs, QString programFolder)
    : c_(controls), dialogs_(dialogs), programFolder_(std::move(programFolder)) {}

QString SampleFiles::samplesFolder() const {
    // Collapsing "//" makes a program folder with or without a trailing "/" give one path:
    // "/opt/app/" becomes "/opt/app/Samples/".
    return NormalizeBackslashes(programFolder_ + QStringLiteral("/Samples/"));
}

void SampleFiles::RecordSampleFiles() {
    // A missing folder simply holds no samples; other listing failures reach the caller.
    const QStringList names = IsFolder(samplesFolder())
                                  ? ListFolderFiles(samplesFolder(), QStringLiteral("*.*"))
                                  : QStringList{QString()};
    QString record;
    // For a missing folder the one empty entry gives no pass, so an empty record is stored.
    for (qsizetype i = 1; i < names.size(); ++i)
        record += samplesFolder() + names[i] + kPathSeparator;
    if (!record.isEmpty()) record.chop(1);
    WriteSetting(settings::kAppName, settings::kSection, settings::kSnapshot,
                 ScrambleText(record, kScrambleKey));
}

void SampleFiles::LoadSampleFiles(QTreeWidget* list) {
    const QString stored =
        ReadSetting(settings::kAppName, settings::kSection, settings::kSnapshot, false);
    const QString record = UnscrambleText(stored, kScrambleKey);
    // Splitting an empty record would give one empty path, so it gives no pieces instead.
    const QStringList pieces = record.isEmpty() ? QStringList() : record.split(kPathSeparator);
    for (const QString& path : pieces) {
        if (!IsFilePresent(path)) continue;
        if (IsPathInList(list, path)) continue;
        AddListEntry(list, path);
    }
    // The question is asked however many entries were added, none included.
    if (dialogs_.messageBox(kOpenFolderQuestion, MsgBox::kYesNo) == MsgBox::kYes)
        dialogs_.openInDesktop(samplesFolder());
}

void SampleFiles::PushButton9_Click() {
    StepTrap trap(dialogs_, QStringLiteral("Larkwell2021/08/31.Form1.PushButton9_Click"));
    trap.step(100, [&] { LoadSampleFiles(c_.listView1); });
}

}  // namespace larkspan
