#include "UnoContent.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/embed/XLinkageSupport.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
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
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

namespace larkspan::uno {
namespace {

using css::beans::XPropertySet;
using css::container::XIndexAccess;
using css::container::XNameAccess;

// A property the object may lack or refuse to give (older files, other kinds of
// object): empty then. An office that went still fails.
Any optionalProperty(const Reference<XInterface>& object, const char* name) {
    const Reference<XPropertySet> properties(object, UNO_QUERY);
    if (!properties.is()) return {};
    const OUString propertyName = OUString::createFromAscii(name);
    try {
        const Reference<css::beans::XPropertySetInfo> info = properties->getPropertySetInfo();
        if (info.is() && !info->hasPropertyByName(propertyName)) return {};
        return properties->getPropertyValue(propertyName);
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const css::uno::RuntimeException&) {
        return {};
    } catch (const css::beans::UnknownPropertyException&) {
        return {};
    }
}

bool flag(const Reference<XInterface>& object, const char* name, bool otherwise) {
    bool value = otherwise;
    optionalProperty(object, name) >>= value;
    return value;
}

void addTextOf(ContentSummary& summary, const Reference<XInterface>& object) {
    const Reference<css::text::XText> text(object, UNO_QUERY);
    if (text.is()) summary.addText(toQString(text->getString()));
}

Reference<XInterface> element(const Reference<XIndexAccess>& items, sal_Int32 index) {
    Reference<XInterface> item;
    items->getByIndex(index) >>= item;
    return item;
}

// The body's text holds its tables' text as well.
void addBody(ContentSummary& summary, const Reference<css::text::XTextDocument>& document) {
    addTextOf(summary, document->getText());
    const Reference<css::text::XTextTablesSupplier> tables(document, UNO_QUERY);
    if (tables.is()) summary.tables = tables->getTextTables()->getElementNames().getLength();
}

void addFrames(ContentSummary& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextFramesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    const Reference<XNameAccess> frames = supplier->getTextFrames();
    for (const OUString& name : frames->getElementNames()) {
        Reference<XInterface> frame;
        frames->getByName(name) >>= frame;
        addTextOf(summary, frame);
        ++summary.frames;
    }
}

// A linked graphic keeps where it came from; an embedded one has no origin.
bool isLinkedImage(const Reference<XInterface>& image) {
    Reference<XInterface> graphic;
    optionalProperty(image, "Graphic") >>= graphic;
    OUString origin;
    if (graphic.is()) optionalProperty(graphic, "OriginURL") >>= origin;
    return !origin.isEmpty() && !origin.startsWith("vnd.sun.star.");
}

void addImages(ContentSummary& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextGraphicObjectsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    const Reference<XNameAccess> images = supplier->getGraphicObjects();
    for (const OUString& name : images->getElementNames()) {
        Reference<XInterface> image;
        images->getByName(name) >>= image;
        ++summary.images;
        if (isLinkedImage(image)) ++summary.linkedImages;
    }
}

void addObjects(ContentSummary& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextEmbeddedObjectsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    const Reference<XNameAccess> objects = supplier->getEmbeddedObjects();
    for (const OUString& name : objects->getElementNames()) {
        Reference<XInterface> object;
        objects->getByName(name) >>= object;
        ++summary.objects;
        Reference<css::embed::XLinkageSupport> embedded;
        optionalProperty(object, "EmbeddedObject") >>= embedded;
        if (embedded.is() && embedded->isLink()) ++summary.linkedObjects;
    }
}

// Frames, images and objects stand on the draw page too; they are counted
// through their own suppliers. Groups count by what they hold.
void addShapes(ContentSummary& summary, const Reference<XIndexAccess>& shapes) {
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
        const Reference<XInterface> shape = element(shapes, i);
        const Reference<css::lang::XServiceInfo> info(shape, UNO_QUERY);
        if (!info.is() || info->supportsService("com.sun.star.text.TextFrame") ||
            info->supportsService("com.sun.star.text.TextGraphicObject") ||
            info->supportsService("com.sun.star.text.TextEmbeddedObject"))
            continue;
        if (info->supportsService("com.sun.star.drawing.GroupShape")) {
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
        ++summary.shapes;
        // A text box's text stands in its frame, counted with the frames.
        if (!flag(shape, "TextBox", false)) addTextOf(summary, shape);
    }
}

void addNotes(ContentSummary& summary, const Reference<XIndexAccess>& notes, int& count) {
    count = notes->getCount();
    for (sal_Int32 i = 0; i < count; ++i) addTextOf(summary, element(notes, i));
}

void addComments(ContentSummary& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextFieldsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    const Reference<css::container::XEnumeration> fields =
        supplier->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
        Reference<css::lang::XServiceInfo> field;
        fields->nextElement() >>= field;
        if (!field.is() || !field->supportsService("com.sun.star.text.textfield.Annotation"))
            continue;
        ++summary.comments;
        OUString content;
        optionalProperty(field, "Content") >>= content;
        summary.addText(toQString(content));
    }
}

// Headers and footers of every page style in use; a left or first page that
// shares the right page's text is not counted twice.
void addHeadersAndFooters(ContentSummary& summary, const Reference<XInterface>& document) {
    const Reference<css::style::XStyleFamiliesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    Reference<XNameAccess> pageStyles;
    supplier->getStyleFamilies()->getByName("PageStyles") >>= pageStyles;
    if (!pageStyles.is()) return;
    for (const OUString& name : pageStyles->getElementNames()) {
        Reference<css::style::XStyle> style;
        pageStyles->getByName(name) >>= style;
        if (!style.is() || !style->isInUse()) continue;
        for (const char* part : {"Header", "Footer"}) {
            const QByteArray prefix(part);
            if (!flag(style, (prefix + "IsOn").constData(), false)) continue;
            std::vector<QByteArray> texts{prefix + "Text"};
            if (!flag(style, (prefix + "IsShared").constData(), true))
                texts.push_back(prefix + "TextLeft");
            if (!flag(style, "FirstIsShared", true)) texts.push_back(prefix + "TextFirst");
            for (const QByteArray& text : texts) {
                Reference<XInterface> headerText;
                optionalProperty(style, text.constData()) >>= headerText;
                addTextOf(summary, headerText);
            }
        }
    }
}

void addLinkedSections(ContentSummary& summary, const Reference<XInterface>& document) {
    const Reference<css::text::XTextSectionsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    const Reference<XNameAccess> sections = supplier->getTextSections();
    for (const OUString& name : sections->getElementNames()) {
        Reference<XInterface> section;
        sections->getByName(name) >>= section;
        css::text::SectionFileLink link;
        if ((optionalProperty(section, "FileLink") >>= link) && !link.FileURL.isEmpty())
            ++summary.linkedSections;
    }
}

int pageCount(const Reference<XInterface>& document) {
    const Reference<css::frame::XModel> model(document, UNO_QUERY);
    const Reference<css::text::XTextViewCursorSupplier> view(
        model.is() ? model->getCurrentController() : nullptr, UNO_QUERY);
    if (!view.is()) return -1;
    const Reference<css::text::XPageCursor> cursor(view->getViewCursor(), UNO_QUERY);
    if (!cursor.is()) return -1;
    cursor->jumpToLastPage();
    const int pages = cursor->getPage();
    cursor->jumpToFirstPage();
    return pages;
}

}  // namespace

ContentSummary summarizeDocument(const Reference<css::lang::XComponent>& document,
                                 bool countPages) {
    ContentSummary summary;
    const Reference<css::text::XTextDocument> text(document, UNO_QUERY);
    if (!text.is()) return summary;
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
    addComments(summary, document);
    addHeadersAndFooters(summary, document);
    addLinkedSections(summary, document);
    if (countPages) summary.pages = pageCount(document);
    return summary;
}

}  // namespace larkspan::uno
