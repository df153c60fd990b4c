#pragma once

#include <QString>
#include <optional>

#include "SourceIdentity.h"
#include "platform/Failure.h"

namespace larkspan {

// Every check made on a file before an office is asked to convert it, said in
// the user's words and naming the user's files (never a temporary). Both fronts
// call these from their runs; the office code makes none of them.

// A check's problem with a stable key for reports that scripts read (the
// command's table of error codes lists them); no code and no text when none.
struct CheckProblem {
    const char* code = nullptr;
    QString text;
};

// Refuses an output that is the source itself (the same file, under any name):
// a re-save would replace the user's own document. Throws Failure.
void CheckOutputIsNotSource(const QString& source, const QString& output);

// "SOURCE no longer exists"; "" when it does.
QString SourceProblem(const QString& source);
// Refuses a source that is gone, and one the office would turn into a wrong
// output or wait on: no regular file (a folder, a pipe), an empty file (the
// office opens it as a new, empty document), and a package that says it is no
// Writer text document or template. Throws Failure; a source it cannot tell
// about passes.
void CheckSource(const QString& source);
// What a package's mimetype names, for a message: "a spreadsheet"; empty for a
// Writer text document or template.
QString ForeignPackageKind(const QString& mimeType);

// What stops an output's folder from taking the output: the errno, and the user's
// words ("cannot write into FOLDER: permission denied", "FOLDER is on a read-only
// file system", "no space left on the device holding FOLDER"). Error 0 and no text
// when it sees nothing wrong.
struct FolderProblem {
    int error = 0;
    QString text;
};
// With probeBytes above 0 the folder is tried with a file of that size, which
// tells also what the folder's modes and free-space figures do not.
FolderProblem OutputFolderError(const QString& output, qint64 probeBytes = 0);
// Its text alone.
QString OutputFolderProblem(const QString& output, qint64 probeBytes = 0);
// The same as a Failure, for the window's steps.
void CheckOutputFolder(const QString& output);

// Refuses an output whose folder is gone, or is another folder than the one
// the run saw (`seen`) at its start: one removed and made again meanwhile, as
// the office does for a folder it stores into. "cannot write into FOLDER: no
// such folder"; "cannot write into FOLDER: it was removed during the run".
// Throws Failure.
void CheckOutputFolderUnchanged(const QString& output, const std::optional<FolderIdentity>& seen);

// All of the above, in that order: the first problem's text, or "".
QString ProblemBeforeOffice(const QString& source, const QString& output);
// The same with its code: "output_is_source", "source_missing", "output_folder",
// "no_space", "not_a_file", "empty_source", "not_opendocument", "not_writer".
CheckProblem CodedProblemBeforeOffice(const QString& source, const QString& output);
// CheckSource's problem with its code, without throwing.
CheckProblem SourceCheckProblem(const QString& source);
// "no_space" for a full device, "output_folder" for any other problem of a folder.
const char* FolderProblemCode(int error);

// An office's failure on a file, told better where the file system can: the
// problem seen now, else the office's message with its source locations removed
// and the temporary's name replaced by the output's.
QString ExplainOfficeFailure(const QString& source, const QString& output, const QString& temporary,
                             const QString& officeMessage);
// The same with its code: a problem seen now has its own, the office's message
// `officeCode`.
CheckProblem CodedOfficeFailure(const QString& source, const QString& output,
                                const QString& temporary, const QString& officeMessage,
                                const char* officeCode);
// The office's failure on a file as ExplainOfficeFailure tells it, with its number.
Failure ExplainedOfficeFailure(const Failure& failure, const QString& source, const QString& output,
                               const QString& temporary);

}  // namespace larkspan
