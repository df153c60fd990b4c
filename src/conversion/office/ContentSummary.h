#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace larkspan {

// What a Writer document holds, as the office sees it after loading: the words
// of all its text and the counts of what stands in it. Taken of a source while
// it is open for the conversion and of the output read back, then compared.
struct ContentSummary {
    // Every word of the body, tables, frames and text boxes, drawing shapes,
    // headers and footers, foot- and endnotes and comments, in the order taken.
    QStringList words;
    // The words of those that page number and page count fields show: the
    // layout sets them, and an output read back is not laid out.
    QStringList pageWords;
    int tables = 0;
    // Tables that follow another table with nothing between: a Word file makes
    // them one with it, every cell kept.
    int adjacentTables = 0;
    // Graphic objects wherever anchored, headers included.
    int images = 0;
    // Charts, formulas and other OLE objects.
    int objects = 0;
    int frames = 0;
    int shapes = 0;
    int footnotes = 0;
    int endnotes = 0;
    int comments = 0;
    // Content the document links to and safe loading never fetches.
    int linkedImages = 0;
    int linkedSections = 0;
    int linkedObjects = 0;
    // After layout; -1 when not counted (an output read back) or the office
    // could not tell. Shown, never compared.
    int pages = -1;

    // Adds the words of text: runs of anything but white space.
    void addText(const QString& text);
    static QStringList wordsOf(const QString& text);

    // The counts, for reports.
    QJsonObject toJson() const;
};

// One thing the output lacks. `brief` is for the one-line warning ("1 of 1
// tables", "12 words"), `text` names it in full.
struct ContentLoss {
    QString brief;
    QString text;
};

struct ContentComparison {
    std::vector<ContentLoss> losses;
    // The source has text and none of its words reached the output.
    bool noTextArrived = false;
};

// What the output lost of the source. Gains are no loss, nor is text that
// moved; sections are not compared (Word 97 has none).
ContentComparison CompareContent(const ContentSummary& source, const ContentSummary& output);

// What the source links to and safe loading never fetched: named, whatever
// the output holds. CompareContent names these too.
std::vector<ContentLoss> LinkedContentLosses(const ContentSummary& source);

// "1 of 1 tables and 12 words": the briefs joined for one line.
QString LossesBrief(const std::vector<ContentLoss>& losses);

// Throws the failure of an output that holds none of the text of `source` (a path).
void RequireSomeTextArrived(const ContentComparison& comparison, const QString& source);

}  // namespace larkspan
