#pragma once

#include <QString>
#include <concepts>

namespace larkspan {

// Named text values of the user's settings. Nothing is cached: every read asks the
// store, every write reaches the disk before it returns. Both throw Failure when
// the store cannot be read or written.

QString FromBoolean(bool value);

// The stored text, "" for a stored empty value, the default when the key is absent.
QString ReadSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& defaultValue);
// A Boolean or whole-number default is read as its text. Only a bool or an int
// reaches these: a string literal once became the bool "True" here, and a pointer,
// a long or a double would have been converted just as quietly.
template <std::same_as<bool> Bool>
QString ReadSetting(const QString& appName, const QString& section, const QString& key,
                    Bool defaultValue) {
    return ReadSetting(appName, section, key, FromBoolean(defaultValue));
}
template <std::same_as<int> Int>
QString ReadSetting(const QString& appName, const QString& section, const QString& key,
                    Int defaultValue) {
    return ReadSetting(appName, section, key, QString::number(defaultValue));
}

void WriteSetting(const QString& appName, const QString& section, const QString& key,
                  const QString& value);

// "True"/"False" (any letter case) and numbers (0 is false); anything else is a
// type mismatch failure.
bool ToBoolean(const QString& text);

}  // namespace larkspan
