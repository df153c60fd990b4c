#pragma once

#include <QString>
#include <array>
#include <vector>

#include "CompoundFile.h"

namespace larkspan::word97 {

// The stories of a Word 97 file, in the order their text follows one another.
enum Story {
    kMainStory,
    kFootnoteStory,
    kHeaderStory,
    kMacroStory,
    kCommentStory,
    kEndnoteStory,
    kTextBoxStory,
    kHeaderTextBoxStory,
    kStories
};

// Where the file information block points into the table stream, by the
// index of its offset and length pair.
enum TablePart {
    kFootnoteReferences = 2,
    kFootnoteTexts = 3,
    kCommentReferences = 4,
    kHeaderTexts = 11,
    kParagraphPages = 13,
    kPieceTable = 33,
    kShapesOfMain = 40,
    kShapesOfHeaders = 41,
    kEndnoteReferences = 46,
    kDrawings = 50,
    kEndnoteTexts = 47,
    kTextBoxTexts = 56,
    kLists = 73,
    kListFormats = 74,
    kHeaderTextBoxTexts = 58,
};

// What a paragraph's properties say of the table and the list it stands in.
struct ParagraphMarks {
    // 0 outside tables, 1 in a table, 2 in a table in a table, …
    int depth = 0;
    // The paragraph ends a row (its mark is the row's end), at depth 1 or deeper.
    bool rowEnd = false;
    bool innerRowEnd = false;
    // The paragraph ends a cell of a table nested at depth 2 or deeper.
    bool innerCell = false;
    // The cells its row's definition gives, on a row's end (0: none given):
    // cell marks past them belong to the last cell, as Word shows the row.
    int rowCells = 0;
    // The list format it is numbered by (1 and up; 0 for none), and its level.
    int listFormat = 0;
    int listLevel = 0;
};

// A Word 97 file's text as its piece table puts it together, with where each
// story starts and what each paragraph's properties say of tables.
class Word97Text {
public:
    // Throws Damaged for a file whose header, piece table or paragraph
    // properties point outside their streams or exceed Word97Limits.
    explicit Word97Text(const Word97Streams& streams);

    // Every story's text, one after the other.
    const QString& text() const { return text_; }
    qint64 storyStart(Story story) const;
    qint64 storyLength(Story story) const { return lengths_[story]; }
    // The marks of the paragraph whose end mark stands at `cp`.
    ParagraphMarks marksAt(qint64 cp) const;
    // The offset and length the file's header gives of a part of the table
    // stream, checked to lie inside it; {0, 0} when the header has none.
    std::pair<qint64, qint64> tablePart(TablePart part) const;
    const QByteArray& tableStream() const { return streams_.table; }

private:
    struct Piece {
        qint64 cpStart;
        qint64 cpEnd;
        qint64 offset;
        bool compressed;
    };
    struct PropertyRun {
        qint64 start;
        qint64 end;
        ParagraphMarks marks;
    };
    void readHeader();
    void readPieces();
    void readText();
    void readParagraphRuns();
    void readParagraphPage(qint64 page);

    const Word97Streams& streams_;
    std::array<qint64, kStories> lengths_{};
    std::vector<std::pair<quint32, quint32>> parts_;
    std::vector<Piece> pieces_;
    QString text_;
    std::vector<PropertyRun> runs_;
};

}  // namespace larkspan::word97
