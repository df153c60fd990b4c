/*
 * Adds to the list view every file that has one extension, taken from a chosen folder and the
 * folders below it, while the window keeps repainting. The handler asks for the extension, then
 * for the folder, and remembers both in the settings so they are offered next time. Each step runs
 * through the StepTrap under its own number. The folder list is filled, each folder's files are
 * listed, and each file that passes the name and addability checks is added with its backslashes
 * normalized.
 */
#include "AddAllInFolder.h"

#include <QStringList>

#include "FileList.h"
#include "FolderScan.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/FolderPicker.h"
#include "platform/Paths.h"
#include "platform/StepTrap.h"
#include "platform/WindowPointer.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace larkspan {
namespace {

const QString kIdentity = QStringLiteral("Larkwell2021/08/31.Form1.PushButton6_Click");
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kFolderPrompt = QStringLiteral("Please select folder:");
const QString kDefaultExtension = QStringLiteral("odt");
// Short enough that the window still feels live.
constexpr qint64 kRepaintSliceMs = 40;

}  // namespace

// Yields only once 40 ms have passed since the last yield. Restarting after the yield measures the
// next slice from when control comes back.
void RepaintPacer::tick() {
    if (!sinceYield_.hasExpired(kRepaintSliceMs)) return;
    YieldToEventLoop();
    sinceYield_.restart();
}

AddAllInFolder::AddAllInFolder(Controls controls, Dialogs& dialogs, WindowPointer& window)
    : c_(controls), dialogs_(dialogs), window_(window) {}

// Steps are numbered from 100 by twos in the order the handler runs them.
void AddAllInFolder::PushButton6_Click() {
    StepTrap trap(dialogs_, kIdentity);
    const QString app = settings::kAppName;
    const QString section = settings::kSection;

    QString extension;
    trap.step(100, [&] {
        extension =
            dialogs_.inputBox(kExtensionPrompt, QString(),
                              ReadSetting(app, section, settings::kExtension, kDefaultExtension));
    });
    // Only a non-empty answer is saved, so an emptied box never overwrites the remembered
    // extension.
    if (trap.test(102, [&] { return !extension.isEmpty(); }))
        trap.step(104, [&] { WriteSetting(app, section, settings::kExtension, extension); });
    if (trap.test(106, [&] { return extension.isEmpty(); })) return;

    QString picked;
    trap.step(108, [&] {
        picked = BrowseForFolder(dialogs_, kFolderPrompt,
                                 ReadSetting(app, section, settings::kLastFolder, QString()));
    });
    if (trap.test(110, [&] { return picked.isEmpty(); })) return;
    trap.step(112, [&] { WriteSetting(app, section, settings::kLastFolder, picked); });

    // The hourglass is set only after both prompts, so neither early return can leave it showing.
    trap.step(114, [&] { window_.setMousePointer(PointerShape::kHourglass); });
    QStringList folders;
    trap.step(116, [&] {
        folders = QStringList{picked + u'/'};
        GetSubDirectories2016(dialogs_, folders, true);
    });
    // The extension "txt" gives "*.txt", and "*" gives "*.*".
    const QString pattern = QStringLiteral("*.") + extension;
    RepaintPacer pacer;
    for (const QString& entry : std::as_const(folders)) {
        QString folder;
        QStringList names{QString()};
        trap.step(118, [&] {
            // chopped(1) strips the trailing slash that the seeded entry carries.
            folder = entry.chopped(1);
            names = ListFolderFiles(folder, pattern);
        });
        // The loop starts at 1, so the list's first entry is never added.
        for (qsizetype i = 1; i < names.size(); ++i) {
            pacer.tick();
            if (!trap.test(120, [&] { return !FolderNameIsSkipped(names[i]); })) continue;
            const QString path = folder + u'/' + names[i];
            if (trap.test(122, [&] { return FolderFileIsAddable(path); }))
                trap.step(124, [&] { AddListEntry(c_.listView1, NormalizeBackslashes(path)); });
        }
    }
    trap.step(126, [&] { window_.setMousePointer(PointerShape::kDefault); });
}

}  // namespace larkspan
