#pragma once

// Loading and storing documents. Only for the office adapter's sources.

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <functional>

#include "UnoInteraction.h"
#include "conversion/office/inside/UnoModel.h"

namespace larkspan::uno {

// Loads url through loader (the desktop, or a frame to load into). Every
// document either conversion route opens comes through here, with the caller's
// arguments, the handler and the safe ones that no caller can weaken (read-only,
// macros never, links not updated); a refused question or a password becomes
// the failure's message. Throws the office's own exception when it asked nothing.
// `context` is the office's: a document mended in memory is handed over as a
// stream of its own.
Reference<css::lang::XComponent> loadDocument(const Reference<css::uno::XComponentContext>& context,
                                              const Reference<css::frame::XComponentLoader>& loader,
                                              const QString& url, const OUString& targetFrame,
                                              sal_Int32 searchFlags,
                                              std::vector<css::beans::PropertyValue> arguments,
                                              QuietInteractionHandler& handler);

// Loads url into a new model of documentService that no frame shows: nothing
// is laid out. The same safe arguments as loadDocument.
Reference<css::lang::XComponent> loadWithoutView(
    const Reference<css::uno::XComponentContext>& context, const char* documentService,
    const QString& url, std::vector<css::beans::PropertyValue> arguments,
    QuietInteractionHandler& handler);

// The same, for a load done in the office's own process: loadAndUse gets the
// whole media descriptor (URL, safe arguments, handler) and gives what it made
// of the document.
Any loadWithoutViewElsewhere(
    const Reference<css::uno::XComponentContext>& context, const QString& url,
    std::vector<css::beans::PropertyValue> arguments, QuietInteractionHandler& handler,
    const std::function<Any(const Sequence<css::beans::PropertyValue>&)>& loadAndUse);

// Stores a copy of the document at targetUrl with the output filter, over any
// file there.
void storeDocumentCopy(const Reference<css::lang::XComponent>& document, const QString& targetUrl,
                       const QString& outputFilter, QuietInteractionHandler& handler);

}  // namespace larkspan::uno
