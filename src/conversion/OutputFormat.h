#pragma once

#include <QString>
#include <QStringList>

#include "conversion/content/ReshapeCounts.h"

namespace larkspan {

struct ContentSummary;

// The widest table either Word format holds: the export glues later cells into
// the last one.
inline constexpr int kWordTableColumns = 63;

// A format an output can be written in: the office's export filter, the output's
// extension, and the check a finished file must pass before it is put in place.
struct OutputFormat {
    // The name the command line takes: "doc", "docx", "rtf", "odt", "pdf".
    QString name;
    // LibreOffice's export filter.
    QString filter;
    // Without the dot.
    QString extension;
    // Said when a file fails the check: "... but not as a Word 97 document".
    QString description;
    // Whether the file at the path is a whole file of this format.
    bool (*check)(const QString& path) = nullptr;
    // The office's filter that reads such a file back into Writer; empty when
    // Writer cannot (pdf).
    QString importFilter;
    // What of the loaded copy is reshaped before it is stored, so that the
    // format holds it.
    Reshaping reshaping;
    // Larkspan's own reading of such a file, without the office; none when
    // only the office reads it.
    ContentSummary (*ownReading)(const QString& path) = nullptr;
};

// Word 97, the window's only format and the command's default.
const OutputFormat& Word97Format();
// The format of a name, or nullptr when there is none by that name.
const OutputFormat* FindOutputFormat(const QString& name);
// The format whose export filter this is, or nullptr.
const OutputFormat* FindOutputFormatByFilter(const QString& filter);
// Every name FindOutputFormat knows, in the order of the help text.
QStringList OutputFormatNames();

// The checks, one for each format.
bool IsWord97Document(const QString& path);
bool IsWordXmlDocument(const QString& path);
bool IsRtfDocument(const QString& path);
bool IsOpenDocumentText(const QString& path);
bool IsPdfDocument(const QString& path);

}  // namespace larkspan
