#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "ContentCounts.h"

namespace larkspan {

// What a Writer document holds, as the office sees it after loading: the words
// of all its text and the counts of what stands in it. Taken of a source while
// it is open for the conversion and of the output read back, then compared.
struct ContentSummary : ContentCounts {
    // Every word of the body, tables, frames and text boxes, drawing shapes,
    // headers and footers, foot- and endnotes and comments, in the order taken.
    QStringList words;
    // The words of those that page number and page count fields show: the
    // layout sets them, and an output read back is not laid out.
    QStringList pageWords;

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
