#include "Words.h"

#include <utility>

namespace larkspan {
namespace {

// Invisible characters that a format keeps or drops at will (soft hyphens,
// zero-width spaces and joiners, the office's anchor marks) split no word and
// make none.
bool isInvisible(char32_t c) {
    return QChar::category(c) == QChar::Other_Format || c == 0xFFFC || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool isWordCharacter(char32_t c) {
    if (QChar::isLetterOrNumber(c)) return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

}  // namespace

QStringList WordsOf(const QString& text) {
    const QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        char32_t c = folded[i].unicode();
        if (folded[i].isHighSurrogate() && i + 1 < folded.size() &&
            folded[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(folded[i], folded[i + 1]);
            ++i;
        }
        if (isInvisible(c)) continue;
        if (isWordCharacter(c)) {
            word += QString::fromUcs4(&c, 1);
            continue;
        }
        if (!word.isEmpty()) words << std::exchange(word, QString());
    }
    if (!word.isEmpty()) words << word;
    return words;
}

}  // namespace larkspan
