#include "UnoContent.h"

#include <algorithm>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/embed/XLinkageSupport.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/WrappedTargetException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ReferenceFieldPart.hpp>
#include <com/sun/star/text/SectionFileLink.hpp>
#include <com/sun/star/text/XEndnotesSettingsSupplier.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <iterator>
#include <rtl/character.hxx>
#include <rtl/ustrbuf.hxx>

#include "UnoPageStyles.h"
#include "UnoWalk.h"
#include "WorkTicker.h"

namespace larkspan::uno {
namespace {

using css::beans::XPropertySet;
using css::container::XIndexAccess;
using css::container::XNameAccess;
// Header and footer texts that no page shows.
using Unseen = std::vector<Reference<css::text::XText>>;

// Whether a list label shows a number or a letter, not a bullet. Outside ASCII
// only the symbol blocks and the private use area (a symbol font's bullets)
// count as bullets: other scripts number with their own letters.
bool hasLetterOrDigit(const OUString& text) {
    for (sal_Int32 i = 0; i < text.getLength();) {
        const sal_uInt32 c = text.iterateCodePoints(&i);
        if (c < 0x80) {
            if (rtl::isAsciiAlphanumeric(c)) return true;
            continue;
        }
        const bool symbol = c == 0xB7 || (c >= 0x2000 && c <= 0x2BFF) ||
                            (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
        if (!symbol) return true;
    }
    return false;
}

// The kind of a field: the last part of its service's name ("GetReference",
// "DocInfo.Title").
OUString fieldKind(const Reference<XInterface>& field) {
    const Reference<css::lang::XServiceInfo> info(field, UNO_QUERY);
    if (!info.is()) return "Field";
    for (const OUString& name : info->getSupportedServiceNames()) {
        for (const char* prefix : {"com.sun.star.text.textfield.", "com.sun.star.text.TextField."})
            if (name.startsWithIgnoreAsciiCase(OUString::createFromAscii(prefix)))
                return name.copy(static_cast<sal_Int32>(std::char_traits<char>::length(prefix)));
    }
    return "Field";
}

// A reference to where its target stands on paper is drawn by the layout, as a
// page number is: it is counted apart from references that show the target.
OUString shownKind(const Reference<XInterface>& field) {
    const OUString kind = fieldKind(field);
    if (kind != "GetReference") return kind;
    const auto part = optionalProperty<sal_Int16>(field, "ReferenceFieldPart", sal_Int16(-1));
    return part == css::text::ReferenceFieldPart::PAGE ||
                   part == css::text::ReferenceFieldPart::PAGE_DESC
               ? OUString("GetReference.Page")
               : kind;
}

// Walks texts paragraph by paragraph and portion by portion, as a reader meets
// them: tables cell by cell (nested ones too: the body's text leaves out a table
// that opens it), and each paragraph's literal text apart from its fields and
// list number.
class Walker {
public:
    explicit Walker(CollectedContent& content) : content_(content) {}

    void walk(const Reference<css::text::XText>& text, const OUString& kind, const OUString& detail,
              bool isBody) {
        const Reference<css::container::XEnumerationAccess> paragraphs(text, UNO_QUERY);
        if (!paragraphs.is()) {
            if (text.is()) add(text->getString(), CollectedContent::kTextTag, place(kind, detail));
            return;
        }
        bool afterTable = false;
        forEachElement(text, [&](const Reference<XInterface>& paragraph) {
            const Reference<css::text::XTextTable> table(paragraph, UNO_QUERY);
            if (isBody && table.is() && afterTable) ++content_.adjacentTables;
            afterTable = table.is();
            if (table.is())
                walkTable(table, kind == "body" ? OUString() : kind + " " + detail);
            else
                walkParagraph(paragraph, kind, detail, isBody);
        });
    }

    // A text with no paragraphs of its own to walk (a comment's content).
    void add(const OUString& text, const char* tag, sal_Int32 at) {
        if (text.isEmpty()) return;
        content_.texts.push_back(text);
        content_.tags.push_back(OUString::createFromAscii(tag));
        content_.placeOf.push_back(at);
    }

    sal_Int32 place(const OUString& kind, const OUString& detail) {
        const bool underHeading = kind == "body" || kind == "table";
        const CollectedContent::Place key{kind, detail, underHeading ? heading_ : OUString()};
        for (std::size_t i = content_.places.size(); i-- > 0;)
            if (content_.places[i] == key) return static_cast<sal_Int32>(i);
        content_.places.push_back(key);
        return static_cast<sal_Int32>(content_.places.size() - 1);
    }

private:
    void walkTable(const Reference<css::text::XTextTable>& table, const OUString& within) {
        const css::uno::Sequence<OUString> cells = table->getCellNames();
        const OUString detail = OUString::number(content_.tableShapes.size() / 2) +
                                (within.isEmpty() ? OUString() : " " + within);
        addShape(cells);
        for (const OUString& cell : cells)
            walk(Reference<css::text::XText>(table->getCellByName(cell), UNO_QUERY), "table",
                 detail, false);
    }

    // Rows, and the cells of the widest row: a cell's name is its column's
    // letters and its row's number ("AB12"; a split cell's adds ".1.2").
    void addShape(const css::uno::Sequence<OUString>& cells) {
        std::vector<std::pair<OUString, sal_Int32>> rows;
        for (const OUString& cell : cells) {
            sal_Int32 start = 0;
            while (start < cell.getLength() && rtl::isAsciiAlpha(cell[start])) ++start;
            const sal_Int32 dot = cell.indexOf('.', start);
            const OUString row = cell.copy(start, (dot < 0 ? cell.getLength() : dot) - start);
            auto found = std::find_if(rows.begin(), rows.end(),
                                      [&](const auto& known) { return known.first == row; });
            if (found == rows.end())
                rows.emplace_back(row, 1);
            else
                ++found->second;
        }
        sal_Int32 columns = 0;
        for (const auto& row : rows) columns = std::max(columns, row.second);
        content_.tableShapes.push_back(static_cast<sal_Int32>(rows.size()));
        content_.tableShapes.push_back(columns);
    }

    void walkParagraph(const Reference<XInterface>& paragraph, const OUString& kind,
                       const OUString& detail, bool isBody) {
        if (isBody) {
            const auto level = optionalProperty<sal_Int16>(paragraph, "OutlineLevel");
            const Reference<css::text::XTextRange> range(paragraph, UNO_QUERY);
            if (level > 0 && range.is()) heading_ = range->getString().trim();
        }
        const sal_Int32 at = place(kind, detail);
        const auto label = optionalProperty<OUString>(paragraph, "ListLabelString");
        // Bullets are left out: formats swap their characters freely.
        if (hasLetterOrDigit(label)) add(label.trim(), CollectedContent::kLabelTag, at);

        rtl::OUStringBuffer literal;
        forEachElement(paragraph, [&](const Reference<XInterface>& portion) {
            const auto type = optionalProperty<OUString>(portion, "TextPortionType");
            if (type == "TextField") {
                const auto field =
                    optionalProperty<Reference<css::text::XTextField>>(portion, "TextField");
                if (field.is()) add(field->getPresentation(false), "", at, shownKind(field));
                literal.append('\n');
                return;
            }
            // A field mark (a Word file's field the office has no kind for) is a
            // field; its result stands in the text after it.
            if (type == "TextFieldStart" || type == "TextFieldStartEnd") {
                content_.texts.push_back(OUString());
                content_.tags.push_back("FieldMark");
                content_.placeOf.push_back(at);
                literal.append('\n');
                return;
            }
            // Anchors show what is counted on its own: note numbers, frames,
            // comments and index entries.
            if (type == "Footnote" || type == "Frame" || type == "Annotation" ||
                type == "AnnotationEnd" || type == "DocumentIndexMark")
                return;
            const Reference<css::text::XTextRange> range(portion, UNO_QUERY);
            if (range.is()) literal.append(range->getString());
        });
        add(literal.makeStringAndClear(), CollectedContent::kTextTag, at);
    }

    void add(const OUString& shown, const char*, sal_Int32 at, const OUString& kind) {
        content_.texts.push_back(shown);
        content_.tags.push_back(kind);
        content_.placeOf.push_back(at);
    }

    CollectedContent& content_;
    OUString heading_;
};

// Each element of a named collection, in the collection's order, but for what
// stands in a header or footer no page shows.
template <typename Use>
void forEachNamed(const Reference<XNameAccess>& items, const Unseen& unseen, Use use) {
    for (const OUString& name : items->getElementNames()) {
        Reference<XInterface> item;
        items->getByName(name) >>= item;
        if (!standsIn(item, unseen)) use(item, name);
    }
}

void addFrames(Walker& walker, CollectedContent& summary, const Reference<XInterface>& document,
               const Unseen& unseen) {
    const Reference<css::text::XTextFramesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachNamed(supplier->getTextFrames(), unseen,
                 [&](const Reference<XInterface>& frame, const OUString& name) {
                     walker.walk(Reference<css::text::XText>(frame, UNO_QUERY), "frame", name,
                                 false);
                     ++summary.frames;
                 });
}

// A linked graphic keeps where it came from; an embedded one has no origin.
bool isLinkedImage(const Reference<XInterface>& image) {
    const auto graphic = optionalProperty<Reference<XInterface>>(image, "Graphic");
    const auto origin =
        graphic.is() ? optionalProperty<OUString>(graphic, "OriginURL") : OUString();
    return !origin.isEmpty() && !origin.startsWith("vnd.sun.star.");
}

void addImages(CollectedContent& summary, const Reference<XInterface>& document,
               const Unseen& unseen) {
    const Reference<css::text::XTextGraphicObjectsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachNamed(supplier->getGraphicObjects(), unseen,
                 [&](const Reference<XInterface>& image, const OUString&) {
                     ++summary.images;
                     if (isLinkedImage(image)) ++summary.linkedImages;
                 });
}

void addObjects(CollectedContent& summary, const Reference<XInterface>& document,
                const Unseen& unseen) {
    const Reference<css::text::XTextEmbeddedObjectsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachNamed(supplier->getEmbeddedObjects(), unseen,
                 [&](const Reference<XInterface>& object, const OUString&) {
                     ++summary.objects;
                     const auto embedded = optionalProperty<Reference<css::embed::XLinkageSupport>>(
                         object, "EmbeddedObject");
                     if (embedded.is() && embedded->isLink()) ++summary.linkedObjects;
                 });
}

// Frames, images and objects stand on the draw page too; they are counted
// through their own suppliers. Groups count by what they hold.
void addShapes(Walker& walker, CollectedContent& summary, const Reference<XIndexAccess>& shapes,
               const Unseen& unseen) {
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
        const Reference<XInterface> shape = element(shapes, i);
        if (standsIn(shape, unseen)) continue;
        const Reference<css::lang::XServiceInfo> info(shape, UNO_QUERY);
        if (!info.is() || info->supportsService("com.sun.star.text.TextFrame") ||
            info->supportsService("com.sun.star.text.TextGraphicObject") ||
            info->supportsService("com.sun.star.text.TextEmbeddedObject"))
            continue;
        if (info->supportsService("com.sun.star.drawing.GroupShape")) {
            addShapes(walker, summary, Reference<XIndexAccess>(shape, UNO_QUERY_THROW), unseen);
            continue;
        }
        // A picture drawn as a shape is still a picture: Word files bring it back
        // as a graphic object.
        if (info->supportsService("com.sun.star.drawing.GraphicObjectShape")) {
            ++summary.images;
            if (isLinkedImage(shape)) ++summary.linkedImages;
            continue;
        }
        ++summary.shapes;
        const auto name = optionalProperty<OUString>(shape, "Name");
        // A text box's text stands in a frame of its own that no frame list
        // names (a Word 2007 file's frames come back so); the shape's own text
        // is then empty.
        Reference<css::text::XText> text;
        if (optionalProperty<bool>(shape, "TextBox")) {
            ++summary.textBoxes;
            text = optionalProperty<Reference<css::text::XText>>(shape, "TextBoxContent");
        } else {
            text.set(shape, UNO_QUERY);
        }
        walker.walk(text, "shape", name, false);
    }
}

void addNotes(Walker& walker, const Reference<XIndexAccess>& notes, const OUString& kind,
              int& count) {
    count = notes->getCount();
    for (sal_Int32 i = 0; i < count; ++i)
        walker.walk(Reference<css::text::XText>(element(notes, i), UNO_QUERY), kind, OUString(),
                    false);
}

// Comments: their fields stand in the text, their content apart.
void addComments(Walker& walker, CollectedContent& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextFieldsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachElement(supplier->getTextFields(), [&](const Reference<XInterface>& each) {
        const Reference<css::lang::XServiceInfo> field(each, UNO_QUERY);
        if (!field.is() || !field->supportsService("com.sun.star.text.textfield.Annotation"))
            return;
        ++summary.comments;
        walker.add(optionalProperty<OUString>(field, "Content"), CollectedContent::kTextTag,
                   walker.place("comment", OUString()));
    });
}

// Headers and footers of the page styles `used`; a text that another header
// or footer shows already (a left or first page that shares it, another style
// with the same footer) is not counted twice.
// What a header or footer holds, its fields told by kind and not by what they
// show: a page number shows other digits on every page style's pages, and none
// at all in a document read without its layout.
OUString partKey(const Reference<css::text::XText>& text) {
    rtl::OUStringBuffer key;
    forEachElement(text, [&](const Reference<XInterface>& element) {
        if (const Reference<css::text::XTextTable> table(element, UNO_QUERY); table.is()) {
            for (const OUString& cell : table->getCellNames())
                if (const Reference<css::text::XText> inCell(table->getCellByName(cell), UNO_QUERY);
                    inCell.is())
                    key.append(u'\x1f').append(partKey(inCell));
            key.append(u'\x1e');
            return;
        }
        forEachElement(element, [&](const Reference<XInterface>& portion) {
            if (optionalProperty<OUString>(portion, "TextPortionType") == "TextField") {
                key.append(u'\x1d').append(
                    fieldKind(optionalProperty<Reference<XInterface>>(portion, "TextField")));
            } else if (const Reference<css::text::XTextRange> range(portion, UNO_QUERY);
                       range.is()) {
                key.append(range->getString());
            }
        });
        key.append(u'\n');
    });
    return key.makeStringAndClear();
}

void addHeadersAndFooters(Walker& walker, const Reference<css::text::XTextDocument>& document,
                          const std::vector<OUString>& used) {
    const Reference<XNameAccess> pageStyles = pageStylesOf(document);
    if (!pageStyles.is()) return;
    std::vector<OUString> seen;
    for (const OUString& name : used) {
        if (!pageStyles->hasByName(name)) continue;
        Reference<XInterface> style;
        pageStyles->getByName(name) >>= style;
        for (const char* part : {"Header", "Footer"}) {
            const OUString prefix = OUString::createFromAscii(part);
            for (const Reference<css::text::XText>& text : partTextsOf(style, prefix)) {
                if (text->getString().trim().isEmpty()) continue;
                const OUString key = partKey(text);
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
                seen.push_back(key);
                walker.walk(text, prefix.toAsciiLowerCase(), name, false);
            }
        }
    }
}

void addLinkedSections(CollectedContent& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextSectionsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachNamed(
        supplier->getTextSections(), {},
        [&](const Reference<XInterface>& section, const OUString&) {
            css::text::SectionFileLink link;
            if ((optionalProperty(section, "FileLink") >>= link) && !link.FileURL.isEmpty())
                ++summary.linkedSections;
        });
}

// A text document's one draw page. The interface is marked deprecated, yet it is
// the only way a Writer document gives its draw page in this office's API.
Reference<XInterface> drawPageOf(const Reference<css::drawing::XDrawPageSupplier>& supplier) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return supplier->getDrawPage();
#pragma GCC diagnostic pop
}

std::vector<OUString> everyPageStyleOf(const Reference<XInterface>& document) {
    const Reference<XNameAccess> pageStyles = pageStylesOf(document);
    if (!pageStyles.is()) return {};
    const css::uno::Sequence<OUString> names = pageStyles->getElementNames();
    return {names.begin(), names.end()};
}

// The styles the laid-out pages show; told from the document when it has no
// layout to ask (an output read back, a page count not taken).
std::vector<OUString> pageStylesUsed(const Reference<XInterface>& document, int pages,
                                     bool hasEndnotes) {
    std::vector<OUString> used = pageStylesShown(document, pages);
    if (!used.empty()) return used;
    const Reference<css::text::XTextDocument> text(document, UNO_QUERY);
    const Reference<XNameAccess> pageStyles = pageStylesOf(document);
    if (!text.is() || !pageStyles.is()) return used;
    return pageStylesInUse(text, pageStyles, hasEndnotes, hasSeveralPages(text, pages));
}

int pageCount(const Reference<XInterface>& document) {
    const Reference<css::text::XPageCursor> cursor(viewCursorOf(document), UNO_QUERY);
    if (!cursor.is()) return -1;
    cursor->jumpToLastPage();
    const int pages = cursor->getPage();
    cursor->jumpToFirstPage();
    return pages;
}

}  // namespace

CollectedContent collectContent(const Reference<css::lang::XComponent>& document, bool countPages,
                                bool everyPageStyle) {
    CollectedContent summary;
    const Reference<css::text::XTextDocument> text(document, UNO_QUERY);
    if (!text.is()) return summary;
    Walker walker(summary);
    walker.walk(text->getText(), "body", OUString(), true);
    // The page count lays the whole document out: it can take long, and says
    // nothing while it does.
    ReportWork();
    if (countPages) summary.pages = pageCount(document);
    ReportWork();
    const Reference<css::text::XEndnotesSupplier> endnotes(document, UNO_QUERY);
    const bool hasEndnotes = endnotes.is() && endnotes->getEndnotes()->getCount() > 0;
    const std::vector<OUString> used = everyPageStyle
                                           ? everyPageStyleOf(text)
                                           : pageStylesUsed(document, summary.pages, hasEndnotes);
    ReportWork();
    // What stands in a header or footer that no page shows is seen by no reader.
    const Unseen unseen = everyPageStyle ? Unseen() : textsOfUnusedPageStyles(text, used);
    if (const Reference<css::text::XTextTablesSupplier> tables(document, UNO_QUERY); tables.is())
        forEachNamed(tables->getTextTables(), unseen,
                     [&](const Reference<XInterface>&, const OUString&) { ++summary.tables; });
    addFrames(walker, summary, document, unseen);
    addImages(summary, document, unseen);
    addObjects(summary, document, unseen);
    if (const Reference<css::drawing::XDrawPageSupplier> page(document, UNO_QUERY); page.is())
        addShapes(walker, summary, Reference<XIndexAccess>(drawPageOf(page), UNO_QUERY_THROW),
                  unseen);
    if (const Reference<css::text::XFootnotesSupplier> notes(document, UNO_QUERY); notes.is())
        addNotes(walker, notes->getFootnotes(), "footnote", summary.footnotes);
    if (endnotes.is()) addNotes(walker, endnotes->getEndnotes(), "endnote", summary.endnotes);
    addComments(walker, summary, document);
    addHeadersAndFooters(walker, text, used);
    addLinkedSections(summary, document);
    return summary;
}

namespace {

// The counts in the order they cross the pipe.
constexpr int ContentCounts::*kCounts[] = {
    &ContentCounts::tables,         &ContentCounts::images,        &ContentCounts::objects,
    &ContentCounts::frames,         &ContentCounts::shapes,        &ContentCounts::footnotes,
    &ContentCounts::endnotes,       &ContentCounts::comments,      &ContentCounts::linkedImages,
    &ContentCounts::linkedSections, &ContentCounts::linkedObjects, &ContentCounts::pages,
    &ContentCounts::adjacentTables, &ContentCounts::textBoxes,
};

}  // namespace

namespace {

template <typename T>
Any sequenceOf(const std::vector<T>& items) {
    return Any(css::uno::Sequence<T>(items.data(), static_cast<sal_Int32>(items.size())));
}

template <typename T>
bool takeSequence(const Any& part, std::vector<T>& items) {
    css::uno::Sequence<T> sequence;
    if (!(part >>= sequence)) return false;
    items.assign(sequence.begin(), sequence.end());
    return true;
}

}  // namespace

Any CollectedContent::toAny() const {
    std::vector<sal_Int32> counts;
    for (const auto count : kCounts) counts.push_back(this->*count);
    std::vector<OUString> kinds, details, headings;
    for (const Place& place : places) {
        kinds.push_back(place.kind);
        details.push_back(place.detail);
        headings.push_back(place.heading);
    }
    const Any parts[] = {sequenceOf(texts),  sequenceOf(tags),       sequenceOf(placeOf),
                         sequenceOf(kinds),  sequenceOf(details),    sequenceOf(headings),
                         sequenceOf(counts), sequenceOf(tableShapes)};
    return Any(css::uno::Sequence<Any>(parts, static_cast<sal_Int32>(std::size(parts))));
}

CollectedContent CollectedContent::fromAny(const Any& value) {
    css::uno::Sequence<Any> parts;
    CollectedContent content;
    std::vector<sal_Int32> counts;
    std::vector<OUString> kinds, details, headings;
    const bool whole =
        (value >>= parts) && parts.getLength() == 8 && takeSequence(parts[0], content.texts) &&
        takeSequence(parts[1], content.tags) && takeSequence(parts[2], content.placeOf) &&
        takeSequence(parts[3], kinds) && takeSequence(parts[4], details) &&
        takeSequence(parts[5], headings) && takeSequence(parts[6], counts) &&
        takeSequence(parts[7], content.tableShapes) && counts.size() == std::size(kCounts) &&
        content.tags.size() == content.texts.size() &&
        content.placeOf.size() == content.texts.size() && content.tableShapes.size() % 2 == 0 &&
        details.size() == kinds.size() && headings.size() == kinds.size();
    if (!whole) throw css::lang::IllegalArgumentException("not a collected content", nullptr, 0);
    for (std::size_t i = 0; i < kinds.size(); ++i)
        content.places.push_back({kinds[i], details[i], headings[i]});
    for (const sal_Int32 at : content.placeOf)
        if (at < 0 || static_cast<std::size_t>(at) >= content.places.size())
            throw css::lang::IllegalArgumentException("not a collected content", nullptr, 0);
    for (std::size_t i = 0; i < std::size(kCounts); ++i) content.*kCounts[i] = counts[i];
    return content;
}

}  // namespace larkspan::uno
