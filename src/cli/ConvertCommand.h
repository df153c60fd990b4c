#pragma once

#include <QStringList>
#include <cstdio>

namespace larkspan::cli {

// larkspan-convert: the arguments after the program name in, the exit status
// out. Progress and the summary go to `out`, usage errors and warnings to `err`.
// Needs a QCoreApplication; run it on the main thread.
int RunConvertCommand(const QStringList& arguments, std::FILE* out, std::FILE* err);

// Exit statuses besides 128 + the signal number of a stop.
inline constexpr int kExitConverted = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitBadUsage = 2;

}  // namespace larkspan::cli
