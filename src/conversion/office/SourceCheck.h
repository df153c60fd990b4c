#pragma once

#include <QString>

namespace larkspan {

// Refuses, before the office is asked, a source the office would turn into a
// wrong output: an empty file (the office opens it as a new, empty document)
// and a package that says it is no Writer text document or template. Throws
// Failure; a source it cannot tell about passes.
void CheckSourceForOffice(const QString& source);

// What a package's mimetype names, for a message: "a spreadsheet"; empty for a
// Writer text document or template.
QString ForeignPackageKind(const QString& mimeType);

}  // namespace larkspan
