#include "UnoDocuments.h"

#include <QUrl>
#include <algorithm>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/SequenceInputStream.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <optional>

#include "conversion/HiddenBody.h"
#include "conversion/office/OfficeLimits.h"
#include "conversion/office/OfficeTexts.h"
#include "platform/Paths.h"

namespace larkspan::uno {
namespace {

// Every source may come from a stranger. Read-only: the office makes no lock
// file beside it (names too long for one load, another machine's stale lock
// is not asked about) and cannot write to it. Its macros never run and its
// links are not updated; the profile keeps linked content out as well. The
// modes are shorts: an int under these names is silently ignored.
void makeSafe(std::vector<css::beans::PropertyValue>& arguments) {
    const auto safe = {
        property("ReadOnly", Any(true)),
        property("MacroExecutionMode",
                 Any(static_cast<sal_Int16>(css::document::MacroExecMode::NEVER_EXECUTE))),
        property("UpdateDocMode",
                 Any(static_cast<sal_Int16>(css::document::UpdateDocMode::NO_UPDATE))),
    };
    std::erase_if(arguments, [&](const css::beans::PropertyValue& argument) {
        return std::any_of(safe.begin(), safe.end(), [&](const css::beans::PropertyValue& own) {
            return own.Name == argument.Name;
        });
    });
    arguments.insert(arguments.end(), safe.begin(), safe.end());
}

// The office hangs on a body of nothing but hidden sections; it is given the
// same document with an empty paragraph after them, from memory, or the
// document is refused at once when it cannot be. An input stream beside a
// file's URL is not read, so the document is loaded from the stream with the
// source's URL as its base (its relative links still resolve).
// Gives what to load from: url, or the stream that stands for it.
QString readFromWhatTheOfficeCanTake(const Reference<css::uno::XComponentContext>& context,
                                     const QString& url,
                                     std::vector<css::beans::PropertyValue>& arguments) {
    if (!url.startsWith(QLatin1String("file:"))) return url;
    DocumentForOffice document = DocumentForTheOffice(PathFromFileUrl(QUrl(url)), shownName(url),
                                                      OfficeLimits::kLargestMendedDocumentBytes);
    if (document.kind == DocumentForOffice::Kind::kRefused)
        throw Failure(FailureNumber::kAutomationError, document.reason);
    if (document.kind == DocumentForOffice::Kind::kSource) return url;
    // Made in the office: the bytes cross the pipe once, and the office's many
    // reads and seeks stay in its process.
    const Reference<css::io::XSeekableInputStream> stream =
        css::io::SequenceInputStream::createStreamFromSequence(
            context,
            Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(document.bytes.constData()),
                               static_cast<sal_Int32>(document.bytes.size())));
    arguments.push_back(property("InputStream", Any(stream)));
    arguments.push_back(property("DocumentBaseURL", Any(toOUString(url))));
    const QString from = QStringLiteral("private:stream");
    for (css::beans::PropertyValue& argument : arguments)
        if (argument.Name == "URL") argument.Value <<= toOUString(from);
    return from;
}

// Runs `load` with the caller's arguments, the safe ones and the handler; a
// refused question becomes the failure, the office's own exception goes on
// when it asked nothing. Gives what load gave and what the handler refused.
template <typename Load>
auto loadSafely(const Reference<css::uno::XComponentContext>& context, const QString& url,
                std::vector<css::beans::PropertyValue> arguments, QuietInteractionHandler& handler,
                Load load) {
    makeSafe(arguments);
    const OUString from = toOUString(readFromWhatTheOfficeCanTake(context, url, arguments));
    arguments.push_back(handler.argument());
    arguments.push_back(handler.progressArgument());
    handler.take();
    decltype(load(from, toSequence(arguments))) loaded;
    try {
        loaded = load(from, toSequence(arguments));
    } catch (const css::uno::Exception& error) {
        const Refusal refusal = handler.take();
        if (refusal.password) throw passwordFailure(url);
        if (refusal.question.isEmpty()) throw;
        throw Failure(FailureNumber::kAutomationError, withRefusal(caughtMessage(error), refusal));
    }
    return std::make_pair(loaded, handler.take());
}

// A password asked for fails the load; no document fails it too.
Reference<css::lang::XComponent> loadedDocument(
    const QString& url, const std::pair<Reference<css::lang::XComponent>, Refusal>& loaded) {
    const auto& [document, refusal] = loaded;
    if (refusal.password) {
        closeDocument(document);
        throw passwordFailure(url);
    }
    if (!document.is())
        throw Failure(FailureNumber::kAutomationError,
                      withRefusal(NotLoadedText(shownName(url)), refusal));
    return document;
}

// A loaded document's fields keep the results it was saved with until it is
// stored: Writer refreshes them when the office is idle, so whether a store
// caught the refresh depended on the machine's load, and the same source gave
// different Word files. Documents saved by the office ask for the refresh
// themselves, overriding the profile's setting.
void keepFieldResults(const Reference<css::lang::XComponent>& document) {
    const Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY);
    if (!factory.is()) return;
    try {
        const Reference<css::beans::XPropertySet> settings(
            factory->createInstance("com.sun.star.text.DocumentSettings"), UNO_QUERY);
        if (settings.is()) settings->setPropertyValue("FieldAutoUpdate", Any(false));
    } catch (const css::uno::RuntimeException&) {
        throw;
    } catch (const css::uno::Exception&) {
        // Not a text document: it has no such fields.
    }
}

}  // namespace

Reference<css::lang::XComponent> loadDocument(const Reference<css::uno::XComponentContext>& context,
                                              const Reference<css::frame::XComponentLoader>& loader,
                                              const QString& url, const OUString& targetFrame,
                                              sal_Int32 searchFlags,
                                              std::vector<css::beans::PropertyValue> arguments,
                                              QuietInteractionHandler& handler) {
    const Reference<css::lang::XComponent> document =
        loadedDocument(url, loadSafely(context, url, std::move(arguments), handler,
                                       [&](const OUString& from, const auto& sequence) {
                                           return loader->loadComponentFromURL(
                                               from, targetFrame, searchFlags, sequence);
                                       }));
    keepFieldResults(document);
    return document;
}

Reference<css::lang::XComponent> loadWithoutView(
    const Reference<css::uno::XComponentContext>& context, const char* documentService,
    const QString& url, std::vector<css::beans::PropertyValue> arguments,
    QuietInteractionHandler& handler) {
    arguments.push_back(property("URL", Any(toOUString(url))));
    return loadedDocument(
        url, loadSafely(context, url, std::move(arguments), handler,
                        [&](const OUString&, const auto& sequence) {
                            return loadModel(context, OUString::createFromAscii(documentService),
                                             sequence);
                        }));
}

Any loadWithoutViewElsewhere(
    const Reference<css::uno::XComponentContext>& context, const QString& url,
    std::vector<css::beans::PropertyValue> arguments, QuietInteractionHandler& handler,
    const std::function<Any(const Sequence<css::beans::PropertyValue>&)>& loadAndUse) {
    arguments.push_back(property("URL", Any(toOUString(url))));
    const auto [result, refusal] =
        loadSafely(context, url, std::move(arguments), handler,
                   [&](const OUString&, const auto& sequence) { return loadAndUse(sequence); });
    if (refusal.password) throw passwordFailure(url);
    return result;
}

void storeDocumentCopy(const Reference<css::lang::XComponent>& document, const QString& targetUrl,
                       const QString& outputFilter, QuietInteractionHandler& handler) {
    const std::vector<css::beans::PropertyValue> arguments{
        property("FilterName", Any(toOUString(outputFilter))),
        property("Overwrite", Any(true)),
        handler.argument(),
        handler.progressArgument(),
    };
    const Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
    handler.take();
    try {
        storable->storeToURL(toOUString(targetUrl), toSequence(arguments));
    } catch (const css::uno::Exception& error) {
        const Refusal refusal = handler.take();
        if (refusal.question.isEmpty()) throw;
        throw Failure(FailureNumber::kAutomationError, withRefusal(caughtMessage(error), refusal));
    }
}

}  // namespace larkspan::uno
