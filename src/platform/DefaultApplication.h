#pragma once

#include <QString>

namespace larkspan {

// The name of the desktop's default application for files of the MIME type, as
// the desktop shows it; empty when there is none.
QString defaultApplicationName(const QString& mimeType);

}  // namespace larkspan
