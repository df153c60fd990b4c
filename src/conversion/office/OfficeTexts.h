#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>

#include "conversion/content/ReshapeCounts.h"
#include "platform/Failure.h"

namespace larkspan {

// What the user is told about an office's failure on a file, for both fronts.

// What was reshaped, one sentence a kind: "1 table of 100 columns split into 2
// tables", "1 list that starts again kept its numbers".
QStringList ReshapedTexts(const ReshapeCounts& reshaped);

// The office's message without the locations in its own source code that its
// builds add ("... at ./sfx2/source/doc/sfxbasemodel.cxx:3207"); there can be
// several, and text can follow them.
QString WithoutSourceLocations(const QString& message);

// The office's own sentences, worded once for both fronts.

// An office ended by its owner, and one that ended by itself.
QString NotAnsweredText(std::chrono::milliseconds limit);
// `document` is the name of the file it was working on; empty when unknown.
QString QuietText(const QString& document, std::chrono::milliseconds limit);
QString MemoryLimitText(qint64 bytes);
// `how` is the process's own account of its end, if any.
QString EndedUnexpectedlyText(const QString& how);
// `seen` is what the work on the office saw as it went.
QString EndedWhileWorkingText(const QString& seen);
QString ObjectOfEndedOfficeText();
QString UnknownErrorText();

// The office program and its start.
QString ProgramNotFoundText();
QString NamedProgramMissingText(const QString& program);
QString ProgramNotStartedText(const QString& program, const QString& why);
QString ProgramCrashedText(const QString& program);
QString ProgramExitCodeText(const QString& program, int code);
QString ProfileFolderNotMadeText(const QString& folder);
QString UnoNotStartedText(const QString& why);
QString NotReachedText(const QString& pipe);
// The window's final message when no office could be started for its run.
QString RunStoppedText(const QString& why, int failed, int total);
QString NoReasonGivenText();
// The command's failure of the files left when no office could be started.
QString NoOfficeStartedText(const QString& why);
// The service's answer when it can take no more requests for now.
QString OfficesBusyText();

// What the office refused or could not do.
QString NoServiceText(const QString& service);
QString NoStructureTypeText(const QString& type);
QString NoControllerText();
QString NoFrameText();
QString NotCarriedOutText(const QString& command);
QString NotLoadedText(const QString& document);
QString PasswordProtectedText(const QString& document);
// `meaning` says what the code stands for ("a wrong file format").
QString ReportedErrorText(const QString& meaning, quint32 code);
QString RefusedQuestionText(const QString& asked);
QString TypeMismatchText(const QString& type, const QString& property);
// A document whose body is only hidden sections, too large to be given the
// paragraph the office needs; `limit` is in bytes.
QString HiddenBodyTooLargeText(const QString& document, qint64 limit);
// A package with two entries of one name.
QString DuplicateEntryText(const QString& document);
// A source name the office cannot be given, not even through a link.
QString BadFileNameText(const QString& path);

// A full device, however it showed (the system's "no space left", the office's
// failed store, an office that stopped while its output could not grow): the
// folder, and the mount point of its file system when that is another folder.
QString NoSpaceLeftText(const QString& folder);

// What the office wrote.
QString DidNotWriteText(const QString& output);
QString DidNotWriteDuringRunText(const QString& output);
QString NotWrittenAsText(const QString& output, const QString& format);

// The window's office objects, in the classic automation runtime's words.
QString ObjectNotSetText();
QString NotSupportedText();
QString CannotCreateObjectText(const QString& progId);
QString NoWordApplicationText(const QString& documentType);

}  // namespace larkspan
