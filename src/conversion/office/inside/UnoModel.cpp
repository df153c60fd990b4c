/*
 * Creates a document model from a service name and loads it with no frame, closing it again if the
 * load throws. closeDocument prefers closing to disposing and swallows the office's exceptions.
 */
#include "UnoModel.h"

#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>

namespace larkspan::uno {

Reference<css::lang::XComponent> loadModel(
    const Reference<css::uno::XComponentContext>& context, const rtl::OUString& documentService,
    const css::uno::Sequence<css::beans::PropertyValue>& mediaDescriptor) {
    // UNO_QUERY_THROW makes a service that cannot be created or loaded throw here instead of
    // yielding a null reference.
    const Reference<css::frame::XLoadable> loadable(
        context->getServiceManager()->createInstanceWithContext(documentService, context),
        UNO_QUERY_THROW);
    const Reference<css::lang::XComponent> document(loadable, UNO_QUERY_THROW);
    try {
        loadable->load(mediaDescriptor);
    } catch (...) {
        // The half-loaded model is closed before the exception goes on, so a failed load leaves no
        // open document behind.
        closeDocument(document);
        throw;
    }
    return document;
}

void closeDocument(const Reference<css::lang::XComponent>& document) noexcept {
    if (!document.is()) return;
    try {
        const Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
        // Models that cannot be closed are disposed instead.
        if (closeable.is())
            closeable->close(true);
        else
            document->dispose();
    } catch (const css::uno::Exception&) {
        // Closing a document of an office that went is moot.
    }
}

}  // namespace larkspan::uno
