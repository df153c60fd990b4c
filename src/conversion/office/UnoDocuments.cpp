/*
 * Loads and stores through the office, turning a question that the interaction handler refused
 * into a Failure. Both functions add the handler's argument to the call, take from the handler
 * before the call and again after it. A refused password becomes passwordFailure, and any other
 * refused question becomes a Failure whose message withRefusal extends.
 */
#include "UnoDocuments.h"

#include <com/sun/star/frame/XStorable.hpp>

namespace larkspan::uno {

Reference<css::lang::XComponent> loadDocument(const Reference<css::frame::XComponentLoader>& loader,
                                              const QString& url, const OUString& targetFrame,
                                              sal_Int32 searchFlags,
                                              std::vector<css::beans::PropertyValue> arguments,
                                              QuietInteractionHandler& handler) {
    // The handler goes along in the media descriptor, so the office brings its questions during
    // this load to it.
    arguments.push_back(handler.argument());
    // This result is dropped; only the take after the call is read for this load.
    handler.take();
    Reference<css::lang::XComponent> document;
    try {
        document = loader->loadComponentFromURL(toOUString(url), targetFrame, searchFlags,
                                                toSequence(arguments));
    } catch (const css::uno::Exception& error) {
        const Refusal refusal = handler.take();
        // A refused password is reported as such, whatever exception the load raised.
        if (refusal.password) throw passwordFailure(url);
        // When nothing was refused, the office's own exception goes on unchanged.
        if (refusal.question.isEmpty()) throw;
        throw Failure(FailureNumber::kAutomationError, withRefusal(caughtMessage(error), refusal));
    }
    // A load that throws nothing can still have refused a question, so the handler is read after
    // success too.
    const Refusal refusal = handler.take();
    if (refusal.password) throw passwordFailure(url);
    if (!document.is())
        throw Failure(
            FailureNumber::kAutomationError,
            withRefusal(QStringLiteral("The office could not load %1.").arg(shownName(url)),
                        refusal));
    return document;
}

void storeDocumentCopy(const Reference<css::lang::XComponent>& document, const QString& targetUrl,
                       const QString& outputFilter, QuietInteractionHandler& handler) {
    const std::vector<css::beans::PropertyValue> arguments{
        property("FilterName", Any(toOUString(outputFilter))),
        property("Overwrite", Any(true)),
        handler.argument(),
    };
    const Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
    handler.take();
    try {
        storable->storeToURL(toOUString(targetUrl), toSequence(arguments));
    } catch (const css::uno::Exception& error) {
        const Refusal refusal = handler.take();
        // Storing has no password case, and a failure with no refused question goes on as it is.
        if (refusal.question.isEmpty()) throw;
        throw Failure(FailureNumber::kAutomationError, withRefusal(caughtMessage(error), refusal));
    }
}

}  // namespace larkspan::uno
