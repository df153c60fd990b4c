#pragma once

#include <QByteArray>
#include <QString>

namespace larkspan {

// The settings a new private profile starts with, as the office's
// registrymodifications.xcu, for a profile the office has not yet started with.
// officeVersion is left out when empty: the office then does its first-start work.
QByteArray ProfileSettingsFile(const QString& officeVersion);

}  // namespace larkspan
