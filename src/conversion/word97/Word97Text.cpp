#include "Word97Text.h"

#include <algorithm>

#include "Word97Bytes.h"
#include "conversion/office/OfficeLimits.h"

namespace larkspan::word97 {
namespace {

// The file information block at the text stream's start.
constexpr quint16 kWordIdent = 0xA5EC;
// Word 97 and every later version write at least this; Word 6 and 95 files
// have a header of another layout.
constexpr quint16 kWord97Version = 0x00C0;
constexpr quint16 kEncrypted = 0x0100;
constexpr qint64 kShortsAt = 0x20;
// Where the story lengths stand among the header's 32-bit numbers.
constexpr int kFirstStoryLength = 3;
// A piece's offset: this bit set means one byte per character, at half the offset.
constexpr quint32 kCompressedPiece = 0x40000000;
constexpr qint64 kPieceEntry = 8;
constexpr qint64 kPropertyPage = 512;
// The property pages' numbers are 22 bits wide.
constexpr quint32 kPageNumberMask = 0x3FFFFF;
// A paragraph property page holds at most this many runs.
constexpr int kRunsPerPage = 0x1D;
constexpr qint64 kPageRunEntry = 13;

// The paragraph properties read here.
constexpr quint16 kInTable = 0x2416;
constexpr quint16 kRowEnd = 0x2417;
constexpr quint16 kTableDepth = 0x6649;
constexpr quint16 kInnerCell = 0x244B;
constexpr quint16 kInnerRowEnd = 0x244C;
constexpr quint16 kListFormat = 0x460B;
constexpr quint16 kListLevel = 0x260A;
// Properties too large for their page: where they stand in the data stream
// (the second number is Word 97's own).
constexpr quint16 kHugeProperties = 0x6646;
constexpr quint16 kHugePropertiesOld = 0x6645;
// Properties whose length is not given the common way.
constexpr quint16 kTableDefinition = 0xD608;
constexpr quint16 kTabChanges = 0xC615;

// Windows-1252 where it differs from Latin-1: what one-byte pieces hold.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t fromWindows1252(quint8 byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : char16_t(byte);
}

// The length of a property's operand at `at`, or -1 when it cannot be told.
qint64 operandLength(const Bytes& bytes, quint16 sprm, qint64 at, qint64 end) {
    switch (sprm >> 13) {
        case 0:
        case 1:
            return 1;
        case 2:
        case 4:
        case 5:
            return 2;
        case 3:
            return 4;
        case 7:
            return 3;
        default:
            break;
    }
    if (sprm == kTableDefinition) {
        if (at + 2 > end) return -1;
        return 2 + std::max<qint64>(0, qint64(bytes.u16(at)) - 1);
    }
    if (at + 1 > end) return -1;
    const quint8 length = bytes.u8(at);
    // A tab change this long is told by its contents; nothing read here follows it.
    if (sprm == kTabChanges && length == 255) return -1;
    return 1 + length;
}

// Applies the paragraph properties in [at, end) that say where tables and lists stand.
// A property that runs past the end stops the reading; what came before stands.
// Properties too large for their page stand in `data`, where the page points
// (from a page only: they point no further).
void applyParagraphMarks(const Bytes& bytes, qint64 at, qint64 end, ParagraphMarks& marks,
                         const Bytes* data) {
    while (at + 2 <= end) {
        const quint16 sprm = bytes.u16(at);
        at += 2;
        const qint64 length = operandLength(bytes, sprm, at, end);
        if (length < 0 || at + length > end) return;
        switch (sprm) {
            case kInTable:
                if (bytes.u8(at) && marks.depth == 0) marks.depth = 1;
                break;
            case kRowEnd:
                marks.rowEnd = bytes.u8(at) != 0;
                break;
            case kTableDepth:
                marks.depth = static_cast<int>(std::clamp<qint32>(
                    static_cast<qint32>(bytes.u32(at)), 0, Word97Limits::kTableDepth));
                break;
            case kInnerCell:
                marks.innerCell = bytes.u8(at) != 0;
                break;
            case kInnerRowEnd:
                marks.innerRowEnd = bytes.u8(at) != 0;
                break;
            case kTableDefinition:
                if (length >= 3) marks.rowCells = bytes.u8(at + 2);
                break;
            case kListFormat:
                marks.listFormat = static_cast<qint16>(bytes.u16(at));
                break;
            case kListLevel:
                marks.listLevel = bytes.u8(at);
                break;
            case kHugeProperties:
            case kHugePropertiesOld:
                if (data) {
                    const qint64 offset = bytes.u32(at);
                    if (data->has(offset, 2) && data->has(offset + 2, data->u16(offset)))
                        applyParagraphMarks(*data, offset + 2, offset + 2 + data->u16(offset),
                                            marks, nullptr);
                }
                break;
            default:
                break;
        }
        at += length;
    }
}

}  // namespace

Word97Text::Word97Text(const Word97Streams& streams) : streams_(streams) {
    readHeader();
    readPieces();
    readText();
    readParagraphRuns();
}

void Word97Text::readHeader() {
    const Bytes word(streams_.word, "text");
    word.need(0, kShortsAt + 2, "the file's header");
    if (word.u16(0) != kWordIdent) throw Damaged(QStringLiteral("it is no Word document"));
    if (word.u16(2) < kWord97Version)
        throw Damaged(QStringLiteral("it is in a Word format older than Word 97"));
    if (word.u16(0x0A) & kEncrypted) throw Damaged(QStringLiteral("it is encrypted"));
    const qint64 longsAt = kShortsAt + 2 + 2 * qint64(word.u16(kShortsAt));
    const qint64 longs = word.u16(longsAt);
    if (longs < kFirstStoryLength + kStories)
        throw Damaged(QStringLiteral("its header gives no story lengths"));
    word.need(longsAt + 2, 4 * longs, "the file's header");
    for (int story = 0; story < kStories; ++story) {
        const quint32 length = word.u32(longsAt + 2 + 4 * (kFirstStoryLength + story));
        if (length > quint32(Word97Limits::kCharacters))
            throw Damaged(QStringLiteral("a story is longer than the limit"));
        lengths_[story] = length;
    }
    const qint64 pairsAt = longsAt + 2 + 4 * longs;
    const qint64 pairs = word.u16(pairsAt);
    word.need(pairsAt + 2, 8 * pairs, "the file's header");
    for (qint64 i = 0; i < pairs; ++i)
        parts_.emplace_back(word.u32(pairsAt + 2 + 8 * i), word.u32(pairsAt + 6 + 8 * i));
}

std::pair<qint64, qint64> Word97Text::tablePart(TablePart part) const {
    if (static_cast<std::size_t>(part) >= parts_.size()) return {0, 0};
    const auto [offset, length] = parts_[static_cast<std::size_t>(part)];
    if (length == 0) return {0, 0};
    Bytes(streams_.table, "table").need(offset, length, "a part of the tables");
    return {offset, length};
}

qint64 Word97Text::storyStart(Story story) const {
    qint64 start = 0;
    for (int i = 0; i < story; ++i) start += lengths_[i];
    return start;
}

void Word97Text::readPieces() {
    const Bytes table(streams_.table, "table");
    const auto [offset, length] = tablePart(kPieceTable);
    if (length == 0) throw Damaged(QStringLiteral("it has no piece table"));
    const qint64 end = offset + length;
    qint64 at = offset;
    // Property groups come first, then the one piece table.
    while (table.u8(at) == 1) {
        at += 3 + qint64(table.u16(at + 1));
        if (at >= end) throw Damaged(QStringLiteral("its piece table is missing"));
    }
    if (table.u8(at) != 2) throw Damaged(QStringLiteral("its piece table is of an unknown kind"));
    const qint64 size = table.u32(at + 1);
    at += 5;
    if (size < 4 || size > end - at || (size - 4) % 12 != 0)
        throw Damaged(QStringLiteral("its piece table has a wrong length"));
    const qint64 count = (size - 4) / 12;
    if (count > Word97Limits::kPieces)
        throw Damaged(QStringLiteral("it has more pieces of text than the limit"));
    const qint64 entries = at + 4 * (count + 1);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 cpStart = table.u32(at + 4 * i);
        const qint64 cpEnd = table.u32(at + 4 * (i + 1));
        if (cpEnd < cpStart || cpEnd > Word97Limits::kCharacters ||
            (!pieces_.empty() && cpStart != pieces_.back().cpEnd))
            throw Damaged(QStringLiteral("its pieces of text are out of order"));
        const quint32 fc = table.u32(entries + kPieceEntry * i + 2);
        const bool compressed = fc & kCompressedPiece;
        const qint64 position = compressed ? (fc & ~kCompressedPiece) / 2 : fc;
        pieces_.push_back({cpStart, cpEnd, position, compressed});
    }
}

void Word97Text::readText() {
    const Bytes word(streams_.word, "text");
    qint64 stories = 0;
    for (const qint64 length : lengths_) stories += length;
    const qint64 pieced = pieces_.empty() ? 0 : pieces_.back().cpEnd;
    if (stories > pieced) throw Damaged(QStringLiteral("its stories are longer than its text"));
    // Pieces are checked against the stream one by one, below: what is made
    // room for first is held to what the stream can hold.
    text_.reserve(static_cast<qsizetype>(std::min(pieced, word.size())));
    for (const Piece& piece : pieces_) {
        const qint64 count = piece.cpEnd - piece.cpStart;
        const qint64 width = piece.compressed ? 1 : 2;
        word.need(piece.offset, count * width, "a piece of text");
        const auto* bytes = reinterpret_cast<const quint8*>(word.at(piece.offset));
        for (qint64 i = 0; i < count; ++i)
            text_.append(QChar(piece.compressed ? fromWindows1252(bytes[i])
                                                : char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8)));
    }
}

void Word97Text::readParagraphRuns() {
    const Bytes table(streams_.table, "table");
    const auto [offset, length] = tablePart(kParagraphPages);
    if (length < 4 || (length - 4) % 8 != 0) return;
    const qint64 count = (length - 4) / 8;
    if (count > Word97Limits::kPropertyPages)
        throw Damaged(QStringLiteral("it has more pages of properties than the limit"));
    for (qint64 i = 0; i < count; ++i)
        readParagraphPage(table.u32(offset + 4 * (count + 1) + 4 * i) & kPageNumberMask);
    std::stable_sort(runs_.begin(), runs_.end(),
                     [](const PropertyRun& a, const PropertyRun& b) { return a.start < b.start; });
}

void Word97Text::readParagraphPage(qint64 page) {
    const Bytes word(streams_.word, "text");
    const qint64 base = page * kPropertyPage;
    word.need(base, kPropertyPage, "a page of paragraph properties");
    const int runs = word.u8(base + kPropertyPage - 1);
    if (runs > kRunsPerPage)
        throw Damaged(QStringLiteral("a page of paragraph properties holds too many runs"));
    for (int i = 0; i < runs; ++i) {
        PropertyRun run{word.u32(base + 4 * i), word.u32(base + 4 * (i + 1)), {}};
        const qint64 at = 2 * qint64(word.u8(base + 4 * (runs + 1) + kPageRunEntry * i));
        if (at > 0) {
            const quint8 half = word.u8(base + at);
            const qint64 start = half ? base + at + 1 : base + at + 2;
            const qint64 size = half ? 2 * qint64(half) - 1 : 2 * qint64(word.u8(base + at + 1));
            if (start + size > base + kPropertyPage - 1)
                throw Damaged(QStringLiteral("paragraph properties run off their page"));
            // The style's number comes first.
            const Bytes data(streams_.data, "data");
            applyParagraphMarks(word, start + 2, start + size, run.marks, &data);
        }
        runs_.push_back(run);
    }
}

ParagraphMarks Word97Text::marksAt(qint64 cp) const {
    const auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), cp,
                                        [](qint64 at, const Piece& p) { return at < p.cpEnd; });
    if (piece == pieces_.end() || cp < piece->cpStart) return {};
    const qint64 fc = piece->offset + (cp - piece->cpStart) * (piece->compressed ? 1 : 2);
    auto run = std::upper_bound(runs_.begin(), runs_.end(), fc,
                                [](qint64 at, const PropertyRun& r) { return at < r.start; });
    if (run == runs_.begin()) return {};
    --run;
    return fc < run->end ? run->marks : ParagraphMarks{};
}

}  // namespace larkspan::word97
