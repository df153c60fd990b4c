#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace larkspan::officetest {

// Writes a zip package of uncompressed entries, in the order given: enough for
// an OpenDocument file whose every part a test writes itself (its first entry
// should be "mimetype").
bool writeZipPackage(const QString& path,
                     const std::vector<std::pair<QString, QByteArray>>& entries);

}  // namespace larkspan::officetest
