#pragma once

// What the files of platform/Paths share; no other code includes it.

#include <QByteArray>
#include <QString>
#include <optional>

namespace larkspan::paths {

// The native bytes of a path, or nullopt for a text no file name can carry (and
// for ""), which the helpers answer as a missing file.
std::optional<QByteArray> nativeOrNothing(const QString& path);
// The errno's text, as the system says it.
QString systemReason(int error);

}  // namespace larkspan::paths
