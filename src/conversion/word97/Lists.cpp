/*
 * Computes the labels Word 97 paragraphs show, from the table stream's lists and list formats. The
 * constructor reads each list's levels (start, style, number text), then each format's overridden
 * starts. next is called once per numbered paragraph in reading order and keeps running counts per
 * list and level, so labels depend on call order; formats naming one list id share its counts.
 */
#include "Lists.h"

#include <algorithm>

#include "Word97Bytes.h"
#include "conversion/office/OfficeLimits.h"

namespace larkspan::word97 {
namespace {

// A list entry is 28 bytes with its id first and a flags byte at 26; a simple list has one level,
// any other kLevels.
constexpr qint64 kListEntry = 28;
constexpr qint64 kListFlags = 26;
constexpr quint8 kSimpleList = 0x01;
constexpr qint64 kLevelHead = 28;
// A format entry is 16 bytes (list id at 0, override count at 12); each override is 8 bytes: a
// start, then flags whose low 4 bits name the level, 0x10 using the start, 0x20 followed by a full
// level.
constexpr qint64 kFormatEntry = 16;
constexpr qint64 kFormatLevelEntry = 8;
constexpr quint32 kFormatLevelNumber = 0x0F;
constexpr quint32 kFormatLevelStarts = 0x10;
constexpr quint32 kFormatLevelFormatted = 0x20;

// How a level writes its number.
enum NumberStyle : quint8 {
    kDecimal = 0,
    kUpperRoman = 1,
    kLowerRoman = 2,
    kUpperLetter = 3,
    kLowerLetter = 4,
    kBullet = 23,
    kNoNumber = 255,
};

// Greedy subtraction: 1994 takes m, cm, xc, iv, giving "mcmxciv".
QString roman(qint32 number) {
    static const std::pair<int, const char*> kDigits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    // Past a few thousand Word writes numbers, not letters.
    if (number <= 0 || number >= 4000) return QString::number(number);
    for (const auto& [value, digits] : kDigits)
        for (; number >= value; number -= value) text += QLatin1String(digits);
    return text;
}

// Example: 28 gives index 27 % 26 = 1 and 27 / 26 + 1 = 2 copies, so "bb"; copies are capped at
// 64.
QString letters(qint32 number) {
    if (number <= 0) return QString::number(number);
    // "a" to "z", then "aa", "bb", …: Word repeats the letter.
    const int letter = (number - 1) % 26;
    return QString(std::min<qint32>((number - 1) / 26 + 1, 64), QChar(u'a' + letter));
}

}  // namespace

ListNumbers::ListNumbers(const QByteArray& table, std::pair<qint64, qint64> lists,
                         std::pair<qint64, qint64> formats)
    : table_(table) {
    const Bytes bytes(table_, "table");
    if (lists.second >= 2) {
        // Read as signed 16 bits; a negative count, or more entries than the part's length holds,
        // throws.
        const qint64 count = static_cast<qint16>(bytes.u16(lists.first));
        if (count < 0 || 2 + count * kListEntry > lists.second)
            throw Damaged(QStringLiteral("its lists have a wrong length"));
        // Level records run on from the end of the lists' part, each list's levels in turn, so one
        // misread level shifts all later ones.
        qint64 levelsAt = lists.first + lists.second;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 at = lists.first + 2 + i * kListEntry;
            List list;
            list.id = static_cast<qint32>(bytes.u32(at));
            const int levels = bytes.u8(at + kListFlags) & kSimpleList ? 1 : kLevels;
            list.levels.resize(static_cast<std::size_t>(levels));
            for (Level& level : list.levels) levelsAt = readLevel(levelsAt, &level);
            lists_.push_back(std::move(list));
        }
    }
    readFormats(formats);
}

// Reads the level at `at` into `level` (when given); returns where the next starts.
qint64 ListNumbers::readLevel(qint64 at, Level* level) const {
    const Bytes bytes(table_, "table");
    bytes.need(at, kLevelHead, "a list's level");
    // Bytes 24 and 25 are lengths of two property blocks skipped before the text, which is a
    // 16-bit count of UTF-16 units.
    const qint64 properties = qint64(bytes.u8(at + 24)) + bytes.u8(at + 25);
    const qint64 textAt = at + kLevelHead + properties;
    const qint64 length = bytes.u16(textAt);
    bytes.need(textAt + 2, 2 * length, "a list's number text");
    // A null level only skips; the bounds are still checked, so a cut-short level throws either
    // way.
    if (level) {
        level->start = static_cast<qint32>(bytes.u32(at));
        level->style = bytes.u8(at + 4);
        for (qint64 i = 0; i < length; ++i)
            level->text.append(QChar(bytes.u16(textAt + 2 + 2 * i)));
    }
    return textAt + 2 + 2 * length;
}

void ListNumbers::readFormats(std::pair<qint64, qint64> formats) {
    const Bytes bytes(table_, "table");
    if (formats.second < 4) return;
    const qint64 count = bytes.u32(formats.first);
    if (count > Word97Limits::kListEntries || 4 + count * kFormatEntry > formats.second)
        throw Damaged(QStringLiteral("its list formats have a wrong length"));
    // After the formats, each one's overridden levels: a position, then the levels.
    qint64 at = formats.first + 4 + count * kFormatEntry;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = formats.first + 4 + i * kFormatEntry;
        Format format;
        format.listId = static_cast<qint32>(bytes.u32(entry));
        const int overridden = bytes.u8(entry + 12);
        // Every format has its position, then its levels. A file may end them
        // early: what is missing overrides nothing.
        if (bytes.has(at, 4)) {
            at += 4;
            for (int k = 0; k < overridden && bytes.has(at, kFormatLevelEntry); ++k) {
                const qint32 start = static_cast<qint32>(bytes.u32(at));
                const quint32 flags = bytes.u32(at + 4);
                at += kFormatLevelEntry;
                const quint32 number = flags & kFormatLevelNumber;
                // Starts for level numbers 9 to 15 are dropped; a formatted override's level is
                // skipped, not stored.
                if (flags & kFormatLevelStarts && number < kLevels) format.starts[number] = start;
                if (flags & kFormatLevelFormatted) at = readLevel(at, nullptr);
            }
        }
        formats_.push_back(format);
    }
}

QString ListNumbers::numberText(qint32 number, quint8 style) const {
    switch (style) {
        case kUpperRoman:
            return roman(number).toUpper();
        case kLowerRoman:
            return roman(number);
        case kUpperLetter:
            return letters(number).toUpper();
        case kLowerLetter:
            return letters(number);
        case kNoNumber:
            return QString();
        default:
            return QString::number(number);
    }
}

QString ListNumbers::next(int format, int level) {
    // `format` is 1-based; an index out of range, a list id no list carries, or a level the list
    // lacks gives an empty label.
    if (format <= 0 || static_cast<std::size_t>(format) > formats_.size() || level < 0 ||
        level >= kLevels)
        return QString();
    Format& numbered = formats_[static_cast<std::size_t>(format - 1)];
    const auto list = std::find_if(lists_.begin(), lists_.end(),
                                   [&](const List& l) { return l.id == numbered.listId; });
    if (list == lists_.end() || static_cast<std::size_t>(level) >= list->levels.size())
        return QString();
    // Overrides are stored as start - 1 and marked counted, so the increment below yields the
    // start itself; this happens on the format's first use only.
    if (!std::exchange(numbered.applied, true))
        for (int k = 0; k < kLevels; ++k)
            if (numbered.starts[k]) {
                list->counts[k] = *numbered.starts[k] - 1;
                list->counted[k] = true;
            }
    const Level& shown = list->levels[static_cast<std::size_t>(level)];
    // With start 1: level 0 gives 1, then 2; level 1 gives 1; level 0 again gives 3 and clears
    // level 1's flag, so the next level-1 paragraph shows 1 again.
    list->counts[level] = list->counted[level] ? list->counts[level] + 1 : shown.start;
    list->counted[level] = true;
    // A level counts from its start again below a higher level's new number.
    for (int k = level + 1; k < kLevels; ++k) list->counted[k] = false;
    if (shown.style == kBullet) return QString();
    QString label;
    // A level that shows no number is left out with the separator after it
    // ("1.1.1" where its text says "%1.%2.%3" and the second has none), as
    // the office shows it.
    bool skipSeparator = false;
    // A unit below kLevels stands for that level's number, any other is literal: units 0, '.', 1
    // with counts 2 and 3 give "2.3". An uncounted level shows its start; a level the list lacks
    // adds nothing.
    for (const QChar c : shown.text) {
        const int from = c.unicode();
        if (from >= kLevels) {
            if (!std::exchange(skipSeparator, false)) label += c;
            continue;
        }
        skipSeparator = false;
        if (static_cast<std::size_t>(from) >= list->levels.size()) continue;
        const qint32 number = list->counted[from]
                                  ? list->counts[from]
                                  : list->levels[static_cast<std::size_t>(from)].start;
        const QString text = numberText(number, list->levels[static_cast<std::size_t>(from)].style);
        label += text;
        skipSeparator = text.isEmpty();
    }
    return label;
}

}  // namespace larkspan::word97
