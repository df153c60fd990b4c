// The settings file as the window reads it at start, whatever a hand made of it.
#include <QSettings>

#include "FuzzInput.h"
#include "platform/Failure.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace larkspan;
    // A folder per input: Qt keeps a parsed settings file for as long as its
    // size and time look unchanged.
    static int count = 0;
    const QString folder = fuzz::scratch().filePath(QString::number(++count));
    QDir().mkpath(folder + QStringLiteral("/Halvorik"));
    fuzz::writeFile(folder + QStringLiteral("/Halvorik/Larkspan.conf"), data, size);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    for (const QString& key :
         {settings::kText1, settings::kOption1, settings::kOption2, settings::kLastFolderDot,
          settings::kLastFolder, settings::kExtension, settings::kSnapshot}) {
        try {
            const QString value =
                ReadSetting(settings::kAppName, settings::kSection, key, QString());
            if (key == settings::kOption1 || key == settings::kOption2) (void)ToBoolean(value);
        } catch (const Failure&) {
            // A damaged file or value is reported to the user, not a fault.
        }
    }
    QDir(folder).removeRecursively();
    return 0;
}
