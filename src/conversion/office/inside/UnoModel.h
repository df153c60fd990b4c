#pragma once

// Documents loaded with no view, and closing any document. UNO alone: used by
// the office adapter and by the collector inside the office.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include "UnoTypes.h"

namespace larkspan::uno {

// A new model of documentService loaded from a whole media descriptor (URL
// included). No frame shows it, so nothing is laid out. Throws what the load
// throws, the model closed.
css::uno::Reference<css::lang::XComponent> loadModel(
    const css::uno::Reference<css::uno::XComponentContext>& context,
    const rtl::OUString& documentService,
    const css::uno::Sequence<css::beans::PropertyValue>& mediaDescriptor);

// Closes the document, or disposes of what cannot be closed; an office that
// went is not asked.
void closeDocument(const css::uno::Reference<css::lang::XComponent>& document) noexcept;

// Closes its document when it goes out of scope, whatever happened.
struct DocumentCloser {
    css::uno::Reference<css::lang::XComponent> document;
    ~DocumentCloser() { closeDocument(document); }
};

}  // namespace larkspan::uno
