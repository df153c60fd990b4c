#pragma once

#include <QByteArray>
#include <QString>

namespace larkspan {

// The office stops responding on a text document none of whose paragraphs or
// tables lies outside sections that may be hidden (display "none", or shown on
// a condition): storing it, or even reading its text, never returns, whatever
// is done to the loaded copy. Such a document is refused before the office.

// Whether the body of a package's content.xml is such a body: at least one
// section that may be hidden, and no paragraph, heading or table outside one.
bool IsOnlyHiddenSections(const QByteArray& contentXml);
// The same for a package file; false for a file that is no readable package.
bool HasOnlyHiddenSections(const QString& path);

}  // namespace larkspan
