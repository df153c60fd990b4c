/*
 * Reads and writes single text settings. Each call opens a fresh QSettings in the native format
 * and user scope and turns any status other than NoError into a registry Failure. Booleans are
 * kept as the text "True" or "False".
 */
#include "SettingsStore.h"

#include <QSettings>

#include "platform/Failure.h"

namespace larkspan {
namespace {

QString describe(QSettings::Status status, const QString& file) {
    switch (status) {
        case QSettings::AccessError:
            return QStringLiteral("The settings file %1 cannot be read or written").arg(file);
        case QSettings::FormatError:
            return QStringLiteral("The settings file %1 is damaged").arg(file);
        default:
            return {};
    }
}

void checkStatus(const QSettings& store) {
    if (store.status() != QSettings::NoError)
        throw Failure(FailureNumber::kRegistryError, describe(store.status(), store.fileName()));
}

}  // namespace

QString ReadSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& defaultValue) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, appName, section);
    // The status is checked before reading, so a damaged file throws rather than reading as the
    // default.
    checkStatus(store);
    const QVariant value = store.value(key);
    if (!value.isValid()) return defaultValue;
    // A hand-edited value with a comma reads back as a list; keep its text whole.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

void WriteSetting(const QString& appName, const QString& section, const QString& key,
                  const QString& value) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, appName, section);
    checkStatus(store);
    store.setValue(key, value);
    // The process may end at once after this write, so it must be on disk now.
    store.sync();
    // Checked again after sync, so a file that could not be written fails here rather than going
    // unnoticed.
    checkStatus(store);
}

bool ToBoolean(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    // Any number counts, after trimming: "0" is false, " 2.5 " and "-1" are true, while "yes"
    // throws.
    if (isNumber) return number != 0.0;
    throw Failure(FailureNumber::kTypeMismatch, QStringLiteral("Type mismatch"));
}

QString FromBoolean(bool value) {
    // These are the words ToBoolean accepts, so a written Boolean reads back as itself.
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace larkspan
