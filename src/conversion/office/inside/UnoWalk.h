#pragma once

// The one way the office's documents are walked, for the collector, the page
// styles and every reshaping: elements of a text and portions of a paragraph,
// properties, the view's copy and insert, and what a failing step does. UNO
// alone.

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/datatransfer/XTransferable.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <vector>

#include "UnoProperties.h"
#include "UnoTypes.h"
#include "WorkTicker.h"

namespace larkspan::uno {

// Calls `each` with every element the object enumerates, in order: a text's
// paragraphs and tables (those in its sections too), a paragraph's portions.
// Nothing when it enumerates none. Each element is work done.
template <typename Each>
void forEachElement(const Reference<XInterface>& enumerable, Each each) {
    const Reference<css::container::XEnumerationAccess> access(enumerable, UNO_QUERY);
    if (!access.is()) return;
    const Reference<css::container::XEnumeration> all = access->createEnumeration();
    while (all->hasMoreElements()) {
        Reference<XInterface> element;
        all->nextElement() >>= element;
        TickWork();
        each(element);
    }
}

// The same elements, held: for walks that change the text as they go.
std::vector<Reference<XInterface>> paragraphsOf(const Reference<XInterface>& text);
std::vector<Reference<XInterface>> portionsOf(const Reference<XInterface>& paragraph);

// Runs one step of a walk on one object. A step the office refuses is skipped
// (false): the check names what that leaves; an office that went ends the walk.
template <typename Step>
bool skipsRefusal(Step step) {
    try {
        step();
        return true;
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

// The cursor of the document's view, which walks its laid-out pages; none when
// the document has no view.
Reference<css::text::XTextViewCursor> viewCursorOf(const Reference<XInterface>& document);

// Holds a document's views from laying it out until it goes: a walk that
// changes many paragraphs has the document laid out again once, at its end.
class ControllersLocked {
public:
    explicit ControllersLocked(const Reference<XInterface>& document);
    ~ControllersLocked();
    ControllersLocked(const ControllersLocked&) = delete;
    ControllersLocked& operator=(const ControllersLocked&) = delete;

private:
    Reference<css::frame::XModel> model_;
};

// Copies a selection of a document and inserts it elsewhere through the
// document's view, which carries paragraphs, tables, sections, cells and the
// frames anchored in them; the office's clipboard is not touched.
class ViewCopier {
public:
    explicit ViewCopier(const Reference<css::frame::XController>& controller)
        : selection_(controller, UNO_QUERY),
          transfer_(controller, UNO_QUERY),
          cursor_(controller, UNO_QUERY) {}

    bool usable() const { return selection_.is() && transfer_.is() && cursor_.is(); }
    // What `selection` (a text cursor, a range of cells) holds.
    Reference<css::datatransfer::XTransferable> copy(const Any& selection);
    void insertAt(const Reference<css::text::XTextRange>& at,
                  const Reference<css::datatransfer::XTransferable>& copied);

private:
    Reference<css::view::XSelectionSupplier> selection_;
    Reference<css::datatransfer::XTransferableSupplier> transfer_;
    Reference<css::text::XTextViewCursorSupplier> cursor_;
};

}  // namespace larkspan::uno
