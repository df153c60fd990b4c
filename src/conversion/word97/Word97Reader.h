#pragma once

#include <QByteArray>
#include <QString>

#include "conversion/content/ContentSummary.h"

namespace larkspan {

// Larkspan's own reading of a Word 97 file, from the Word 97 binary format,
// in the shape the office's collector gives of a loaded document: the words
// of every story with where they stand (body, tables, headers and footers,
// foot- and endnotes, comments, text boxes), its fields with what they show,
// its list numbers, its tables' shapes and the counts. Headings are not
// named in its places, headers and footers are placed by section rather than
// page style, and it counts no pages.
//
// Every offset and count the file gives is checked against the stream it
// points into and held to Word97Limits. A file that cannot be read throws
// Failure "the Word file could not be read: …"; nothing it holds crashes.
ContentSummary ReadWord97(const QString& path);
// The same, of a file's bytes.
ContentSummary ReadWord97Bytes(const QByteArray& file);

}  // namespace larkspan
