/*
 * Walks documents through UNO: enumerations are gathered into vectors, a document's view yields
 * its cursor, a model's controllers stay locked for one scope, and the view copies and inserts
 * selections.
 */
#include "UnoWalk.h"

namespace larkspan::uno {
namespace {

// Takes the whole enumeration first, so a walk that inserts or removes elements as it goes loops
// over a fixed list.
std::vector<Reference<XInterface>> held(const Reference<XInterface>& enumerable) {
    std::vector<Reference<XInterface>> elements;
    forEachElement(enumerable,
                   [&](const Reference<XInterface>& element) { elements.push_back(element); });
    return elements;
}

}  // namespace

std::vector<Reference<XInterface>> paragraphsOf(const Reference<XInterface>& text) {
    return held(text);
}

std::vector<Reference<XInterface>> portionsOf(const Reference<XInterface>& paragraph) {
    return held(paragraph);
}

Reference<css::text::XTextViewCursor> viewCursorOf(const Reference<XInterface>& document) {
    const Reference<css::frame::XModel> model(document, UNO_QUERY);
    const Reference<css::text::XTextViewCursorSupplier> view(
        model.is() ? model->getCurrentController() : nullptr, UNO_QUERY);
    return view.is() ? view->getViewCursor() : nullptr;
}

ControllersLocked::ControllersLocked(const Reference<XInterface>& document)
    : model_(document, UNO_QUERY) {
    if (model_.is()) model_->lockControllers();
}

ControllersLocked::~ControllersLocked() {
    // Unlocking can throw once the office is gone; it is caught because a destructor must not let
    // it escape.
    try {
        if (model_.is()) model_->unlockControllers();
    } catch (const css::uno::Exception&) {
        // A document gone with its office has nothing left to lay out.
    }
}

Reference<css::datatransfer::XTransferable> ViewCopier::copy(const Any& selection) {
    // Selecting must come first: getTransferable copies whatever the view has selected at that
    // moment.
    selection_->select(selection);
    return transfer_->getTransferable();
}

void ViewCopier::insertAt(const Reference<css::text::XTextRange>& at,
                          const Reference<css::datatransfer::XTransferable>& copied) {
    // false moves the cursor without extending a selection, so the insert lands at `at` itself.
    cursor_->getViewCursor()->gotoRange(at, false);
    transfer_->insertTransferable(copied);
}

}  // namespace larkspan::uno
