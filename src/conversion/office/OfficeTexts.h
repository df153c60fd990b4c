#pragma once

#include <QString>
#include <QStringList>

#include "ReshapeCounts.h"
#include "platform/Failure.h"

namespace larkspan {

// What the user is told about an office's failure on a file, for both fronts.

// An office's failure on a file, told better where the file system can: the
// problem seen now, else the office's message with its source locations removed
// and the temporary's name replaced by the output's.
QString ExplainOfficeFailure(const QString& source, const QString& output, const QString& temporary,
                             const QString& officeMessage);

// The office's message without the locations in its own source code that its
// builds add ("... at ./sfx2/source/doc/sfxbasemodel.cxx:3207"); there can be
// several, and text can follow them.
// What was reshaped, one sentence a kind: "1 table of 100 columns split into 2
// tables", "1 list that starts again kept its numbers".
QStringList ReshapedTexts(const ReshapeCounts& reshaped);

QString WithoutSourceLocations(const QString& message);

// The office's failure on a file as ExplainOfficeFailure tells it, with its number.
Failure ExplainedOfficeFailure(const Failure& failure, const QString& source, const QString& output,
                               const QString& temporary);

}  // namespace larkspan
