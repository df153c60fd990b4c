/*
 * Walks a loaded Writer document through its UNO suppliers and fills one CollectedContent.
 * collectContent takes the body text and list labels, then frames, images, embedded objects,
 * draw-page shapes, footnotes, endnotes, fields, headers and footers and linked sections, and the
 * page count when asked; each helper adds texts and raises counts in the same summary. Properties
 * are read through optionalProperty, so a missing or refused one leaves a default, while a
 * disposed office still throws. toAny and fromAny carry the result as three sequences: texts,
 * counts in kCounts order, and page texts.
 */
#include "UnoContent.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/embed/XLinkageSupport.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/WrappedTargetException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/SectionFileLink.hpp>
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
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <iterator>
#include <rtl/character.hxx>

namespace larkspan::uno {
namespace {

using css::beans::XPropertySet;
using css::container::XIndexAccess;
using css::container::XNameAccess;

// A property the object may lack or refuse to give (older files, other kinds of
// object): empty then. An office that went still fails.
Any optionalProperty(const Reference<XInterface>& object, const OUString& name) {
    // An object with no property set has nothing to give, so it reads as a missing property rather
    // than as a failure.
    const Reference<XPropertySet> properties(object, UNO_QUERY);
    if (!properties.is()) return {};
    try {
        return properties->getPropertyValue(name);
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const css::uno::RuntimeException&) {
        return {};
    } catch (const css::beans::UnknownPropertyException&) {
        return {};
    } catch (const css::lang::WrappedTargetException&) {
        return {};
    }
}

bool flag(const Reference<XInterface>& object, const OUString& name, bool otherwise) {
    bool value = otherwise;
    // When the extraction fails, because the Any is empty or holds no boolean, `value` keeps
    // `otherwise`.
    optionalProperty(object, name) >>= value;
    return value;
}

void addTextOf(CollectedContent& summary, const Reference<XInterface>& object) {
    const Reference<css::text::XText> text(object, UNO_QUERY);
    // An object without XText, an empty reference included, adds no text.
    if (text.is()) summary.texts.push_back(text->getString());
}

Reference<XInterface> element(const Reference<XIndexAccess>& items, sal_Int32 index) {
    Reference<XInterface> item;
    // An element that holds no interface gives an empty reference.
    items->getByIndex(index) >>= item;
    return item;
}

// Only ASCII letters and digits count. A label made of bullets or punctuation alone, such as "•"
// or "-", is not kept.
bool hasLetterOrDigit(const OUString& text) {
    for (sal_Int32 i = 0; i < text.getLength(); ++i)
        if (rtl::isAsciiAlphanumeric(text[i])) return true;
    return false;
}

// The numbers and letters lists show ("2.", "b)"), which no text holds: a list
// that starts again loses them. Bullets are left out: formats swap their
// characters freely. In the body, the tables that follow a table directly are
// counted too: a Word file makes such tables one.
void addParagraphs(CollectedContent& summary, const Reference<css::text::XText>& text,
                   bool isBody) {
    const Reference<css::container::XEnumerationAccess> paragraphs(text, UNO_QUERY);
    if (!paragraphs.is()) return;
    const Reference<css::container::XEnumeration> each = paragraphs->createEnumeration();
    // Whether the element just before was a table. A paragraph between two tables clears it, so
    // only tables that touch each other are counted.
    bool afterTable = false;
    while (each->hasMoreElements()) {
        Reference<XInterface> paragraph;
        each->nextElement() >>= paragraph;
        const Reference<css::text::XTextTable> table(paragraph, UNO_QUERY);
        // For example, three tables in a row in the body give 2, one for each table after the
        // first.
        if (isBody && table.is() && afterTable) ++summary.adjacentTables;
        afterTable = table.is();
        if (table.is()) {
            // Cell texts are walked with isBody false. Their list labels are still collected, but
            // tables nested inside cells never count as adjacent.
            for (const OUString& cell : table->getCellNames())
                addParagraphs(summary,
                              Reference<css::text::XText>(table->getCellByName(cell), UNO_QUERY),
                              false);
            continue;
        }
        // A paragraph that lacks the property, or whose label is empty, adds nothing.
        OUString label;
        optionalProperty(paragraph, "ListLabelString") >>= label;
        if (hasLetterOrDigit(label)) summary.texts.push_back(label);
    }
}

// The body's text holds its tables' text as well.
void addBody(CollectedContent& summary, const Reference<css::text::XTextDocument>& document) {
    // The body string already holds the table cells' text, so the walk after it adds only list
    // labels.
    addTextOf(summary, document->getText());
    addParagraphs(summary, document->getText(), true);
    const Reference<css::text::XTextTablesSupplier> tables(document, UNO_QUERY);
    // The count comes from the document's table supplier as a whole, not from the tables the body
    // walk met.
    if (tables.is()) summary.tables = tables->getTextTables()->getElementNames().getLength();
}

// Each element of a named collection, in the collection's order.
template <typename Use>
void forEachNamed(const Reference<XNameAccess>& items, Use use) {
    for (const OUString& name : items->getElementNames()) {
        Reference<XInterface> item;
        // An element that holds no interface reaches `use` as an empty reference, and each caller
        // copes with that through UNO_QUERY or optionalProperty.
        items->getByName(name) >>= item;
        use(item);
    }
}

void addFrames(CollectedContent& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextFramesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachNamed(supplier->getTextFrames(), [&](const Reference<XInterface>& frame) {
        addTextOf(summary, frame);
        ++summary.frames;
    });
}

// A linked graphic keeps where it came from; an embedded one has no origin.
bool isLinkedImage(const Reference<XInterface>& image) {
    Reference<XInterface> graphic;
    optionalProperty(image, "Graphic") >>= graphic;
    OUString origin;
    // Without a graphic the origin stays empty, and the image counts as embedded.
    if (graphic.is()) optionalProperty(graphic, "OriginURL") >>= origin;
    // An origin in the office's own vnd.sun.star. schemes is not taken as a link; any other
    // non-empty origin is.
    return !origin.isEmpty() && !origin.startsWith("vnd.sun.star.");
}

void addImages(CollectedContent& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextGraphicObjectsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachNamed(supplier->getGraphicObjects(), [&](const Reference<XInterface>& image) {
        // Every graphic object counts here, linked or not, so linkedImages is always part of
        // images.
        ++summary.images;
        if (isLinkedImage(image)) ++summary.linkedImages;
    });
}

void addObjects(CollectedContent& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextEmbeddedObjectsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachNamed(supplier->getEmbeddedObjects(), [&](const Reference<XInterface>& object) {
        ++summary.objects;
        Reference<css::embed::XLinkageSupport> embedded;
        // The embedded object itself is asked whether it is a link; one without linkage support
        // counts as embedded only.
        optionalProperty(object, "EmbeddedObject") >>= embedded;
        if (embedded.is() && embedded->isLink()) ++summary.linkedObjects;
    });
}

// Frames, images and objects stand on the draw page too; they are counted
// through their own suppliers. Groups count by what they hold.
void addShapes(CollectedContent& summary, const Reference<XIndexAccess>& shapes) {
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
        const Reference<XInterface> shape = element(shapes, i);
        const Reference<css::lang::XServiceInfo> info(shape, UNO_QUERY);
        // A shape without service info is skipped, along with the frames, graphics and objects
        // their own suppliers already counted.
        if (!info.is() || info->supportsService("com.sun.star.text.TextFrame") ||
            info->supportsService("com.sun.star.text.TextGraphicObject") ||
            info->supportsService("com.sun.star.text.TextEmbeddedObject"))
            continue;
        if (info->supportsService("com.sun.star.drawing.GroupShape")) {
            // A group is walked as an index of its members, so a group of three plain drawings
            // adds three shapes and the group itself adds none. A group that cannot be indexed
            // throws.
            addShapes(summary, Reference<XIndexAccess>(shape, UNO_QUERY_THROW));
            continue;
        }
        // A picture drawn as a shape is still a picture: Word files bring it back
        // as a graphic object.
        if (info->supportsService("com.sun.star.drawing.GraphicObjectShape")) {
            ++summary.images;
            if (isLinkedImage(shape)) ++summary.linkedImages;
            continue;
        }
        // Any other drawing counts as a shape.
        ++summary.shapes;
        // A text box's text stands in its frame, counted with the frames.
        if (!flag(shape, "TextBox", false)) addTextOf(summary, shape);
    }
}

void addNotes(CollectedContent& summary, const Reference<XIndexAccess>& notes, int& count) {
    // The count goes into the member the caller passes, summary.footnotes or summary.endnotes.
    // Every note's text is added after it.
    count = notes->getCount();
    for (sal_Int32 i = 0; i < count; ++i) addTextOf(summary, element(notes, i));
}

// Comments, and what page number and page count fields show.
void addFields(CollectedContent& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextFieldsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    const Reference<css::container::XEnumeration> fields =
        supplier->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
        Reference<css::lang::XServiceInfo> field;
        fields->nextElement() >>= field;
        // A field that gives no service info is skipped.
        if (!field.is()) continue;
        if (field->supportsService("com.sun.star.text.textfield.PageNumber") ||
            field->supportsService("com.sun.star.text.textfield.PageCount")) {
            const Reference<css::text::XTextField> shown(field, UNO_QUERY);
            // getPresentation(false) gives the shown value rather than the field's command; a page
            // number field on page three shows 3.
            if (shown.is()) summary.pageTexts.push_back(shown->getPresentation(false));
            continue;
        }
        // Fields other than page numbers, page counts and comments add nothing here.
        if (!field->supportsService("com.sun.star.text.textfield.Annotation")) continue;
        ++summary.comments;
        OUString content;
        optionalProperty(field, "Content") >>= content;
        // A comment whose content cannot be read still adds an empty text, so texts can hold empty
        // entries.
        summary.texts.push_back(content);
    }
}

// Headers and footers of every page style in use; a left or first page that
// shares the right page's text is not counted twice. A document loaded with
// no view to lay it out tells no style in use (the page style of its first page
// neither): there every style counts, which can only add words.
void addHeadersAndFooters(CollectedContent& summary, const Reference<XInterface>& document) {
    const Reference<css::frame::XModel> model(document, UNO_QUERY);
    // laidOut decides whether isInUse may filter the styles below.
    const bool laidOut = model.is() && model->getCurrentController().is();
    const Reference<css::style::XStyleFamiliesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    Reference<XNameAccess> pageStyles;
    supplier->getStyleFamilies()->getByName("PageStyles") >>= pageStyles;
    if (!pageStyles.is()) return;
    for (const OUString& name : pageStyles->getElementNames()) {
        Reference<css::style::XStyle> style;
        pageStyles->getByName(name) >>= style;
        if (!style.is() || (laidOut && !style->isInUse())) continue;
        for (const OUString& part : {OUString("Header"), OUString("Footer")}) {
            // A header or footer that is switched off adds nothing, even when its style holds text
            // for it.
            if (!flag(style, part + "IsOn", false)) continue;
            // The right-page text is always taken. Shared flags that cannot be read default to
            // true, which adds nothing more. A style with unshared left and first pages adds three
            // texts: HeaderText, HeaderTextLeft and HeaderTextFirst.
            std::vector<OUString> texts{part + "Text"};
            if (!flag(style, part + "IsShared", true)) texts.push_back(part + "TextLeft");
            // FirstIsShared is one flag of the style, read the same way for header and footer,
            // unlike the part-named IsShared.
            if (!flag(style, "FirstIsShared", true)) texts.push_back(part + "TextFirst");
            for (const OUString& text : texts) {
                Reference<XInterface> headerText;
                optionalProperty(style, text) >>= headerText;
                addTextOf(summary, headerText);
            }
        }
    }
}

void addLinkedSections(CollectedContent& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextSectionsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    forEachNamed(supplier->getTextSections(), [&](const Reference<XInterface>& section) {
        css::text::SectionFileLink link;
        // A section counts as linked only when its FileLink can be read and holds a non-empty URL.
        if ((optionalProperty(section, "FileLink") >>= link) && !link.FileURL.isEmpty())
            ++summary.linkedSections;
    });
}

int pageCount(const Reference<XInterface>& document) {
    const Reference<css::frame::XModel> model(document, UNO_QUERY);
    const Reference<css::text::XTextViewCursorSupplier> view(
        model.is() ? model->getCurrentController() : nullptr, UNO_QUERY);
    // A document with no view gives -1 instead of a page count.
    if (!view.is()) return -1;
    const Reference<css::text::XPageCursor> cursor(view->getViewCursor(), UNO_QUERY);
    if (!cursor.is()) return -1;
    // Counting moves the view cursor, so it is sent back to the first page once the last page's
    // number is read.
    cursor->jumpToLastPage();
    const int pages = cursor->getPage();
    cursor->jumpToFirstPage();
    return pages;
}

}  // namespace

CollectedContent collectContent(const Reference<css::lang::XComponent>& document, bool countPages) {
    CollectedContent summary;
    const Reference<css::text::XTextDocument> text(document, UNO_QUERY);
    // A component that is no text document gets the summary as it was constructed, with no texts.
    if (!text.is()) return summary;
    // The texts vector receives its entries in this order: body, frames, shapes, notes, comments,
    // then headers and footers. Images, objects and sections add counts only.
    addBody(summary, text);
    addFrames(summary, document);
    addImages(summary, document);
    addObjects(summary, document);
    if (const Reference<css::drawing::XDrawPageSupplier> page(document, UNO_QUERY); page.is())
        addShapes(summary, Reference<XIndexAccess>(page->getDrawPage(), UNO_QUERY_THROW));
    if (const Reference<css::text::XFootnotesSupplier> notes(document, UNO_QUERY); notes.is())
        addNotes(summary, notes->getFootnotes(), summary.footnotes);
    if (const Reference<css::text::XEndnotesSupplier> notes(document, UNO_QUERY); notes.is())
        addNotes(summary, notes->getEndnotes(), summary.endnotes);
    addFields(summary, document);
    addHeadersAndFooters(summary, document);
    addLinkedSections(summary, document);
    // Without countPages, pages keeps the value ContentCounts gives it.
    if (countPages) summary.pages = pageCount(document);
    return summary;
}

namespace {

// The counts in the order they cross the pipe.
constexpr int ContentCounts::* kCounts[] = {
    &ContentCounts::tables,         &ContentCounts::images,
    &ContentCounts::objects,        &ContentCounts::frames,
    &ContentCounts::shapes,         &ContentCounts::footnotes,
    &ContentCounts::endnotes,       &ContentCounts::comments,
    &ContentCounts::linkedImages,   &ContentCounts::linkedSections,
    &ContentCounts::linkedObjects,  &ContentCounts::pages,
    &ContentCounts::adjacentTables,
};

}  // namespace

Any CollectedContent::toAny() const {
    // There is one entry for each kCounts member, in kCounts order. fromAny depends on both that
    // order and that length.
    css::uno::Sequence<sal_Int32> counts(static_cast<sal_Int32>(std::size(kCounts)));
    for (std::size_t i = 0; i < std::size(kCounts); ++i) counts.getArray()[i] = this->*kCounts[i];
    const css::uno::Sequence<OUString> textSequence(texts.data(),
                                                    static_cast<sal_Int32>(texts.size()));
    const css::uno::Sequence<OUString> pageSequence(pageTexts.data(),
                                                    static_cast<sal_Int32>(pageTexts.size()));
    // The positions are fixed: 0 holds texts, 1 counts and 2 page texts, and fromAny reads them by
    // these indexes.
    const Any parts[] = {Any(textSequence), Any(counts), Any(pageSequence)};
    return Any(css::uno::Sequence<Any>(parts, 3));
}

CollectedContent CollectedContent::fromAny(const Any& value) {
    css::uno::Sequence<Any> parts;
    css::uno::Sequence<OUString> textSequence;
    css::uno::Sequence<sal_Int32> counts;
    css::uno::Sequence<OUString> pageSequence;
    // Any other shape throws, including a count list of another length. A sender with a different
    // set of counts is therefore refused rather than misread.
    if (!(value >>= parts) || parts.getLength() != 3 || !(parts[0] >>= textSequence) ||
        !(parts[1] >>= counts) || counts.getLength() != static_cast<sal_Int32>(std::size(kCounts)) ||
        !(parts[2] >>= pageSequence))
        throw css::lang::IllegalArgumentException("not a collected content", nullptr, 0);
    CollectedContent content;
    content.texts.assign(textSequence.begin(), textSequence.end());
    content.pageTexts.assign(pageSequence.begin(), pageSequence.end());
    // Counts go back through the same member pointers, so each value returns to the member it left
    // from.
    for (std::size_t i = 0; i < std::size(kCounts); ++i) content.*kCounts[i] = counts[i];
    return content;
}

}  // namespace larkspan::uno
