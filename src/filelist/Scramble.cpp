/*
 * Shifts each character of a text by the next code of a repeating key, forward to scramble and
 * back to unscramble. walk checks the length and the key, then reads the text in UTF-16 units,
 * joins valid surrogate pairs into one code point and hands each code point to shift, which wraps
 * it inside its class so the result stays a valid string.
 */
#include "Scramble.h"

#include "platform/EventLoop.h"
#include "platform/Failure.h"

namespace larkspan {
namespace {

// The routines count characters in 16-bit signed integers.
constexpr qsizetype kMaxCharacters = 32766;

constexpr char32_t kFirstWide = 256;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateCount = 0x800;
constexpr char32_t kPlaneSize = 0x10000;
// Characters 256..0xFFFF outside the surrogates, and the supplementary planes.
constexpr qint64 kWideBmpCount = kPlaneSize - kFirstWide - kSurrogateCount;
constexpr qint64 kSupplementaryCount = 0x110000 - kPlaneSize;

// C++ keeps the dividend's sign in %, so a negative rest is moved up: wrap(-3, 10) gives 7.
qint64 wrap(qint64 value, qint64 modulus) {
    const qint64 rest = value % modulus;
    return rest < 0 ? rest + modulus : rest;
}

// direction is +1 to scramble, -1 to unscramble.
char32_t shift(char32_t c, qint64 k, int direction) {
    if (c < kFirstWide) {
        qint64 v = qint64(c) + direction * k;
        // Wrap-around skips 0: scrambling 200 by key 100 gives 300 - 255 = 45, and unscrambling
        // gives 45 - 100 + 255 = 200.
        if (direction > 0 && v > 255) v -= 255;
        if (direction < 0 && v < 1) v += 255;
        return char32_t(v);
    }
    if (c < kPlaneSize) {
        // The surrogate gap is closed so the ordinals run from 0 to 63231 without a hole; e.g.
        // 0xFFFF moved by 1 wraps to ordinal 0, which is 0x100.
        const qint64 ordinal =
            c < kSurrogateFirst ? c - kFirstWide : c - kFirstWide - kSurrogateCount;
        const qint64 moved = wrap(ordinal + direction * k, kWideBmpCount);
        return char32_t(moved < kSurrogateFirst - kFirstWide
                            ? moved + kFirstWide
                            : moved + kFirstWide + kSurrogateCount);
    }
    return char32_t(wrap(qint64(c - kPlaneSize) + direction * k, kSupplementaryCount) + kPlaneSize);
}

qsizetype characterCount(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

QString walk(const QString& text, const QString& key, int direction) {
    if (characterCount(text) > kMaxCharacters)
        throw Failure(FailureNumber::kOverflow, QStringLiteral("Overflow"));
    // The shift inside 1..255 holds only for key codes in that range.
    for (const QChar k : key)
        if (k.unicode() < 1 || k.unicode() > 255)
            throw Failure(FailureNumber::kInvalidArgument,
                          QStringLiteral("Invalid procedure call or argument"));
    // An empty key with an empty text passes and gives an empty result, since the loop never reads
    // the key.
    if (key.isEmpty() && !text.isEmpty())
        throw Failure(FailureNumber::kInvalidArgument,
                      QStringLiteral("Invalid procedure call or argument"));
    QString result;
    result.reserve(text.size());
    qsizetype p = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        YieldToEventLoop();
        const qint64 k = key.at(p).unicode();
        // A surrogate pair takes one key code, as it counts as one character.
        if (++p >= key.size()) p = 0;
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(unit, text[i + 1]);
            ++i;
            const char32_t v = shift(c, k, direction);
            result.append(QChar(QChar::highSurrogate(v)));
            result.append(QChar(QChar::lowSurrogate(v)));
        } else if (unit.isSurrogate()) {
            result.append(unit);
        } else {
            result.append(QChar(char16_t(shift(unit.unicode(), k, direction))));
        }
    }
    return result;
}

}  // namespace

QString ScrambleText(const QString& text, const QString& key) {
    return walk(text, key, +1);
}

QString UnscrambleText(const QString& text, const QString& key) {
    return walk(text, key, -1);
}

}  // namespace larkspan
