#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace larkspan {

// How a source's output is named and placed. The window's run and the command
// line tool build their outputs with these same functions.

// The source's folder and file name without its last extension, followed by ".".
// A dot in a folder name or leading a file name does not start an extension.
QString OutputStem(const QString& source);
// The stem moved into a folder: the folder, "/" and the stem's file name, with
// doubled separators collapsed.
QString StemInFolder(const QString& folder, const QString& stem);
// The finished output path: the stem with the extension ("doc" for the window's
// Word 97 files) and no doubled separators.
QString OutputFromStem(const QString& stem, const QString& extension = QStringLiteral("doc"));

// The whole rule at once: into outputFolder when intoFolder is set, otherwise
// beside the source.
QString OutputPathFor(const QString& source, bool intoFolder, const QString& outputFolder,
                      const QString& extension = QStringLiteral("doc"));

// The input filter LibreOffice must use for a Writer source, or "" to let it
// detect the type itself.
QString WriterInputFilter(const QString& source);

// The output's name with " (N)" before its extension: "name (2).doc".
QString NumberedOutput(const QString& output, int number);

// Keeps two different sources of one batch from writing the same output: a later
// source gets "name (2).doc", "name (3).doc" and so on (with the output's own
// extension). The same source asking again gets the output it was given before.
// File names are claimed without regard to case, always: on a file system that
// ignores it (a USB stick, an SMB share) "Report.doc" and "report.doc" are one
// file, and the names must not depend on where the outputs go.
class OutputClaims {
public:
    QString claim(const QString& source, const QString& output);
    // A path no source may be given, such as another source of the batch.
    void reserve(const QString& path) { taken_.insert(claimKey(path)); }

private:
    static QString claimKey(const QString& path);

    QSet<QString> taken_;
    // By source and wanted output: the output given.
    QHash<QString, QString> given_;
};

}  // namespace larkspan
