#pragma once

#include <QString>
#include <QStringList>

namespace larkspan {

// Words as a reader matches them: compatibility-normalised and case-folded,
// split at every character that is no letter, digit or combining mark;
// invisible characters (soft hyphens, zero-width joiners) split nothing.
QStringList WordsOf(const QString& text);

}  // namespace larkspan
