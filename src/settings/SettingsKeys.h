#pragma once

#include <QString>

namespace larkspan::settings {

// Where every value lives: application name and section.
inline const QString kAppName = QStringLiteral("Halvorik");
inline const QString kSection = QStringLiteral("Larkspan");

// The output folder box as typed; written on every change of the box.
inline const QString kText1 = QStringLiteral("Text1");
// "True"/"False": results go into the folder of Text1.
inline const QString kOption1 = QStringLiteral("Option1");
// "True"/"False": results go beside each source.
inline const QString kOption2 = QStringLiteral("Option2");
// The folder last chosen with the output folder's browse button.
inline const QString kLastFolderDot = QStringLiteral("LastFolderDot");
// The folder last chosen for adding all files of a folder.
inline const QString kLastFolder = QStringLiteral("LastFolder");
// The extension last typed for adding all files of a folder, as typed.
inline const QString kExtension = QStringLiteral("Extension");
// The scrambled record of the shipped sample files.
inline const QString kSnapshot = QStringLiteral("Snapshot");

}  // namespace larkspan::settings
