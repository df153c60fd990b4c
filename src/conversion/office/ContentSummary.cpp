#include "ContentSummary.h"

#include "platform/Failure.h"
#include "platform/Paths.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace larkspan {
namespace {

// Missing words named in a loss; the count says the rest.
constexpr int kWordsNamed = 5;

// Invisible characters that a format keeps or drops at will (soft hyphens,
// zero-width spaces and joiners, the office's anchor marks) split no word and
// make none.
bool isInvisible(QChar c) {
    return c.category() == QChar::Other_Format || c == QChar(0xFFFC) ||
           (c.unicode() >= 0xFFF9 && c.unicode() <= 0xFFFB);
}

struct Kind {
    const char* plural;
    int ContentSummary::*count;
    // What of this kind the output need not hold as such: what the source links
    // to (named apart), or what the format joins to another.
    int ContentSummary::*excused;
};

const Kind kKinds[] = {
    {"tables", &ContentSummary::tables, &ContentSummary::adjacentTables},
    {"images", &ContentSummary::images, &ContentSummary::linkedImages},
    {"embedded objects", &ContentSummary::objects, &ContentSummary::linkedObjects},
    {"frames", &ContentSummary::frames, nullptr},
    {"drawing shapes", &ContentSummary::shapes, nullptr},
    {"footnotes", &ContentSummary::footnotes, nullptr},
    {"endnotes", &ContentSummary::endnotes, nullptr},
    {"comments", &ContentSummary::comments, nullptr},
};

struct Linked {
    const char* singular;
    const char* plural;
    int ContentSummary::*count;
};

const Linked kLinked[] = {
    {"linked image", "linked images", &ContentSummary::linkedImages},
    {"linked section", "linked sections", &ContentSummary::linkedSections},
    {"linked object", "linked objects", &ContentSummary::linkedObjects},
};

// Past this many pairs of unmatched words the second look is not taken: a
// whole lost document needs no finer proof.
constexpr qsizetype kJoinedWordPairs = 4'000'000;

// Takes word's characters, in order, out of text; false (text unchanged) when
// they are not all there.
bool takeInOrder(const QString& word, QString& text) {
    QList<qsizetype> at;
    qsizetype from = 0;
    for (const QChar c : word) {
        from = text.indexOf(c, from);
        if (from < 0) return false;
        at << from++;
    }
    for (auto i = at.size(); i-- > 0;) text.remove(at[i], 1);
    return true;
}

// The source's words the output does not hold, as often as they are missing,
// in the source's order. A word not found whole has still arrived when its
// characters stand in order in an output word that matched nothing: the Word
// file joined it to its neighbour (a paragraph end at a section's edge) or a
// field wrote its result within it.
QStringList missingWords(const QStringList& source, const QStringList& output) {
    QHash<QString, int> available;
    for (const QString& word : output) ++available[word];
    QStringList missing;
    for (const QString& word : source) {
        auto found = available.find(word);
        if (found != available.end() && *found > 0)
            --*found;
        else
            missing << word;
    }
    QStringList unmatched;
    for (auto it = available.cbegin(); it != available.cend(); ++it)
        for (int i = 0; i < it.value(); ++i) unmatched << it.key();
    if (missing.isEmpty() || unmatched.isEmpty() ||
        missing.size() * unmatched.size() > kJoinedWordPairs)
        return missing;
    std::sort(unmatched.begin(), unmatched.end());  // the same answer on every run
    QStringList stillMissing;
    for (const QString& word : missing) {
        const bool arrived = std::any_of(unmatched.begin(), unmatched.end(),
                                         [&](QString& text) { return takeInOrder(word, text); });
        if (!arrived) stillMissing << word;
    }
    return stillMissing;
}

// A word without what page fields showed in it: "1/1" is "/".
QString withoutPageTexts(QString word, const QSet<QString>& pageTexts) {
    for (const QString& page : pageTexts)
        if (!page.isEmpty()) word.remove(page);
    return word;
}

// Takes out of missing what only page number and page count fields made: a
// field's number alone ("1"), once for each such field, or a word they stood in
// that the output holds with its own page fields' numbers ("1/1" as "0/1").
void excusePageFields(QStringList& missing, const ContentSummary& source,
                      const ContentSummary& output) {
    if (source.pageWords.isEmpty()) return;
    QStringList pages = source.pageWords;
    const QSet<QString> sourceTexts(source.pageWords.begin(), source.pageWords.end());
    const QSet<QString> outputTexts(output.pageWords.begin(), output.pageWords.end());
    QSet<QString> outputRests;
    for (const QString& word : output.words) {
        const QString rest = withoutPageTexts(word, outputTexts);
        if (rest != word) outputRests << rest;
    }
    QStringList stillMissing;
    for (const QString& word : missing) {
        if (pages.removeOne(word)) continue;
        const QString rest = withoutPageTexts(word, sourceTexts);
        if (rest != word && !rest.isEmpty() &&
            (outputRests.contains(rest) || output.words.contains(rest)))
            continue;
        stillMissing << word;
    }
    missing = stillMissing;
}

ContentLoss wordLoss(const QStringList& missing, qsizetype total) {
    QStringList named = missing.mid(0, kWordsNamed);
    if (missing.size() > kWordsNamed) named << QStringLiteral("...");
    return {QStringLiteral("%1 %2")
                .arg(missing.size())
                .arg(missing.size() == 1 ? QStringLiteral("word") : QStringLiteral("words")),
            QStringLiteral("%1 of %2 words (first: %3)")
                .arg(missing.size())
                .arg(total)
                .arg(named.join(u' '))};
}

}  // namespace

void ContentSummary::addText(const QString& text) {
    words << wordsOf(text);
}

QStringList ContentSummary::wordsOf(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (isInvisible(c)) continue;
        if (c.isSpace()) {
            if (!word.isEmpty()) words << std::exchange(word, QString());
            continue;
        }
        word += c;
    }
    if (!word.isEmpty()) words << word;
    return words;
}

QJsonObject ContentSummary::toJson() const {
    QJsonObject counts{
        {QStringLiteral("words"), static_cast<int>(words.size())},
        {QStringLiteral("pages"), pages < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(pages)}};
    for (const Kind& kind : kKinds)
        counts.insert(QString::fromLatin1(kind.plural).replace(u' ', u'_'), this->*kind.count);
    for (const Linked& linked : kLinked)
        counts.insert(QString::fromLatin1(linked.plural).replace(u' ', u'_'), this->*linked.count);
    return counts;
}

ContentComparison CompareContent(const ContentSummary& source, const ContentSummary& output) {
    ContentComparison comparison;
    QStringList missing = missingWords(source.words, output.words);
    const bool noneArrived = !source.words.isEmpty() && missing.size() == source.words.size();
    excusePageFields(missing, source, output);
    if (!missing.isEmpty()) comparison.losses.push_back(wordLoss(missing, source.words.size()));
    comparison.noTextArrived = noneArrived && !missing.isEmpty();

    for (const Kind& kind : kKinds) {
        const int expected = source.*kind.count - (kind.excused ? source.*kind.excused : 0);
        const int lost = expected - output.*kind.count;
        if (lost <= 0) continue;
        const QString text = QStringLiteral("%1 of %2 %3")
                                 .arg(lost)
                                 .arg(source.*kind.count)
                                 .arg(QLatin1String(kind.plural));
        comparison.losses.push_back({text, text});
    }
    const std::vector<ContentLoss> linked = LinkedContentLosses(source);
    comparison.losses.insert(comparison.losses.end(), linked.begin(), linked.end());
    return comparison;
}

std::vector<ContentLoss> LinkedContentLosses(const ContentSummary& source) {
    std::vector<ContentLoss> losses;
    for (const Linked& linked : kLinked) {
        const int count = source.*linked.count;
        if (count <= 0) continue;
        const QString brief = QStringLiteral("%1 %2").arg(count).arg(
            QLatin1String(count == 1 ? linked.singular : linked.plural));
        losses.push_back(
            {brief, QStringLiteral("%1 %2 not fetched: linked files are never read")
                        .arg(brief, count == 1 ? QStringLiteral("was") : QStringLiteral("were"))});
    }
    return losses;
}

QString LossesBrief(const std::vector<ContentLoss>& losses) {
    QStringList briefs;
    for (const ContentLoss& loss : losses) briefs << loss.brief;
    if (briefs.size() < 2) return briefs.join(QString());
    const QString last = briefs.takeLast();
    return briefs.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

void RequireSomeTextArrived(const ContentComparison& comparison, const QString& source) {
    if (comparison.noTextArrived)
        throw Failure(FailureNumber::kAutomationError,
                      QStringLiteral("The output of %1 holds none of its text: nothing was put "
                                     "in place.")
                          .arg(ExtractFileName(source)));
}

}  // namespace larkspan
