#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "ContentCounts.h"
#include "ReshapeCounts.h"
#include "WrittenContent.h"

namespace larkspan {

// Where a piece of content stands.
struct ContentPlace {
    // body, table, frame, header, footer, footnote, endnote, comment or shape.
    QString kind;
    // A table's index into tableShapes and what holds it ("2 frame Card"), or
    // the frame, shape or page style.
    QString detail;
    // The heading the place falls under, if any.
    QString heading;
};

// What a Writer document holds, as the office sees it after loading: the words
// of its literal text, its list numbers and its fields apart (what a field
// shows depends on when the office last computed it), each with where it
// stands, the shape of its tables and the counts of what stands in it. Taken of
// a source as it was loaded and of the output read back, then compared.
struct ContentSummary : ContentCounts {
    struct Field {
        QString kind;
        QString shown;
        int place = 0;
    };
    struct TableShape {
        int rows = 0;
        int columns = 0;
    };

    // The words of the body, tables, frames and text boxes, drawing shapes,
    // headers and footers, foot- and endnotes and comments, in the order taken,
    // as a reader matches them (see WordsOf); wordPlaces[i] is where words[i] stands.
    QStringList words;
    std::vector<int> wordPlaces;
    // The numbers and letters lists show ("2.", "b)").
    QStringList labels;
    std::vector<int> labelPlaces;
    std::vector<Field> fields;
    // Where things stand, as the collector gives them.
    std::vector<ContentPlace> places;
    // Each table's shape, nested ones included, in the order met; a table's
    // place names its index here.
    std::vector<TableShape> tableShapes;
    // Frames that reshaping made ordinary paragraphs before the store: their
    // content is compared, they are not.
    int openedFrames = 0;
    // The fields show the results the file stores, as a reader that does not
    // compute them sees them; the office computes a loaded file's own later, at
    // its layout. Only such results are compared with the source's.
    bool storedFieldResults = false;
    // The source as its own XML has it, when it could be read: what the office
    // dropped while loading is named from it.
    std::optional<WrittenContent> written;

    // Adds the words of literal text standing at place.
    void addText(const QString& text, int place = 0);
    // "under “Installing”", "in the footer of page style “Default”".
    QString placeText(int place) const;
    // The place of that index; an empty one for none.
    ContentPlace placeAt(int place) const;

    // The counts, for reports.
    QJsonObject toJson() const;
};

// One thing the output lost. `brief` is for the one-line warning ("1 of 1
// tables", "12 words"), `text` names it in full and says where; the rest says
// it for scripts: `kind` is a stable key ("words", "fields", "field_results",
// "list_numbers", "table_columns", the content counts' keys such as "images", the linked
// kinds such as "linked_images", those with "_while_loading" after them, and
// "read_back"), `count` of `total` (-1 when there is none) and where it stood.
struct ContentLoss {
    QString brief;
    QString text;
    QString kind;
    qint64 count = 0;
    qint64 total = -1;
    QStringList where;
};

struct ContentComparison {
    std::vector<ContentLoss> losses;
    // The source has text and none of its words reached the output.
    bool noTextArrived = false;
};

// What the output lost of the source, and what the office dropped of it while
// loading (where the source was read as written). Gains are no loss, nor is text that
// moved, nor a field the format keeps or turns into its text; sections are not
// compared (Word 97 has none). Its cost grows with the size of the two
// summaries, never with their product.
ContentComparison CompareContent(const ContentSummary& source, const ContentSummary& output);

// What the source links to and safe loading never fetched: named, whatever
// the output holds. CompareContent names these too.
std::vector<ContentLoss> LinkedContentLosses(const ContentSummary& source);

// What the office dropped of the source while loading it, by the source's own
// XML (empty when it was not read): named whatever the output holds.
// CompareContent names these too.
std::vector<ContentLoss> LostWhileLoading(const ContentSummary& source);

// What of `reshaping` has anything to change in the source as its summary
// shows it: a walk that would find no list number, no table too wide, no frame
// or no table is not made again.
Reshaping ReshapingFor(const ContentSummary& source, Reshaping reshaping);

// "1 of 1 tables and 12 words": the briefs joined for one line.
QString LossesBrief(const std::vector<ContentLoss>& losses);

// `brief` counts what was linked ("2 images").
QString LinkedNotFetchedText(const QString& brief, int count);

}  // namespace larkspan
