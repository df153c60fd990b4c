/*
 * Turns the page figures kept on each record into an HTML index, an indented JSON report and a
 * one-line summary. Records whose pages are empty are left out of all three. The index and the
 * report list records in MostChangedFirst order: compared ones first, then by ascending similarity
 * and words_on_page, with the stable sort keeping batch order among equals. Count() tallies
 * compared, different and uncompared records for the headline. Paths, reasons and captions are
 * HTML-escaped before they reach the page.
 */
#include "PagesReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Paths.h"

namespace larkspan::cli {

namespace {

// A failed comparison holds "failure" instead of "similarity", so it counts as not compared.
bool IsCompared(const QJsonObject& pages) {
    return pages.contains(QStringLiteral("similarity"));
}

// A record is different when any page is listed as changed or when the page counts differ. For
// example, 9 source pages against 10 output pages counts as different even with no changed pages
// listed.
bool LooksDifferent(const QJsonObject& pages) {
    return IsCompared(pages) &&
           (!pages[QStringLiteral("changed_pages")].toArray().isEmpty() ||
            pages[QStringLiteral("source")] != pages[QStringLiteral("output")]);
}

// Most changed first; a comparison that failed says nothing of its pages.
bool MoreChanged(const FileRecord* a, const FileRecord* b) {
    // When exactly one of the two is compared, a comes first only if it is the compared one.
    if (IsCompared(a->pages) != IsCompared(b->pages)) return IsCompared(a->pages);
    const auto figures = [](const FileRecord* record) {
        return std::make_pair(record->pages[QStringLiteral("similarity")].toDouble(),
                              record->pages[QStringLiteral("words_on_page")].toDouble());
    };
    // Pairs compare in order, so lower similarity comes first and ties go to lower words_on_page:
    // (0.91, 0.80) sorts before (0.91, 0.95), which sorts before (0.97, 0.50).
    return figures(a) < figures(b);
}

struct Tally {
    int compared = 0;
    int different = 0;
    // Converted, but their pages could not be compared.
    int notCompared = 0;
};

Tally Count(const FileRecords& records) {
    Tally tally;
    for (const FileRecord& record : records) {
        // Records with no page figures count nowhere, neither as compared nor as not compared.
        if (record.pages.isEmpty()) continue;
        if (!IsCompared(record.pages)) {
            ++tally.notCompared;
            continue;
        }
        ++tally.compared;
        if (LooksDifferent(record.pages)) ++tally.different;
    }
    return tally;
}

// "2 of 9 documents look different", and how many could not be compared.
QString Counted(const Tally& tally) {
    QString text = QStringLiteral("%1 of %2 documents look different")
                       .arg(tally.different)
                       .arg(tally.compared);
    // For example, a tally of 9 compared, 2 different and 1 not compared gives "2 of 9 documents
    // look different (1 could not be compared)".
    if (tally.notCompared > 0)
        text += QStringLiteral(" (%1 could not be compared)").arg(tally.notCompared);
    return text;
}

// A reason as a sentence of its own, whoever wrote it.
QString Sentence(QString text) {
    // An empty reason stays empty, so the note simply ends after its first sentence.
    if (text.isEmpty()) return text;
    text[0] = text[0].toUpper();
    if (!text.endsWith(u'.')) text += u'.';
    return text;
}

std::vector<const FileRecord*> MostChangedFirst(const FileRecords& records) {
    std::vector<const FileRecord*> compared;
    for (const FileRecord& record : records)
        if (!record.pages.isEmpty()) compared.push_back(&record);
    // A stable sort keeps records that tie in the order the batch listed them.
    std::stable_sort(compared.begin(), compared.end(), MoreChanged);
    return compared;
}

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString Percent(const QJsonValue& share) {
    // The share is a fraction: 0.8765 becomes "87.7&nbsp;%". The non-breaking space keeps the
    // number and its sign on one line.
    return QString::number(share.toDouble() * 100, 'f', 1) + QStringLiteral("&nbsp;%");
}

QString PageNumbers(const QJsonArray& pages) {
    QStringList numbers;
    for (const QJsonValue& page : pages) numbers << QString::number(page.toInt());
    return numbers.isEmpty() ? QStringLiteral("none") : numbers.join(QStringLiteral(", "));
}

QString Figures(const QJsonObject& pages) {
    QString html = QStringLiteral(
                       "<table class=\"figures\"><tr><th>Pages</th><td>%1 in the source, %2 "
                       "in the Word file</td></tr><tr><th>Similarity</th><td>%3</td></tr>"
                       "<tr><th>Words on their page</th><td>%4</td></tr><tr><th>Words "
                       "anywhere</th><td>%5</td></tr><tr><th>Pages that differ</th><td>%6</td>"
                       "</tr></table>\n")
                       .arg(pages[QStringLiteral("source")].toInt())
                       .arg(pages[QStringLiteral("output")].toInt())
                       .arg(pages[QStringLiteral("similarity")].toDouble(), 0, 'f', 3)
                       .arg(Percent(pages[QStringLiteral("words_on_page")]),
                            Percent(pages[QStringLiteral("words_anywhere")]),
                            PageNumbers(pages[QStringLiteral("changed_pages")].toArray()));
    // The count shown is the length of the "pages" array, that is, how many pages were actually
    // compared.
    if (pages[QStringLiteral("cut_short")].toBool())
        html += QStringLiteral("<p class=\"note\">Compared on its first %1 pages only.</p>\n")
                    .arg(pages[QStringLiteral("pages")].toArray().size());
    return html;
}

QString Side(const QJsonValue& file, const QString& caption) {
    // An empty file name draws the .missing box, sized in kStyle, that reads "no such page";
    // otherwise the escaped path becomes the image source.
    const QString picture = file.toString().isEmpty()
                                ? QStringLiteral("<div class=\"missing\">no such page</div>")
                                : QStringLiteral("<img src=\"%1\" alt=\"%2\">")
                                      .arg(Escaped(file.toString()), Escaped(caption));
    return QStringLiteral("<figure>%1<figcaption>%2</figcaption></figure>")
        .arg(picture, Escaped(caption));
}

QString Thumbnails(const QJsonArray& thumbnails) {
    QString html;
    for (const QJsonValue& thumbnail : thumbnails) {
        const int page = thumbnail[QStringLiteral("page")].toInt();
        html += QStringLiteral("<div class=\"pair\">%1%2</div>\n")
                    .arg(Side(thumbnail[QStringLiteral("source")],
                              QStringLiteral("Page %1 of the source").arg(page)),
                         Side(thumbnail[QStringLiteral("output")],
                              QStringLiteral("Page %1 of the Word file").arg(page)));
    }
    return html;
}

QString Document(const FileRecord& record) {
    const QJsonObject& pages = record.pages;
    // The heading is the source's file name, followed by the full source and output paths.
    QString html = QStringLiteral("<section><h2>%1</h2>\n<p class=\"path\">%2<br>%3</p>\n")
                       .arg(Escaped(ExtractFileName(record.source)), Escaped(record.source),
                            Escaped(record.output));
    // An uncompared record shows its failure reason as a note, and neither figures nor thumbnails.
    if (!IsCompared(pages))
        return html + QStringLiteral(
                          "<p class=\"note\">Its pages were not compared. %1</p>"
                          "</section>\n")
                          .arg(Escaped(Sentence(pages[QStringLiteral("failure")].toString())));
    return html + Figures(pages) + Thumbnails(pages[QStringLiteral("thumbnails")].toArray()) +
           QStringLiteral("</section>\n");
}

// The stylesheet is written into the page's head, so the index needs no separate stylesheet file.
constexpr char kStyle[] =
    "body{font-family:sans-serif;margin:2em;color:#222}"
    "section{border-top:1px solid #bbb;padding:1em 0}"
    "h2{font-size:1.1em;margin:0 0 .3em}.path{color:#666;font-size:.85em;margin:0}"
    ".figures th{text-align:left;font-weight:normal;color:#555;padding-right:1em}"
    ".note{color:#8a4b00}.pair{display:flex;gap:1em;margin:.8em 0}"
    "figure{margin:0}figure img,.missing{border:1px solid #999;display:block}"
    ".missing{width:397px;height:561px;display:flex;align-items:center;"
    "justify-content:center;color:#888}figcaption{font-size:.85em;color:#555}";

}  // namespace

QByteArray PagesIndex(const FileRecords& records) {
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<title>Pages compared</title><style>%1</style></head><body>\n"
                       "<h1>Pages compared</h1>\n<p>%2. Most changed first.</p>\n")
                       .arg(QLatin1String(kStyle), Counted(Count(records)));
    for (const FileRecord* record : MostChangedFirst(records)) html += Document(*record);
    // It is encoded as UTF-8 to match the page's meta charset.
    return (html + QStringLiteral("</body></html>\n")).toUtf8();
}

QByteArray PagesReport(const FileRecords& records) {
    QJsonArray documents;
    for (const FileRecord* record : MostChangedFirst(records)) {
        // Each JSON entry holds the record's figures as kept, plus "document" and "word_file"
        // paths.
        QJsonObject entry = record->pages;
        entry.insert(QStringLiteral("document"), record->source);
        entry.insert(QStringLiteral("word_file"), record->output);
        documents.append(entry);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}})
        .toJson(QJsonDocument::Indented);
}

QString PagesSummary(const FileRecords& records, const QString& folder) {
    // The summary points at index.html inside the given folder, which the caller names.
    return QStringLiteral("%1: see %2/index.html").arg(Counted(Count(records)), folder);
}

}  // namespace larkspan::cli
