#include "Word97Reader.h"

#include <algorithm>

#include "CompoundFile.h"
#include "Drawings.h"
#include "Lists.h"
#include "Word97Bytes.h"
#include "Word97Text.h"
#include "conversion/office/OfficeLimits.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

using namespace word97;

// The characters that mark structure in a story's text.
constexpr char16_t kPicture = 0x01;
constexpr char16_t kNoteNumber = 0x02;
constexpr char16_t kCommentMark = 0x05;
constexpr char16_t kCellMark = 0x07;
constexpr char16_t kDrawnObject = 0x08;
constexpr char16_t kPageBreak = 0x0C;
constexpr char16_t kParagraphMark = 0x0D;
constexpr char16_t kFieldBegin = 0x13;
constexpr char16_t kFieldSeparator = 0x14;
constexpr char16_t kFieldEnd = 0x15;
constexpr char16_t kHardHyphen = 0x1E;
constexpr char16_t kSoftHyphen = 0x1F;

// What the office makes of a field, by its code's first word.
enum class FieldUse {
    // A field of the office's kind: what it shows is the field's.
    kField,
    // A field the office keeps as a mark: its result stands in the text.
    kMark,
    // No field once loaded (a link, a linked picture): its result is text.
    kText,
    // An index or table of contents: text, and so are the fields in it (its
    // page numbers and links).
    kIndex,
    // An index entry: nothing a reader sees.
    kHidden,
    // An embedded object, shown by the picture in its result.
    kObject,
    // A drawing (counted with the drawings) and the picture that stands in for
    // it where drawings are not shown.
    kDrawing,
    // A form control: a drawing shape once loaded, with a picture standing in.
    kControl,
};

struct FieldKind {
    const char* code;
    const char* kind;
    FieldUse use;
};

const FieldKind kFieldKinds[] = {
    {"PAGE", "PageNumber", FieldUse::kField},
    {"NUMPAGES", "PageCount", FieldUse::kField},
    {"DATE", "DateTime", FieldUse::kField},
    {"TIME", "DateTime", FieldUse::kField},
    {"CREATEDATE", "DocInfo.CreateDateTime", FieldUse::kField},
    {"SAVEDATE", "DocInfo.ChangeDateTime", FieldUse::kField},
    {"PRINTDATE", "DocInfo.PrintDateTime", FieldUse::kField},
    {"AUTHOR", "Author", FieldUse::kField},
    {"TITLE", "DocInfo.Title", FieldUse::kField},
    {"SUBJECT", "DocInfo.Subject", FieldUse::kField},
    {"KEYWORDS", "DocInfo.KeyWords", FieldUse::kField},
    {"COMMENTS", "DocInfo.Description", FieldUse::kField},
    {"FILENAME", "FileName", FieldUse::kField},
    {"REF", "GetReference", FieldUse::kField},
    {"PAGEREF", "GetReference.Page", FieldUse::kField},
    {"NOTEREF", "GetReference", FieldUse::kField},
    {"SEQ", "SetExpression", FieldUse::kField},
    {"SET", "SetExpression", FieldUse::kField},
    {"NUMWORDS", "WordCount", FieldUse::kField},
    {"NUMCHARS", "CharacterCount", FieldUse::kField},
    {"FILLIN", "Input", FieldUse::kField},
    {"MACROBUTTON", "Macro", FieldUse::kField},
    {"HYPERLINK", "", FieldUse::kText},
    {"INCLUDEPICTURE", "", FieldUse::kText},
    {"TOC", "", FieldUse::kIndex},
    {"INDEX", "", FieldUse::kIndex},
    {"TOA", "", FieldUse::kIndex},
    {"BIBLIOGRAPHY", "", FieldUse::kIndex},
    {"XE", "", FieldUse::kHidden},
    {"TC", "", FieldUse::kHidden},
    {"TA", "", FieldUse::kHidden},
    {"STYLEREF", "Chapter", FieldUse::kField},
    {"EMBED", "", FieldUse::kObject},
    {"SHAPE", "", FieldUse::kDrawing},
    {"CONTROL", "", FieldUse::kControl},
    {"DOCPROPERTY", "DocInfo.Custom", FieldUse::kField},
};

const FieldKind kUnknownField = {"", "FieldMark", FieldUse::kMark};

const FieldKind& fieldKindOf(const QString& instruction) {
    const QString code = instruction.trimmed().section(u' ', 0, 0).toUpper();
    for (const FieldKind& kind : kFieldKinds)
        if (code == QLatin1String(kind.code)) return kind;
    return kUnknownField;
}

// What stands in a story's text as a reader sees it: structure marks read
// apart, breaks as spaces, a hard hyphen as a hyphen, an optional one unseen.
QChar shownAs(QChar c) {
    switch (c.unicode()) {
        case kHardHyphen:
            return u'-';
        case kSoftHyphen:
            return QChar(0x00AD);
        default:
            return c.unicode() < 0x20 ? QChar(u' ') : c;
    }
}

// Walks stories character by character, as a reader meets them: paragraphs,
// tables by their cell and row marks and paragraph properties, and fields by
// their begin, separator and end marks. Neither nests by recursion.
// Whether a list label shows a number or a letter, not a bullet: outside
// ASCII only the symbol blocks and the private use area (a symbol font's
// bullets) count as bullets, as for the office's labels.
bool showsNumber(const QString& label) {
    for (const uint c : label.toUcs4()) {
        if (c < 0x80) {
            if (QChar::isLetterOrNumber(c)) return true;
            continue;
        }
        const bool symbol = c == 0xB7 || (c >= 0x2000 && c <= 0x2BFF) ||
                            (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
        if (!symbol) return true;
    }
    return false;
}

// Character ranges, sorted, that stand for no text of their own.
using Ranges = std::vector<std::pair<qint64, qint64>>;

class StoryWalker {
public:
    StoryWalker(const Word97Text& text, ListNumbers& lists, ContentSummary& summary, Ranges unread)
        : text_(text), lists_(lists), summary_(summary), unread_(std::move(unread)) {}

    void walk(qint64 from, qint64 to, const QString& kind, const QString& detail) {
        kind_ = kind;
        detail_ = detail;
        const QString& all = text_.text();
        to = std::min<qint64>(to, all.size());
        from = std::max<qint64>(from, 0);
        afterParagraphEnd_ = false;
        shown_ = false;
        auto unread = std::lower_bound(unread_.begin(), unread_.end(), std::pair{from, qint64{0}});
        for (qint64 cp = from; cp < to; ++cp) {
            while (unread != unread_.end() && unread->second <= cp) ++unread;
            if (unread != unread_.end() && unread->first <= cp) continue;
            const char16_t c = all[cp].unicode();
            if (c == kParagraphMark || c == kCellMark || endsParagraph(cp, c)) {
                paragraphEnd(cp, c);
            } else {
                // A section's break between two tables ends the first: no
                // table runs on across it.
                if (c == kPageBreak && text_.marksAt(cp).depth == 0) setDepth(0);
                character(c);
            }
            afterParagraphEnd_ = c == kParagraphMark || c == kCellMark;
        }
        if (!target().isEmpty()) paragraphEnd(to, kParagraphMark);
        setDepth(0);
        fields_.clear();
        skippedFields_ = 0;
    }

    int place(const QString& kind, const QString& detail) {
        for (std::size_t i = summary_.places.size(); i-- > 0;)
            if (summary_.places[i].kind == kind && summary_.places[i].detail == detail)
                return static_cast<int>(i);
        summary_.places.push_back({kind, detail, QString()});
        return static_cast<int>(summary_.places.size() - 1);
    }

private:
    struct OpenField {
        QString instruction;
        QString result;
        bool inResult = false;
        const FieldKind* kind = &kUnknownField;
        bool counted = false;
    };
    struct OpenTable {
        int index;
        QString detail;
        int cells = 0;
    };

    // A page or section break straight after a paragraph's text ends that
    // paragraph (the office's export writes a section's break in place of the
    // paragraph mark before it); after a paragraph mark or in a table it
    // only breaks the page.
    bool endsParagraph(qint64 cp, char16_t c) const {
        return c == kPageBreak && !afterParagraphEnd_ && text_.marksAt(cp).depth == 0;
    }

    QString& target() {
        if (fields_.empty()) return literal_;
        OpenField& field = fields_.back();
        return field.inResult ? field.result : field.instruction;
    }

    void character(char16_t c) {
        switch (c) {
            case kFieldBegin:
                if (fields_.size() < static_cast<std::size_t>(Word97Limits::kFieldDepth))
                    fields_.emplace_back();
                else
                    ++skippedFields_;
                return;
            case kFieldSeparator:
                if (skippedFields_ == 0 && !fields_.empty() && !fields_.back().inResult) {
                    fields_.back().inResult = true;
                    fields_.back().kind = &fieldKindOf(fields_.back().instruction);
                }
                return;
            case kFieldEnd:
                fieldEnd();
                return;
            case kPicture:
                picture();
                return;
            case kNoteNumber:
            case kCommentMark:
            case kDrawnObject:
                return;
            default:
                target().append(shownAs(c));
                shown_ = true;
        }
    }

    void picture() {
        // A field's code may hold one too: the link's data, no picture.
        if (!fields_.empty() && !fields_.back().inResult) return;
        if (!fields_.empty() && fields_.back().kind->use == FieldUse::kDrawing) return;
        if (!fields_.empty() && fields_.back().kind->use == FieldUse::kControl) {
            if (!std::exchange(fields_.back().counted, true)) ++summary_.shapes;
            return;
        }
        if (!fields_.empty() && fields_.back().kind->use == FieldUse::kObject) {
            if (!std::exchange(fields_.back().counted, true)) ++summary_.objects;
            return;
        }
        ++summary_.images;
        shown_ = true;
    }

    void fieldEnd() {
        if (skippedFields_ > 0) {
            --skippedFields_;
            return;
        }
        if (fields_.empty()) return;
        OpenField field = std::move(fields_.back());
        fields_.pop_back();
        if (!field.inResult) field.kind = &fieldKindOf(field.instruction);
        const bool inIndex = std::any_of(fields_.begin(), fields_.end(), [](const OpenField& f) {
            return f.inResult && f.kind->use == FieldUse::kIndex;
        });
        if (inIndex && field.kind->use != FieldUse::kHidden) {
            target().append(field.result);
            return;
        }
        switch (field.kind->use) {
            case FieldUse::kField:
                pendingFields_.push_back({QLatin1String(field.kind->kind), field.result, 0});
                target().append(u'\n');
                break;
            case FieldUse::kMark:
                pendingFields_.push_back({QLatin1String(field.kind->kind), QString(), 0});
                target().append(u'\n' + field.result);
                break;
            case FieldUse::kText:
            case FieldUse::kIndex:
            case FieldUse::kDrawing:
            case FieldUse::kControl:
                target().append(field.result);
                break;
            case FieldUse::kObject:
            case FieldUse::kHidden:
                break;
        }
    }

    void paragraphEnd(qint64 cp, char16_t mark) {
        const ParagraphMarks marks = text_.marksAt(cp);
        setDepth(marks.depth);
        const int at = tables_.empty() ? place(kind_, detail_)
                                       : place(QStringLiteral("table"), tables_.back().detail);
        if (!tables_.empty()) {
            OpenTable& table = tables_.back();
            const bool outer = tables_.size() == 1;
            if (outer ? marks.rowEnd : marks.innerRowEnd)
                endRow(table, marks.rowCells);
            else if (outer ? mark == kCellMark : marks.innerCell)
                ++table.cells;
        }
        // A break that ends a paragraph showing nothing leaves it unnumbered, as
        // the office reads it.
        const bool numbered = mark != kPageBreak || shown_;
        shown_ = false;
        if (marks.listFormat > 0 && numbered) {
            const QString label = lists_.next(marks.listFormat, marks.listLevel).trimmed();
            if (showsNumber(label)) {
                summary_.labels << label;
                summary_.labelPlaces.push_back(at);
            }
        }
        if (fields_.empty()) {
            summary_.addText(literal_, at);
            literal_.clear();
        } else {
            target().append(u'\n');
        }
        for (auto& field : pendingFields_) {
            field.place = at;
            summary_.fields.push_back(std::move(field));
        }
        pendingFields_.clear();
    }

    void endRow(OpenTable& table, int definedCells = 0) {
        auto& shape = summary_.tableShapes[static_cast<std::size_t>(table.index)];
        ++shape.rows;
        const int cells = definedCells > 0 ? std::min(table.cells, definedCells) : table.cells;
        shape.columns = std::max(shape.columns, cells);
        table.cells = 0;
    }

    void setDepth(int depth) {
        while (static_cast<int>(tables_.size()) > depth) {
            if (tables_.back().cells > 0) endRow(tables_.back());
            tables_.pop_back();
        }
        while (static_cast<int>(tables_.size()) < depth) {
            const int index = static_cast<int>(summary_.tableShapes.size());
            QString within = tables_.empty()
                                 ? (kind_ == u"body" ? QString() : kind_ + u' ' + detail_)
                                 : QStringLiteral("table ") + tables_.back().detail;
            tables_.push_back(
                {index, QString::number(index) + (within.isEmpty() ? QString() : u' ' + within)});
            summary_.tableShapes.push_back({});
            ++summary_.tables;
        }
    }

    const Word97Text& text_;
    ListNumbers& lists_;
    ContentSummary& summary_;
    QString kind_;
    QString detail_;
    QString literal_;
    std::vector<OpenField> fields_;
    // Field begin marks past the depth limit, whose ends are not the open fields'.
    int skippedFields_ = 0;
    std::vector<ContentSummary::Field> pendingFields_;
    std::vector<OpenTable> tables_;
    const Ranges unread_;
    // The last character read was a paragraph or cell mark.
    bool afterParagraphEnd_ = false;
    // The paragraph read so far shows a character or a picture.
    bool shown_ = false;
};

// The number of entries of a list of character positions followed by `entry`
// bytes each (a count more positions than entries); 0 when the file has none.
qint64 entriesOf(const Word97Text& text, TablePart part, qint64 entry) {
    const auto [offset, length] = text.tablePart(part);
    Q_UNUSED(offset);
    if (length < 4) return 0;
    if ((length - 4) % (4 + entry) != 0)
        throw Damaged(QStringLiteral("a list of its tables has a wrong length"));
    const qint64 count = (length - 4) / (4 + entry);
    if (count > Word97Limits::kListEntries)
        throw Damaged(QStringLiteral("a list of its tables is longer than the limit"));
    return count;
}

// The character positions that start each entry of such a list, and the end.
std::vector<qint64> positionsOf(const Word97Text& text, TablePart part, qint64 entry) {
    const qint64 count = entriesOf(text, part, entry);
    const Bytes table(text.tableStream(), "table");
    const qint64 offset = text.tablePart(part).first;
    std::vector<qint64> positions;
    for (qint64 i = 0; i <= count && count > 0; ++i) positions.push_back(table.u32(offset + 4 * i));
    return positions;
}

// Headers and footers: six stories of notes' separators, then six for each
// section (even and odd header, even and odd footer, first header and footer).
constexpr int kSeparatorStories = 6;
constexpr int kStoriesPerSection = 6;

// A header's text with what its fields show left out, their codes kept: the
// same header under two sections shows another page number in each.
QString withoutFieldResults(const QString& shown) {
    QString kept;
    // For each field open at this point, whether its result is being read.
    std::vector<bool> inResult;
    for (const QChar c : shown) {
        if (c == QChar(0x13)) {
            inResult.push_back(false);
        } else if (c == QChar(0x14)) {
            if (!inResult.empty()) inResult.back() = true;
            continue;
        } else if (c == QChar(0x15)) {
            if (!inResult.empty()) inResult.pop_back();
            continue;
        }
        if (std::find(inResult.begin(), inResult.end(), true) == inResult.end()) kept += c;
    }
    return kept;
}

void walkHeaders(const Word97Text& text, StoryWalker& walker) {
    const std::vector<qint64> starts = positionsOf(text, kHeaderTexts, 0);
    const qint64 base = text.storyStart(kHeaderStory);
    const qint64 length = text.storyLength(kHeaderStory);
    std::vector<QString> seen;
    for (std::size_t i = kSeparatorStories; i + 1 < starts.size(); ++i) {
        const qint64 from = starts[i];
        const qint64 to = std::min(starts[i + 1], length);
        if (from >= to) continue;
        const QString shown = text.text().mid(base + from, to - from);
        const QString key = withoutFieldResults(shown);
        if (shown.trimmed().isEmpty() || std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        const std::size_t which = (i - kSeparatorStories) % kStoriesPerSection;
        const bool header = which == 0 || which == 1 || which == 4;
        walker.walk(
            base + from, base + to, header ? QStringLiteral("header") : QStringLiteral("footer"),
            QStringLiteral("section %1").arg((i - kSeparatorStories) / kStoriesPerSection + 1));
    }
}

void walkStory(const Word97Text& text, StoryWalker& walker, Story story, const QString& kind) {
    const qint64 start = text.storyStart(story);
    walker.walk(start, start + text.storyLength(story), kind, QString());
}

// A note with a mark of its own ("10", "*") has that mark as text, where the
// note is cited and again at the start of the note; the office's notes show
// it as their number, apart from the word before it. Its length is not kept:
// it is what the two places have in common, at most the longest mark Word
// takes.
constexpr qint64 kNoteMarkLength = 10;

void addNoteMarks(const Word97Text& text, TablePart references, TablePart notes, Story story,
                  Ranges& marks) {
    const std::vector<qint64> cited = positionsOf(text, references, 2);
    const std::vector<qint64> starts = positionsOf(text, notes, 0);
    if (cited.size() < 2) return;
    const Bytes table(text.tableStream(), "table");
    const qint64 automatic = text.tablePart(references).first + 4 * qint64(cited.size());
    const QString& all = text.text();
    const qint64 mainEnd = std::min<qint64>(text.storyLength(kMainStory), all.size());
    const qint64 storyStart = text.storyStart(story);
    const qint64 storyEnd = std::min<qint64>(storyStart + text.storyLength(story), all.size());
    for (std::size_t i = 0; i + 1 < cited.size() && i < starts.size(); ++i) {
        if (table.u16(automatic + 2 * qint64(i)) != 0) continue;
        const qint64 at = cited[i];
        const qint64 note = storyStart + starts[i];
        qint64 length = 0;
        while (length < kNoteMarkLength && at + length < mainEnd && note + length < storyEnd &&
               all[at + length] >= QChar(0x20) && all[at + length] == all[note + length])
            ++length;
        if (length == 0) continue;
        marks.emplace_back(at, at + length);
        marks.emplace_back(note, note + length);
    }
}

Ranges noteMarks(const Word97Text& text) {
    Ranges marks;
    addNoteMarks(text, kFootnoteReferences, kFootnoteTexts, kFootnoteStory, marks);
    addNoteMarks(text, kEndnoteReferences, kEndnoteTexts, kEndnoteStory, marks);
    std::sort(marks.begin(), marks.end());
    return marks;
}

ContentSummary summaryOf(const Word97Text& text) {
    ContentSummary summary;
    summary.storedFieldResults = true;
    ListNumbers lists(text.tableStream(), text.tablePart(kLists), text.tablePart(kListFormats));
    StoryWalker walker(text, lists, summary, noteMarks(text));
    walkStory(text, walker, kMainStory, QStringLiteral("body"));
    // The office reads a Word file's text boxes back as frames.
    walkStory(text, walker, kTextBoxStory, QStringLiteral("frame"));
    walkStory(text, walker, kHeaderTextBoxStory, QStringLiteral("frame"));
    walkStory(text, walker, kFootnoteStory, QStringLiteral("footnote"));
    walkStory(text, walker, kEndnoteStory, QStringLiteral("endnote"));
    walkStory(text, walker, kCommentStory, QStringLiteral("comment"));
    walkHeaders(text, walker);
    summary.footnotes = static_cast<int>(entriesOf(text, kFootnoteReferences, 2));
    summary.endnotes = static_cast<int>(entriesOf(text, kEndnoteReferences, 2));
    summary.comments = static_cast<int>(entriesOf(text, kCommentReferences, 30));
    const auto [offset, length] = text.tablePart(kDrawings);
    const DrawingCounts drawings = CountDrawings(text.tableStream(), offset, length);
    summary.images += drawings.images;
    summary.frames = drawings.frames;
    summary.shapes += drawings.shapes;
    return summary;
}

[[noreturn]] void unreadable(const QString& why, int number) {
    throw Failure(number, QStringLiteral("the Word file could not be read: %1").arg(why));
}

}  // namespace

ContentSummary ReadWord97Bytes(const QByteArray& file) {
    try {
        const Word97Streams streams = ReadWord97Streams(file);
        const Word97Text text(streams);
        return summaryOf(text);
    } catch (const Damaged& damaged) {
        unreadable(damaged.why(), FailureNumber::kInvalidArgument);
    } catch (const std::bad_alloc&) {
        unreadable(QStringLiteral("it needs more memory than there is"),
                   FailureNumber::kOutOfMemory);
    }
}

ContentSummary ReadWord97(const QString& path) {
    QString error;
    const std::optional<QByteArray> file =
        ReadFileBytes(path, Word97Limits::kFileBytes + 1, &error);
    if (!file) unreadable(error, FailureNumber::kPathFileAccessError);
    if (file->size() > Word97Limits::kFileBytes)
        unreadable(QStringLiteral("it is larger than %1 MiB").arg(Word97Limits::kFileBytes >> 20),
                   FailureNumber::kPathFileAccessError);
    return ReadWord97Bytes(*file);
}

}  // namespace larkspan
