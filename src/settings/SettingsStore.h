#pragma once

#include <QString>

namespace larkspan {

// Named text values of the user's settings. Nothing is cached: every read asks the
// store, every write reaches the disk before it returns. Both throw Failure when
// the store cannot be read or written.

// The stored text, "" for a stored empty value, the default when the key is absent.
QString ReadSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& defaultValue);
QString ReadSetting(const QString& appName, const QString& section, const QString& key,
                    bool defaultValue);
QString ReadSetting(const QString& appName, const QString& section, const QString& key,
                    int defaultValue);

void WriteSetting(const QString& appName, const QString& section, const QString& key,
                  const QString& value);

// "True"/"False" (any letter case) and numbers (0 is false); anything else is a
// type mismatch failure.
bool ToBoolean(const QString& text);
QString FromBoolean(bool value);

}  // namespace larkspan
