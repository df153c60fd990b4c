#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace larkspan {

// The office stops responding on a text document none of whose paragraphs or
// tables lies outside sections that may be hidden (display "none", or shown on
// a condition): storing it, or even reading its text, never returns, whatever
// is done to the loaded copy. The same document with one empty paragraph after
// those sections loads and stores with its hidden text as it stands, so the
// office is given that copy instead; the source file is never written.

// Whether the body of a package's content.xml is such a body: at least one
// section that may be hidden, and no paragraph, heading or table outside one.
bool IsOnlyHiddenSections(const QByteArray& contentXml);
// Such a content.xml with an empty paragraph after the body's last section;
// nullopt for any other, or for one in another encoding than the office's UTF-8.
std::optional<QByteArray> WithParagraphAfterHiddenSections(const QByteArray& contentXml);
// The whole document with that paragraph, kept in memory: a package with such a
// content.xml, or a flat XML document (which is its own content). nullopt when
// the file is neither or its body needs no such paragraph.
std::optional<QByteArray> DocumentWithParagraphAfterHiddenSections(const QString& path);

}  // namespace larkspan
