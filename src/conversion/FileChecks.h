#pragma once

#include <QString>
#include <optional>

#include "SourceIdentity.h"
#include "platform/Failure.h"

namespace larkspan {

// Every check made on a file before an office is asked to convert it, said in
// the user's words and naming the user's files (never a temporary). Both fronts
// call these from their runs; the office code makes none of them.

// The one shape of a check's problem that is not thrown: a stable key for
// reports that scripts read (the command's table of error codes lists them),
// the user's words, and the errno when the file system said it; no code, no
// text and error 0 when there is none.
struct CheckProblem {
    const char* code = nullptr;
    QString text;
    int error = 0;
};

// Refuses an output that is the source itself (the same file, under any name):
// a re-save would replace the user's own document. Throws Failure.
void CheckOutputIsNotSource(const QString& source, const QString& output);

// Refuses a source that is gone, and one the office would turn into a wrong
// output or wait on: no regular file (a folder, a pipe), an empty file (the
// office opens it as a new, empty document), and a package that says it is no
// Writer text document or template. Throws Failure; a source it cannot tell
// about passes.
void CheckSource(const QString& source);
// What a package's mimetype names, for a message: "a spreadsheet"; empty for a
// Writer text document or template.
QString ForeignPackageKind(const QString& mimeType);

// What stops an output's folder from taking the output: "output_folder" or
// "no_space", the user's words ("cannot write into FOLDER: permission denied",
// "FOLDER is on a read-only file system", "no space left on the device holding
// FOLDER") and the errno. With probeBytes above 0 the folder is tried with a
// file of that size, which tells also what the folder's modes and free-space
// figures do not.
CheckProblem OutputFolderError(const QString& output, qint64 probeBytes = 0);
// The same as a Failure, for the window's steps.
void CheckOutputFolder(const QString& output);

// Refuses an output whose folder is gone, or is another folder than the one
// the run saw (`seen`) at its start: one removed and made again meanwhile, as
// the office does for a folder it stores into. "cannot write into FOLDER: no
// such folder"; "cannot write into FOLDER: it was removed during the run".
// Throws Failure.
void CheckOutputFolderUnchanged(const QString& output, const std::optional<FolderIdentity>& seen);

// All of the above, in that order: the first problem, with its code:
// "output_is_source", "source_missing" ("SOURCE no longer exists"),
// "output_folder", "no_space", "not_a_file", "empty_source", "not_opendocument",
// "not_writer".
CheckProblem CodedProblemBeforeOffice(const QString& source, const QString& output);
// CheckSource's problem with its code, without throwing.
CheckProblem SourceCheckProblem(const QString& source);
// "no_space" for a full device, "output_folder" for any other problem of a folder.
const char* FolderProblemCode(int error);

// An office's failure on a file, told better where the file system can: the
// problem seen now with its own code, else the office's message with its
// source locations removed and the temporary's name replaced by the output's,
// with `officeCode`.
CheckProblem CodedOfficeFailure(const QString& source, const QString& output,
                                const QString& temporary, const QString& officeMessage,
                                const char* officeCode);
// The office's failure on a file as CodedOfficeFailure tells it, with its number.
Failure ExplainedOfficeFailure(const Failure& failure, const QString& source, const QString& output,
                               const QString& temporary);

}  // namespace larkspan
