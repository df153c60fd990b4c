#pragma once

#include <QString>

namespace larkspan {

class Dialogs;
class Clock;
class RandomSource;

inline const QString kProductName = QStringLiteral("Larkspan");
inline const QString kFormLoadIdentity = QStringLiteral("Larkwell2021/08/31.Form1.Form_Load");

// The product name cut before its last word, and again while longer than 40
// characters. A name without a space stays whole.
QString ApplicationTitleFor(const QString& productName);
void SetApplicationTitle();

// On one start in a hundred, opens the maker's home page.
void OpenMakerSiteByChance(RandomSource& random, Clock& clock, Dialogs& dialogs);

}  // namespace larkspan
