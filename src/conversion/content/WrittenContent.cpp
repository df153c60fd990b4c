/*
 * Reads the words and table widths that an OpenDocument text's own XML holds, from a flat XML file
 * or from a package's content.xml. Reader walks the stream once, calling start and end for each
 * element. skipped_ counts how deep it is inside a left-out element, so that element's text and
 * all its children are ignored. paragraphs_ stacks the text of each open paragraph or heading,
 * whose words are counted when it closes, and tables_ stacks a cell counter for each open table.
 */
#include "WrittenContent.h"

#include <QXmlStreamReader>
#include <algorithm>

#include "Words.h"
#include "conversion/ZipPackage.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// OpenDocument's namespaces, and those of the older StarOffice files.
enum class Space { kOther, kOffice, kText, kTable, kDraw };

// Both the OpenDocument URI and the older one map to the same Space; any other URI gives kOther,
// which holdsWords rejects, so such an element is skipped with everything inside it.
Space spaceOf(QStringView uri) {
    static const std::pair<const char16_t*, Space> known[] = {
        {u"urn:oasis:names:tc:opendocument:xmlns:office:1.0", Space::kOffice},
        {u"http://openoffice.org/2000/office", Space::kOffice},
        {u"urn:oasis:names:tc:opendocument:xmlns:text:1.0", Space::kText},
        {u"http://openoffice.org/2000/text", Space::kText},
        {u"urn:oasis:names:tc:opendocument:xmlns:table:1.0", Space::kTable},
        {u"http://openoffice.org/2000/table", Space::kTable},
        {u"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", Space::kDraw},
        {u"http://openoffice.org/2000/drawing", Space::kDraw},
    };
    for (const auto& [name, space] : known)
        if (uri == QStringView(name)) return space;
    return Space::kOther;
}

// Exact, case-sensitive comparison of the local name with each listed name.
bool isOneOf(QStringView name, std::initializer_list<const char16_t*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char16_t* known) { return name == QStringView(known); });
}

// Elements whose text the loaded document gives among its words.
bool holdsWords(Space space, QStringView name) {
    switch (space) {
        case Space::kOffice:
            return isOneOf(name, {u"document", u"document-content", u"body", u"text"});
        case Space::kText:
            return isOneOf(name, {u"p", u"h", u"span", u"a", u"list", u"list-item", u"list-header",
                                  u"ordered-list", u"unordered-list", u"section", u"note",
                                  u"note-body", u"footnote", u"footnote-body", u"endnote",
                                  u"endnote-body", u"ruby", u"ruby-base", u"meta"});
        // Every table element except covered-table-cell holds words, so table, table-row and
        // table-cell all reach the counting in start.
        case Space::kTable:
            // Covered cells are merged away: what they hold is not the loaded cell's.
            return name != u"covered-table-cell";
        case Space::kDraw:
            return isOneOf(name, {u"frame", u"text-box", u"a", u"g", u"custom-shape", u"rect",
                                  u"ellipse", u"circle", u"polygon", u"polyline", u"path",
                                  u"regular-polygon", u"caption", u"connector", u"line"});
        case Space::kOther:
            break;
    }
    return false;
}

// Text elements left out that do not break a word either: the loaded document
// shows what they mark apart (note numbers, list labels, index entries) or
// nothing at all. Every other text element left out is a field, which breaks
// the words around it as the loaded document's fields do.
bool breaksNoWord(QStringView name) {
    return isOneOf(name, {u"note-citation",
                          u"footnote-citation",
                          u"endnote-citation",
                          u"number",
                          u"ruby-text",
                          u"soft-page-break",
                          u"bookmark",
                          u"bookmark-start",
                          u"bookmark-end",
                          u"reference-mark",
                          u"reference-mark-start",
                          u"reference-mark-end",
                          u"toc-mark",
                          u"toc-mark-start",
                          u"toc-mark-end",
                          u"alphabetical-index-mark",
                          u"alphabetical-index-mark-start",
                          u"alphabetical-index-mark-end",
                          u"user-index-mark",
                          u"user-index-mark-start",
                          u"user-index-mark-end",
                          u"change",
                          u"change-start",
                          u"change-end",
                          u"tracked-changes"});
}

class Reader {
public:
    explicit Reader(const QByteArray& xml) : xml_(xml) {}

    std::optional<WrittenContent> read() {
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::StartElement:
                    start();
                    break;
                case QXmlStreamReader::EndElement:
                    end();
                    break;
                case QXmlStreamReader::Characters:
                    // Text goes only to the innermost open paragraph, and only outside left-out
                    // elements; text in a cell or frame with no paragraph around it is not
                    // counted.
                    if (skipped_ == 0 && !paragraphs_.empty()) paragraphs_.back() += xml_.text();
                    break;
                default:
                    break;
            }
        }
        // An error anywhere drops everything read so far, not just what follows it.
        if (xml_.hasError()) return std::nullopt;
        return std::move(content_);
    }

private:
    void start() {
        // Inside a left-out element each start only deepens the count, so end can unwind it
        // without looking at names.
        if (skipped_ > 0) {
            ++skipped_;
            return;
        }
        const Space space = spaceOf(xml_.namespaceUri());
        const QStringView name = xml_.name();
        // Spaces, tabs and line breaks stand for white space: the added space keeps the words on
        // either side apart, and the element is skipped so its end is taken by the skip branch.
        if (space == Space::kText && isOneOf(name, {u"s", u"tab", u"line-break"})) {
            separate();
            ++skipped_;
            return;
        }
        if (!holdsWords(space, name)) {
            // A left-out text element outside breaksNoWord's list splits words like a field; a
            // bookmark between "foo" and "bar" leaves "foobar" as one word.
            if (space == Space::kText && !breaksNoWord(name)) separate();
            ++skipped_;
            return;
        }
        // A paragraph inside another, such as one in a frame anchored in it, gets its own buffer
        // on top, so its words are counted apart from the outer one's and before them.
        if (space == Space::kText && isOneOf(name, {u"p", u"h"})) paragraphs_.emplace_back();
        if (space == Space::kTable && name == u"table") tables_.push_back({});
        // Each row restarts the count; the widest is taken when the row ends.
        if (space == Space::kTable && name == u"table-row" && !tables_.empty())
            tables_.back().row = 0;
        if (space == Space::kTable && name == u"table-cell" && !tables_.empty()) {
            bool ok = false;
            const int repeated =
                xml_.attributes()
                    .value(xml_.namespaceUri().toString(), "number-columns-repeated")
                    .toInt(&ok);
            // A cell counts number-columns-repeated times, clamped to 1..kRepeatLimit, and once
            // when the value is missing or unreadable: a cell repeated 3 times and then a plain
            // cell make a row of 4. The attribute is looked up in the cell's own namespace, so
            // both URIs work. Covered cells were skipped earlier and never count.
            tables_.back().row += ok ? std::clamp(repeated, 1, kRepeatLimit) : 1;
        }
    }

    void end() {
        // Each end inside a left-out element, its own end last, undoes one step and brings the
        // count back to 0.
        if (skipped_ > 0) {
            --skipped_;
            return;
        }
        const Space space = spaceOf(xml_.namespaceUri());
        const QStringView name = xml_.name();
        // The closing paragraph's text becomes words only now, so a word split across spans within
        // it stays whole.
        if (space == Space::kText && isOneOf(name, {u"p", u"h"}) && !paragraphs_.empty()) {
            addWords(paragraphs_.back());
            paragraphs_.pop_back();
        }
        // Nested tables have their own entries, so their rows never touch the outer table's
        // counter.
        if (space == Space::kTable && name == u"table-row" && !tables_.empty())
            tables_.back().widest = std::max(tables_.back().widest, tables_.back().row);
        if (space == Space::kTable && name == u"table" && !tables_.empty()) {
            // Widths are appended as tables end, so a nested table's width comes before its outer
            // table's.
            content_.tableWidths.push_back(tables_.back().widest);
            tables_.pop_back();
        }
    }

    void separate() {
        // Outside any paragraph there is no text to keep apart, so nothing is added.
        if (!paragraphs_.empty()) paragraphs_.back() += u' ';
    }

    void addWords(const QString& text) {
        for (const QString& word : WordsOf(text)) {
            ++content_.words;
            // The post-increment gives 0 only on a word's first sighting, when it joins
            // distinctWords, which keeps first-met order.
            if (content_.wordCounts[word]++ == 0) content_.distinctWords << word;
        }
    }

    // A cell repeated more often than this is no table a person made.
    static constexpr int kRepeatLimit = 1 << 20;

    // row is the cells seen so far in the open row; widest is the largest row that has ended.
    struct Table {
        int row = 0;
        int widest = 0;
    };

    QXmlStreamReader xml_;
    // The depth inside an element whose text is left out.
    int skipped_ = 0;
    // The text of each paragraph open, a frame's inside its anchor's.
    std::vector<QString> paragraphs_;
    std::vector<Table> tables_;
    WrittenContent content_;
};

// A flat document is one XML file; anything else is looked at as a package.
bool isFlatDocument(const QByteArray& start) {
    // After leading white space is dropped, a declaration, a declaration after a UTF-8 byte order
    // mark, or a root element without declaration marks a flat file; anything else, a zip
    // included, goes to ZipPackage.
    const QByteArray trimmed = start.trimmed();
    return trimmed.startsWith("<?xml") || trimmed.startsWith("\xEF\xBB\xBF<?xml") ||
           trimmed.startsWith("<office:document");
}

}  // namespace

// A fresh Reader for each call, so nothing carries from one document to the next.
std::optional<WrittenContent> WrittenContentOf(const QByteArray& xml) {
    return Reader(xml).read();
}

std::optional<WrittenContent> ReadWrittenContent(const QString& path) {
    // Only the first 64 bytes are needed to tell a flat file from a package.
    const std::optional<QByteArray> start = ReadFileBytes(path, 64);
    if (!start) return std::nullopt;
    if (isFlatDocument(*start)) {
        // Asking for one byte past kXmlLimit lets the size check tell a file longer than the limit
        // from one exactly at it.
        const std::optional<QByteArray> xml = ReadFileBytes(path, WrittenContent::kXmlLimit + 1);
        if (!xml || xml->size() > WrittenContent::kXmlLimit) return std::nullopt;
        return WrittenContentOf(*xml);
    }
    const ZipPackage package(path);
    if (!package.isValid()) return std::nullopt;
    // A package with no content.xml readable within the limit gives nullopt, like a broken
    // package.
    const std::optional<QByteArray> xml = package.read("content.xml", WrittenContent::kXmlLimit);
    if (!xml) return std::nullopt;
    return WrittenContentOf(*xml);
}

}  // namespace larkspan
