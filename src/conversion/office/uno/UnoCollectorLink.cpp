/*
 * Loads our content collector into the office as a UNO job and turns its answers into ours. A
 * request is packed into job arguments and executed in one call, and the Any it returns is
 * unpacked into a ContentSummary or ReshapeCounts. toSummary sorts the collector's parallel arrays
 * of texts, tags and places into the summary's texts, labels and fields.
 */
#include "UnoCollectorLink.h"

#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/loader/XImplementationLoader.hpp>

#include "UnoValues.h"
#include "conversion/office/inside/CollectorProtocol.h"
#include "conversion/office/inside/UnoReshape.h"
#include "platform/Paths.h"

namespace larkspan::uno {

Reference<css::task::XJob> loadContentCollector(
    const Reference<css::uno::XComponentContext>& context, const QString& path) {
    if (path.isEmpty()) return {};
    try {
        const Reference<css::loader::XImplementationLoader> loader(
            context->getServiceManager()->createInstanceWithContext(
                "com.sun.star.loader.SharedLibrary", context),
            UNO_QUERY);
        if (!loader.is()) return {};
        const Reference<css::lang::XSingleComponentFactory> factory(
            loader->activate(OUString::createFromAscii(kContentCollectorName), OUString(),
                             toOUString(FileUrl(path)), nullptr),
            UNO_QUERY);
        if (!factory.is()) return {};
        return Reference<css::task::XJob>(factory->createInstanceWithContext(context), UNO_QUERY);
    } catch (const css::uno::RuntimeException&) {
        throw;
    } catch (const css::uno::Exception&) {
        return {};
    }
}

ContentSummary toSummary(const CollectedContent& collected) {
    ContentSummary summary;
    // Assigns the counts part of the summary from collected in one step.
    static_cast<ContentCounts&>(summary) = collected;
    for (const CollectedContent::Place& place : collected.places)
        summary.places.push_back(
            {toQString(place.kind), toQString(place.detail), toQString(place.heading)});
    // texts, tags and placeOf are read at the same index: each text's tag decides where it goes,
    // and placeOf gives its place.
    for (std::size_t i = 0; i < collected.texts.size(); ++i) {
        const QString text = toQString(collected.texts[i]);
        const QString tag = toQString(collected.tags[i]);
        const int place = collected.placeOf[i];
        if (tag == QLatin1String(CollectedContent::kTextTag)) {
            summary.addText(text, place);
        } else if (tag == QLatin1String(CollectedContent::kLabelTag)) {
            summary.labels << text;
            summary.labelPlaces.push_back(place);
        } else {
            // Any other tag is kept as a field together with its tag.
            summary.fields.push_back({tag, text, place});
        }
    }
    // tableShapes is flat, two numbers per table: six entries give three pairs, and an odd last
    // entry is dropped.
    for (std::size_t i = 0; i + 1 < collected.tableShapes.size(); i += 2)
        summary.tableShapes.push_back({collected.tableShapes[i], collected.tableShapes[i + 1]});
    return summary;
}

ContentSummary summaryByCollector(const Reference<css::task::XJob>& collector,
                                  const Reference<css::lang::XComponent>& document, bool countPages,
                                  bool everyPageStyle,
                                  const Reference<css::task::XStatusIndicator>& progress) {
    CollectorRequest request;
    request.document = document;
    request.countPages = countPages;
    request.everyPageStyle = everyPageStyle;
    request.progress = progress;
    // One round trip: the collector walks the document inside the office and answers with
    // everything at once.
    return toSummary(CollectedContent::fromAny(collector->execute(toJobArguments(request))));
}

ReshapeCounts reshapeByCollector(const Reference<css::task::XJob>& collector,
                                 const Reference<css::lang::XComponent>& document,
                                 const Reshaping& reshaping,
                                 const Reference<css::task::XStatusIndicator>& progress) {
    CollectorRequest request;
    request.document = document;
    request.reshaping = reshaping;
    request.progress = progress;
    return reshapedFromAny(collector->execute(toJobArguments(request)));
}

}  // namespace larkspan::uno
