#pragma once

#include <QString>

namespace larkspan {

// What keeps a file from being converted that the file system can tell before an
// office is asked, said in the user's words and naming the user's files (never a
// temporary). Each answers "" when it sees nothing wrong.

// "SOURCE no longer exists".
QString SourceProblem(const QString& source);
// "cannot write into FOLDER: permission denied", "FOLDER is on a read-only file
// system", "no space left on the device holding FOLDER", for the output's folder.
// With probeBytes above 0 the folder is tried with a file of that size, which
// tells also what the folder's modes and free-space figures do not.
QString OutputFolderProblem(const QString& output, qint64 probeBytes = 0);
QString ProblemBeforeOffice(const QString& source, const QString& output);

// The same checks for the window's steps: throw a Failure with the problem.
void RequireSource(const QString& source);
void RequireWritableOutputFolder(const QString& output);

// An office's failure on a file, told better where the file system can: the
// problem seen now, else the office's message with its source locations removed
// and the temporary's name replaced by the output's.
QString ExplainOfficeFailure(const QString& source, const QString& output, const QString& temporary,
                             const QString& officeMessage);

// The office's message without the locations in its own source code that its
// builds add ("... at ./sfx2/source/doc/sfxbasemodel.cxx:3207"); there can be
// several, and text can follow them.
QString WithoutSourceLocations(const QString& message);

}  // namespace larkspan
