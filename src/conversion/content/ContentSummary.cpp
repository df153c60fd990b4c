#include "ContentSummary.h"

#include <QHash>
#include <algorithm>

#include "Words.h"

namespace larkspan {
namespace {

// Missing words named in a loss, and places; the counts say the rest.
constexpr int kWordsNamed = 5;
constexpr int kPlacesNamed = 3;
// A heading longer than this is cut where a loss names it.
constexpr int kHeadingShown = 40;
// Output words longer than this are not taken apart to find words glued
// together, nor are pieces longer than the second bound looked for: what is
// glued at a section's edge is two ordinary words.
constexpr qsizetype kGluedWordLength = 256;
constexpr qsizetype kGluedPieceLength = 64;

// Each kind has its report key apart from the words users read: rewording a
// message must not rename a key that scripts read.
struct Kind {
    const char* key;
    const char* plural;
    int ContentSummary::*count;
    // What of this kind the output need not hold as such: what the source links
    // to (named apart), or what the format joins to another.
    int ContentSummary::*excused;
};

const Kind kKinds[] = {
    {"tables", "tables", &ContentSummary::tables, &ContentSummary::adjacentTables},
    {"images", "images", &ContentSummary::images, &ContentSummary::linkedImages},
    {"embedded_objects", "embedded objects", &ContentSummary::objects,
     &ContentSummary::linkedObjects},
    {"frames", "frames", &ContentSummary::frames, &ContentSummary::openedFrames},
    {"drawing_shapes", "drawing shapes", &ContentSummary::shapes, nullptr},
    {"footnotes", "footnotes", &ContentSummary::footnotes, nullptr},
    {"endnotes", "endnotes", &ContentSummary::endnotes, nullptr},
    {"comments", "comments", &ContentSummary::comments, nullptr},
};

struct Linked {
    const char* key;
    const char* singular;
    const char* plural;
    int ContentSummary::*count;
};

const Linked kLinked[] = {
    {"linked_images", "linked image", "linked images", &ContentSummary::linkedImages},
    {"linked_sections", "linked section", "linked sections", &ContentSummary::linkedSections},
    {"linked_objects", "linked object", "linked objects", &ContentSummary::linkedObjects},
};

using Counts = QHash<QString, int>;

Counts countsOf(const QStringList& words) {
    Counts counts;
    counts.reserve(words.size());
    for (const QString& word : words) ++counts[word];
    return counts;
}

bool take(Counts& counts, const QString& word) {
    const auto found = counts.find(word);
    if (found == counts.end() || *found <= 0) return false;
    --*found;
    return true;
}

// How the output's unmatched word splits into missing words glued together (a
// paragraph end at a section's edge, cells a format merged), longest pieces
// first; empty when it does not.
QStringList gluedPieces(const QString& word, const Counts& missing, qsizetype longest) {
    const qsizetype length = word.size();
    if (length > kGluedWordLength) return {};
    // from[i]: where the piece that ends at i starts, or -1.
    std::vector<qsizetype> from(static_cast<std::size_t>(length) + 1, -1);
    from[0] = 0;
    for (qsizetype end = 1; end <= length; ++end) {
        for (qsizetype size = std::min(longest, end); size > 0; --size) {
            const qsizetype start = end - size;
            if (from[static_cast<std::size_t>(start)] < 0) continue;
            if (missing.value(word.mid(start, size)) > 0) {
                from[static_cast<std::size_t>(end)] = start;
                break;
            }
        }
    }
    if (from[static_cast<std::size_t>(length)] < 0) return {};
    QStringList pieces;
    for (qsizetype end = length; end > 0; end = from[static_cast<std::size_t>(end)])
        pieces.prepend(word.mid(from[static_cast<std::size_t>(end)],
                                end - from[static_cast<std::size_t>(end)]));
    return pieces.size() > 1 ? pieces : QStringList();
}

// The source's words the output does not hold, by their index in the source,
// in its order. Each word is looked up once; an unmatched output word is taken
// apart once, into pieces of bounded length.
std::vector<qsizetype> missingWords(const QStringList& source, const QStringList& output,
                                    Counts& unmatched) {
    unmatched = countsOf(output);
    std::vector<qsizetype> missing;
    Counts missingCounts;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (take(unmatched, source[i])) continue;
        missing.push_back(i);
        ++missingCounts[source[i]];
    }
    if (missing.empty()) return missing;
    qsizetype longest = 0;
    for (auto it = missingCounts.cbegin(); it != missingCounts.cend(); ++it)
        longest = std::max(longest, it.key().size());
    longest = std::min(longest, kGluedPieceLength);
    Counts arrived;
    QStringList glued = unmatched.keys();
    std::sort(glued.begin(), glued.end());  // the same answer on every run
    for (const QString& word : std::as_const(glued)) {
        for (int copy = unmatched.value(word); copy > 0; --copy) {
            const QStringList pieces = gluedPieces(word, missingCounts, longest);
            if (pieces.isEmpty()) break;
            for (const QString& piece : pieces) {
                take(missingCounts, piece);
                ++arrived[piece];
            }
            take(unmatched, word);
        }
    }
    std::erase_if(missing, [&](qsizetype i) { return take(arrived, source[i]); });
    return missing;
}

QString shortened(const QString& text) {
    return text.size() <= kHeadingShown ? text : text.left(kHeadingShown - 1) + QChar(0x2026);
}

// The places named, in the order first met, at most kPlacesNamed.
QStringList placeNames(const ContentSummary& summary, const std::vector<int>& places) {
    QStringList names;
    for (const int place : places) {
        const QString where = summary.placeText(place);
        if (!names.contains(where)) names << where;
        if (names.size() == kPlacesNamed) break;
    }
    return names;
}

// "under “Intro” (3), in frame “Frame1” (2) and 2 more places".
QString placesOf(const ContentSummary& summary, const std::vector<int>& places) {
    QList<int> order;
    QHash<int, int> counts;
    for (const int place : places)
        if (counts[place]++ == 0) order << place;
    QStringList named;
    for (const int place : order.mid(0, kPlacesNamed)) {
        const QString where = summary.placeText(place);
        named << (order.size() > 1 ? QStringLiteral("%1 (%2)").arg(where).arg(counts[place])
                                   : where);
    }
    QString text = named.join(QStringLiteral(", "));
    if (order.size() > kPlacesNamed)
        text += QStringLiteral(" and %1 more places").arg(order.size() - kPlacesNamed);
    return text;
}

ContentLoss itemsLoss(const ContentSummary& source, const QStringList& items,
                      const std::vector<int>& places, qsizetype total, const char* singular,
                      const char* plural, const char* kind) {
    QStringList named = items.mid(0, kWordsNamed);
    if (items.size() > kWordsNamed) named << QStringLiteral("...");
    const QLatin1String noun(items.size() == 1 ? singular : plural);
    return {QStringLiteral("%1 %2").arg(items.size()).arg(noun),
            QStringLiteral("%1 of %2 %3 (first: %4) %5")
                .arg(items.size())
                .arg(total)
                .arg(QLatin1String(plural), named.join(u' '), placesOf(source, places)),
            QLatin1String(kind),
            items.size(),
            total,
            placeNames(source, places)};
}

// Whether the output holds the table split into tables one after the other, of
// as many rows and of columns that add up to its width: every cell arrived.
bool arrivedSplit(const ContentSummary& output, const ContentSummary::TableShape& table) {
    const auto& shapes = output.tableShapes;
    for (std::size_t first = 0; first < shapes.size(); ++first) {
        int columns = 0;
        for (std::size_t i = first;
             i < shapes.size() && shapes[i].rows == table.rows && columns < table.columns; ++i)
            columns += shapes[i].columns;
        if (columns == table.columns && shapes[first].columns < table.columns) return true;
    }
    return false;
}

// A table the format could not hold as wide as it was: the widest table of the
// output is narrower, and no tables one after the other hold its cells. Its
// cells' words arrived glued or not at all; the table names them.
std::vector<int> narrowedTables(const ContentSummary& source, const ContentSummary& output,
                                std::vector<ContentLoss>& losses) {
    std::vector<int> narrowed;
    if (output.tableShapes.empty()) return narrowed;
    int widest = 0;
    for (const auto& shape : output.tableShapes) widest = std::max(widest, shape.columns);
    for (std::size_t i = 0; i < source.tableShapes.size(); ++i) {
        const int columns = source.tableShapes[i].columns;
        if (columns <= widest || arrivedSplit(output, source.tableShapes[i])) continue;
        narrowed.push_back(static_cast<int>(i));
        // The warning and the report say the same: what of the table is gone.
        const QString brief =
            QStringLiteral("%1 of %2 columns of 1 table").arg(columns - widest).arg(columns);
        losses.push_back({brief,
                          QStringLiteral("%1 (%2 kept)").arg(brief).arg(widest),
                          QStringLiteral("table_columns"),
                          columns - widest,
                          columns,
                          {}});
    }
    return narrowed;
}

// The table a place stands in, or -1.
int tableOf(const ContentSummary& summary, int place) {
    const ContentPlace where = summary.placeAt(place);
    if (where.kind != u"table") return -1;
    bool ok = false;
    const int table = where.detail.section(u' ', 0, 0).toInt(&ok);
    return ok ? table : -1;
}

// Fields are compared by number: a format keeps most, shows them its own way or
// gives them another kind, and turns some into the text they showed. A field
// is lost when the output holds fewer fields and what it showed (if anything)
// is not among the output's unmatched words.
void compareFields(const ContentSummary& source, const ContentSummary& output, Counts& unmatched,
                   std::vector<ContentLoss>& losses) {
    qsizetype deficit =
        static_cast<qsizetype>(source.fields.size()) - static_cast<qsizetype>(output.fields.size());
    if (deficit <= 0) return;
    QHash<QString, int> kept;
    for (const auto& field : output.fields) ++kept[field.kind];
    QStringList lostKinds;
    std::vector<int> lostPlaces;
    for (const auto& field : source.fields) {
        if (deficit <= 0) break;
        if (take(kept, field.kind)) continue;
        const QStringList shown = WordsOf(field.shown);
        Counts trial = unmatched;
        if (std::all_of(shown.begin(), shown.end(),
                        [&](const QString& word) { return take(trial, word); })) {
            unmatched = trial;
            --deficit;
            continue;
        }
        lostKinds << field.kind;
        lostPlaces.push_back(field.place);
    }
    lostKinds = lostKinds.mid(0, deficit);
    lostPlaces.resize(static_cast<std::size_t>(lostKinds.size()));
    if (!lostKinds.isEmpty())
        losses.push_back(itemsLoss(source, lostKinds, lostPlaces, source.fields.size(), "field",
                                   "fields", "fields"));
}

// Fields whose result the layout does not decide: what each shows is compared.
struct ResultKind {
    std::initializer_list<const char*> kinds;
    const char* singular;
    const char* plural;
};

const ResultKind kResultKinds[] = {
    {{"GetReference"}, "cross-reference", "cross-references"},
    {{"SetExpression"}, "sequence number", "sequence numbers"},
    {{"Chapter"}, "chapter field", "chapter fields"},
    {{"DocInfo.Title", "DocInfo.Subject", "DocInfo.KeyWords", "DocInfo.Description",
      "DocInfo.Custom"},
     "document property",
     "document properties"},
    {{"Input"}, "input field", "input fields"},
};

// Fields of the kind that show other text in the output than in the source.
// Only a result the output does not show at all counts; then, where both hold
// as many, each is set beside the one in its place (a figure number one too
// high shifts every reference after it), else each unmatched result beside
// one of the output in order. A field the output lacks, or holds as text, is
// named as a field.
void compareFieldResults(const ContentSummary& source, const ContentSummary& output,
                         std::vector<ContentLoss>& losses) {
    for (const ResultKind& kind : kResultKinds) {
        const auto ofKind = [&](const ContentSummary::Field& field) {
            return std::any_of(kind.kinds.begin(), kind.kinds.end(), [&](const char* name) {
                return field.kind == QLatin1String(name);
            });
        };
        std::vector<int> sourcePlaces;
        QStringList sourceShown, outputShown;
        for (const auto& field : source.fields) {
            if (!ofKind(field)) continue;
            sourceShown << field.shown.simplified();
            sourcePlaces.push_back(field.place);
        }
        for (const auto& field : output.fields)
            if (ofKind(field)) outputShown << field.shown.simplified();
        Counts inOutput = countsOf(outputShown);
        Counts inSource = countsOf(sourceShown);
        std::vector<qsizetype> other;
        for (qsizetype i = 0; i < sourceShown.size(); ++i)
            if (!take(inOutput, sourceShown[i])) other.push_back(i);
        QStringList shownInstead;
        for (const QString& shown : outputShown)
            if (!take(inSource, shown)) shownInstead << shown;
        if (other.empty() || shownInstead.isEmpty()) continue;
        // Pairs of a source result and what the output shows for it.
        std::vector<std::pair<qsizetype, QString>> changed;
        if (sourceShown.size() == outputShown.size()) {
            for (qsizetype i = 0; i < sourceShown.size(); ++i)
                if (sourceShown[i] != outputShown[i]) changed.emplace_back(i, outputShown[i]);
        } else {
            const qsizetype pairs = std::min<qsizetype>(other.size(), shownInstead.size());
            for (qsizetype i = 0; i < pairs; ++i) changed.emplace_back(other[i], shownInstead[i]);
        }
        std::vector<int> places;
        for (const auto& pair : changed)
            places.push_back(sourcePlaces[static_cast<std::size_t>(pair.first)]);
        const auto shown = [](const QString& text) {
            return text.isEmpty() ? QStringLiteral("nothing") : shortened(text);
        };
        const auto count = static_cast<qsizetype>(changed.size());
        const auto total = sourceShown.size();
        const QLatin1String noun(count == 1 ? kind.singular : kind.plural);
        losses.push_back(
            {QStringLiteral("what %1 %2 showed").arg(count).arg(noun),
             QStringLiteral("%1 of %2 %3 %4 other text (first: %5 for %6) %7")
                 .arg(count)
                 .arg(total)
                 .arg(QLatin1String(kind.plural), QLatin1String(count == 1 ? "shows" : "show"),
                      shown(changed.front().second), shown(sourceShown[changed.front().first]),
                      placesOf(source, places)),
             QStringLiteral("field_results"),
             count,
             total,
             placeNames(source, places)});
    }
}

// The number a list label counts with ("12." 12, "b)" 2, "2.1" 1 at its last
// level); 0 when it tells none.
int labelNumber(const QString& label) {
    const QString last = label.section(u'.', -1, -1, QString::SectionSkipEmpty);
    QString digits;
    for (const QChar c : last) {
        if (c.isDigit())
            digits += c;
        else if (!digits.isEmpty())
            break;
    }
    if (!digits.isEmpty()) return digits.toInt();
    for (const QChar c : last)
        if (c.isLetter())
            return c.toLower().unicode() >= u'a' && c.toLower().unicode() <= u'z'
                       ? c.toLower().unicode() - u'a' + 1
                       : 0;
    return 0;
}

// A list label is lost when the output shows fewer, or where the output counts
// on past the source's number: a list that started again in the source
// continues in the Word file. An output that counts lower is how the office
// reads back a Word file's list without laying it out (every item "1."), which
// a reader of the Word file never sees.
void compareLabels(const ContentSummary& source, const ContentSummary& output,
                   std::vector<ContentLoss>& losses) {
    QStringList lost;
    std::vector<int> places;
    const auto lose = [&](qsizetype i) {
        lost << source.labels[i];
        places.push_back(source.labelPlaces[static_cast<std::size_t>(i)]);
    };
    if (output.labels.size() < source.labels.size()) {
        Counts available = countsOf(output.labels);
        for (qsizetype i = 0; i < source.labels.size(); ++i)
            if (!take(available, source.labels[i])) lose(i);
    } else {
        for (qsizetype i = 0; i < source.labels.size(); ++i) {
            const int was = labelNumber(source.labels[i]);
            if (source.labels[i] != output.labels[i] && was > 0 &&
                labelNumber(output.labels[i]) > was)
                lose(i);
        }
    }
    if (!lost.isEmpty())
        losses.push_back(itemsLoss(source, lost, places, source.labels.size(), "list number",
                                   "list numbers", "list_numbers"));
}

// A frame a Word 2007 file keeps comes back as a drawing shape with a text
// box: the output's text boxes beyond the source's stand for its missing
// frames, and are no drawing shapes of the source's. What the frame held is
// compared word by word.
int framesAsTextBoxes(const ContentSummary& source, const ContentSummary& output) {
    const int missing = source.frames - source.openedFrames - output.frames;
    const int surplus = output.textBoxes - source.textBoxes;
    return std::max(0, std::min(missing, surplus));
}

// The reverse, read by the program's own reader: a drawing shape with text, which
// a Word 97 file keeps as a text box, is read as a frame. The output's frames
// beyond the source's stand for its missing shapes; their words are compared
// word by word.
int textShapesAsFrames(const ContentSummary& source, const ContentSummary& output) {
    const int missing = source.shapes - output.shapes;
    const int surplus = output.frames - (source.frames - source.openedFrames);
    return std::max(0, std::min(missing, surplus));
}

// Words the source's own XML holds beyond the loaded document's (headers and
// footers aside, which that XML leaves out), when those words are missing from
// it too.
void writtenWordsLoss(const ContentSummary& source, std::vector<ContentLoss>& losses) {
    const WrittenContent& written = *source.written;
    Counts loaded;
    qsizetype loadedWords = 0;
    for (qsizetype i = 0; i < source.words.size(); ++i) {
        const QString kind = source.placeAt(source.wordPlaces[static_cast<std::size_t>(i)]).kind;
        if (kind == u"header" || kind == u"footer") continue;
        ++loaded[source.words[i]];
        ++loadedWords;
    }
    QStringList missing;
    qsizetype missingCount = 0;
    for (const QString& word : written.distinctWords) {
        const int shortBy = written.wordCounts.value(word) - loaded.value(word);
        if (shortBy <= 0) continue;
        missingCount += shortBy;
        if (missing.size() <= kWordsNamed) missing << word;
    }
    const qsizetype lost = std::min(missingCount, written.words - loadedWords);
    if (lost <= 0) return;
    QStringList named = missing.mid(0, kWordsNamed);
    if (missing.size() > kWordsNamed) named << QStringLiteral("...");
    losses.push_back({QStringLiteral("%1 %2 while loading")
                          .arg(lost)
                          .arg(QLatin1String(lost == 1 ? "word" : "words")),
                      QStringLiteral("%1 of %2 words (first: %3) lost while loading the source")
                          .arg(lost)
                          .arg(written.words)
                          .arg(named.join(u' ')),
                      QStringLiteral("words_while_loading"),
                      lost,
                      written.words,
                      {}});
}

// Tables the loaded document holds narrower than the XML wrote them, widest
// against widest: the loaded document's headers may add tables, never take.
void writtenTablesLoss(const ContentSummary& source, std::vector<ContentLoss>& losses) {
    std::vector<int> written = source.written->tableWidths;
    std::vector<int> loaded;
    for (const auto& shape : source.tableShapes) loaded.push_back(shape.columns);
    std::sort(written.rbegin(), written.rend());
    std::sort(loaded.rbegin(), loaded.rend());
    if (written.size() > loaded.size()) {
        const std::size_t gone = written.size() - loaded.size();
        losses.push_back({QStringLiteral("%1 %2 while loading")
                              .arg(gone)
                              .arg(QLatin1String(gone == 1 ? "table" : "tables")),
                          QStringLiteral("%1 of %2 tables lost while loading the source")
                              .arg(gone)
                              .arg(written.size()),
                          QStringLiteral("tables_while_loading"),
                          static_cast<qint64>(gone),
                          static_cast<qint64>(written.size()),
                          {}});
    }
    for (std::size_t i = 0; i < std::min(written.size(), loaded.size()); ++i) {
        const int width = loaded[i];
        if (written[i] <= width) continue;
        const QString lost =
            QStringLiteral("%1 of %2 columns of 1 table").arg(written[i] - width).arg(written[i]);
        losses.push_back(
            {lost + QStringLiteral(" while loading"),
             QStringLiteral("%1 lost while loading the source (%2 loaded)").arg(lost).arg(width),
             QStringLiteral("table_columns_while_loading"),
             written[i] - width,
             written[i],
             {}});
    }
}

}  // namespace

QString LinkedNotFetchedText(const QString& brief, int count) {
    return QStringLiteral("%1 %2 not fetched: linked files are never read")
        .arg(brief, count == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

void ContentSummary::addText(const QString& text, int place) {
    const QStringList taken = WordsOf(text);
    words << taken;
    wordPlaces.insert(wordPlaces.end(), static_cast<std::size_t>(taken.size()), place);
}

ContentPlace ContentSummary::placeAt(int place) const {
    if (place < 0 || static_cast<std::size_t>(place) >= places.size()) return {};
    return places[static_cast<std::size_t>(place)];
}

QString ContentSummary::placeText(int place) const {
    const auto& [kind, detail, heading] = placeAt(place);
    const QString under = heading.isEmpty()
                              ? QStringLiteral("in the body")
                              : QStringLiteral("under \u201c%1\u201d").arg(shortened(heading));
    if (kind == u"body") return under;
    if (kind == u"table") {
        const QString within = detail.section(u' ', 1);
        if (within.startsWith(QStringLiteral("frame ")))
            return QStringLiteral("in a table in frame \u201c%1\u201d").arg(within.mid(6));
        if (!within.isEmpty())
            return QStringLiteral("in a table in a %1").arg(within.section(u' ', 0, 0));
        return QStringLiteral("in a table ") + under;
    }
    if (kind == u"frame") return QStringLiteral("in frame \u201c%1\u201d").arg(detail);
    if (kind == u"header" || kind == u"footer")
        return QStringLiteral("in the %1 of page style \u201c%2\u201d").arg(kind, detail);
    if (kind == u"footnote" || kind == u"endnote" || kind == u"comment")
        return QStringLiteral("in a ") + kind;
    if (kind == u"shape")
        return detail.isEmpty() ? QStringLiteral("in a drawing shape")
                                : QStringLiteral("in drawing shape \u201c%1\u201d").arg(detail);
    return QStringLiteral("in the document");
}

QJsonObject ContentSummary::toJson() const {
    QJsonObject counts{
        {QStringLiteral("words"), static_cast<int>(words.size())},
        {QStringLiteral("fields"), static_cast<int>(fields.size())},
        {QStringLiteral("list_numbers"), static_cast<int>(labels.size())},
        {QStringLiteral("text_boxes"), textBoxes},
        {QStringLiteral("words_as_written"),
         written ? QJsonValue(static_cast<qint64>(written->words)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("pages"), pages < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(pages)}};
    for (const Kind& kind : kKinds) counts.insert(QLatin1String(kind.key), this->*kind.count);
    for (const Linked& linked : kLinked)
        counts.insert(QLatin1String(linked.key), this->*linked.count);
    return counts;
}

ContentComparison CompareContent(const ContentSummary& source, const ContentSummary& output) {
    ContentComparison comparison;
    std::vector<int> narrowed = narrowedTables(source, output, comparison.losses);
    Counts unmatched;
    std::vector<qsizetype> missing = missingWords(source.words, output.words, unmatched);
    comparison.noTextArrived =
        !source.words.isEmpty() && missing.size() == static_cast<std::size_t>(source.words.size());
    std::erase_if(missing, [&](qsizetype i) {
        const int table = tableOf(source, source.wordPlaces[static_cast<std::size_t>(i)]);
        return table >= 0 && std::find(narrowed.begin(), narrowed.end(), table) != narrowed.end();
    });
    if (!missing.empty()) {
        QStringList lost;
        std::vector<int> places;
        for (const qsizetype i : missing) {
            lost << source.words[i];
            places.push_back(source.wordPlaces[static_cast<std::size_t>(i)]);
        }
        comparison.losses.push_back(
            itemsLoss(source, lost, places, source.words.size(), "word", "words", "words"));
    }
    compareFields(source, output, unmatched, comparison.losses);
    if (output.storedFieldResults) compareFieldResults(source, output, comparison.losses);
    compareLabels(source, output, comparison.losses);

    const int asTextBoxes = framesAsTextBoxes(source, output);
    const int asFrames = textShapesAsFrames(source, output);
    for (const Kind& kind : kKinds) {
        const int expected = source.*kind.count - (kind.excused ? source.*kind.excused : 0);
        int arrived = output.*kind.count;
        if (kind.count == &ContentSummary::frames) arrived += asTextBoxes - asFrames;
        if (kind.count == &ContentSummary::shapes) arrived += asFrames - asTextBoxes;
        const int lost = expected - arrived;
        if (lost <= 0) continue;
        const QString text = QStringLiteral("%1 of %2 %3")
                                 .arg(lost)
                                 .arg(source.*kind.count)
                                 .arg(QLatin1String(kind.plural));
        comparison.losses.push_back(
            {text, text, QLatin1String(kind.key), lost, source.*kind.count, {}});
    }
    const std::vector<ContentLoss> linked = LinkedContentLosses(source);
    comparison.losses.insert(comparison.losses.end(), linked.begin(), linked.end());
    const std::vector<ContentLoss> whileLoading = LostWhileLoading(source);
    comparison.losses.insert(comparison.losses.end(), whileLoading.begin(), whileLoading.end());
    return comparison;
}

std::vector<ContentLoss> LinkedContentLosses(const ContentSummary& source) {
    std::vector<ContentLoss> losses;
    for (const Linked& linked : kLinked) {
        const int count = source.*linked.count;
        if (count <= 0) continue;
        const QString brief = QStringLiteral("%1 %2").arg(count).arg(
            QLatin1String(count == 1 ? linked.singular : linked.plural));
        losses.push_back({brief,
                          LinkedNotFetchedText(brief, count),
                          QLatin1String(linked.key),
                          count,
                          count,
                          {}});
    }
    return losses;
}

std::vector<ContentLoss> LostWhileLoading(const ContentSummary& source) {
    std::vector<ContentLoss> losses;
    if (!source.written) return losses;
    writtenWordsLoss(source, losses);
    writtenTablesLoss(source, losses);
    return losses;
}

Reshaping ReshapingFor(const ContentSummary& source, Reshaping reshaping) {
    // Only a list showing a number or a letter starts again with another one.
    if (source.labels.isEmpty()) reshaping.restartLists = false;
    if (std::none_of(source.tableShapes.begin(), source.tableShapes.end(),
                     [&](const ContentSummary::TableShape& table) {
                         return table.columns > reshaping.widestTable;
                     }))
        reshaping.widestTable = 0;
    if (source.frames == 0) {
        reshaping.openFramesHoldingFrames = false;
        reshaping.freeTablesInFrames = false;
        reshaping.setPicturesApart = false;
    }
    if (source.images == 0) reshaping.setPicturesApart = false;
    if (source.tables == 0) reshaping.dropBreaksInCells = false;
    return reshaping;
}

QString LossesBrief(const std::vector<ContentLoss>& losses) {
    QStringList briefs;
    for (const ContentLoss& loss : losses) briefs << loss.brief;
    if (briefs.size() < 2) return briefs.join(QString());
    const QString last = briefs.takeLast();
    return briefs.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

}  // namespace larkspan
