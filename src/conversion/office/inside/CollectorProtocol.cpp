/*
 * Turns a CollectorRequest into the named values a UNO job receives, and those values back into a
 * request, so the office side and Larkspan's side share one encoding. toJobArguments always sends
 * the page count flag, the every-page-style flag and the reshape flag; it adds the document, the
 * load descriptor and the progress indicator only when they are set, and the twelve reshaping
 * settings only when reshaping is asked for. requestFromJobArguments accepts the arguments in any
 * order. It throws IllegalArgumentException, carrying the argument's index, for a name it does not
 * know or a value of the wrong type. It then checks that the job has something to work on.
 */
#include "CollectorProtocol.h"

#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <vector>

namespace larkspan::uno {
namespace {

// The name must be ASCII, since it goes through createFromAscii; the header's kCollect and
// kReshape names are.
css::beans::NamedValue argument(const char* name, const Any& value) {
    return {OUString::createFromAscii(name), value};
}

// Extracts the value with Any's >>=; a mismatch (a bool sent where a sequence is read) throws,
// naming the argument and giving its index in the sequence as the argument position.
template <typename T>
void take(const css::beans::NamedValue& argument, sal_Int16 position, T& into) {
    if (!(argument.Value >>= into))
        throw css::lang::IllegalArgumentException(
            "a collector argument of the wrong type: " + argument.Name, nullptr, position);
}

// Reads the reshaping's own arguments; false for any other name.
bool takeReshaping(const css::beans::NamedValue& argument, sal_Int16 position,
                   Reshaping& reshaping) {
    if (argument.Name.equalsAscii(kReshapeOpensFrames)) {
        take(argument, position, reshaping.openFramesHoldingFrames);
    } else if (argument.Name.equalsAscii(kReshapeFreesTables)) {
        take(argument, position, reshaping.freeTablesInFrames);
    } else if (argument.Name.equalsAscii(kReshapeWidestTable)) {
        // The width crosses the pipe as sal_Int32, the type toJobArguments casts it to, so it is
        // read into a sal_Int32 first and only then stored in the field.
        sal_Int32 widest = 0;
        take(argument, position, widest);
        reshaping.widestTable = widest;
    } else if (argument.Name.equalsAscii(kReshapeRestartsLists)) {
        take(argument, position, reshaping.restartLists);
    } else if (argument.Name.equalsAscii(kReshapeKeepsLineHeights)) {
        take(argument, position, reshaping.keepLineHeights);
    } else if (argument.Name.equalsAscii(kReshapeDropsBreaksInCells)) {
        take(argument, position, reshaping.dropBreaksInCells);
    } else if (argument.Name.equalsAscii(kReshapeKeepsIndexLinkLook)) {
        take(argument, position, reshaping.keepIndexLinkLook);
    } else if (argument.Name.equalsAscii(kReshapeKeepsHeaderRules)) {
        take(argument, position, reshaping.keepHeaderRules);
    } else if (argument.Name.equalsAscii(kReshapeDropsSpaceAtPageTops)) {
        take(argument, position, reshaping.dropSpaceAtPageTops);
    } else if (argument.Name.equalsAscii(kReshapeKeepsFormerParagraphGaps)) {
        take(argument, position, reshaping.keepFormerParagraphGaps);
    } else if (argument.Name.equalsAscii(kReshapeHidesPlaceholders)) {
        take(argument, position, reshaping.hidePlaceholders);
    } else if (argument.Name.equalsAscii(kReshapeSetsPicturesApart)) {
        take(argument, position, reshaping.setPicturesApart);
    } else {
        // The caller turns this false into a "not a collector argument" exception.
        return false;
    }
    return true;
}

}  // namespace

Sequence<css::beans::NamedValue> toJobArguments(const CollectorRequest& request) {
    // These three go out on every request, so a plain collection still tells the reader
    // ReshapeForWord97 is false.
    std::vector<css::beans::NamedValue> arguments{
        argument(kCollectPages, Any(request.countPages)),
        argument(kCollectEveryPageStyle, Any(request.everyPageStyle)),
        argument(kReshapeForWord97, Any(request.reshaping.has_value()))};
    // Empty references and an empty descriptor are left out rather than sent empty; the reader
    // then keeps the request's defaults for them.
    if (request.document.is())
        arguments.push_back(argument(kCollectDocument, Any(request.document)));
    if (request.loading.hasElements())
        arguments.push_back(argument(kCollectLoading, Any(request.loading)));
    if (request.progress.is())
        arguments.push_back(argument(kCollectProgress, Any(request.progress)));
    // The reshaping settings travel as separate arguments after the flag; the reader does not need
    // them in this order.
    if (request.reshaping) {
        const Reshaping& reshaping = *request.reshaping;
        arguments.push_back(argument(kReshapeOpensFrames, Any(reshaping.openFramesHoldingFrames)));
        arguments.push_back(argument(kReshapeFreesTables, Any(reshaping.freeTablesInFrames)));
        arguments.push_back(
            argument(kReshapeWidestTable, Any(static_cast<sal_Int32>(reshaping.widestTable))));
        arguments.push_back(argument(kReshapeRestartsLists, Any(reshaping.restartLists)));
        arguments.push_back(argument(kReshapeKeepsLineHeights, Any(reshaping.keepLineHeights)));
        arguments.push_back(argument(kReshapeDropsBreaksInCells, Any(reshaping.dropBreaksInCells)));
        arguments.push_back(argument(kReshapeKeepsIndexLinkLook, Any(reshaping.keepIndexLinkLook)));
        arguments.push_back(argument(kReshapeKeepsHeaderRules, Any(reshaping.keepHeaderRules)));
        arguments.push_back(
            argument(kReshapeDropsSpaceAtPageTops, Any(reshaping.dropSpaceAtPageTops)));
        arguments.push_back(
            argument(kReshapeKeepsFormerParagraphGaps, Any(reshaping.keepFormerParagraphGaps)));
        arguments.push_back(argument(kReshapeHidesPlaceholders, Any(reshaping.hidePlaceholders)));
        arguments.push_back(argument(kReshapeSetsPicturesApart, Any(reshaping.setPicturesApart)));
    }
    // The vector is copied into a UNO sequence, whose length is a sal_Int32.
    return Sequence<css::beans::NamedValue>(arguments.data(),
                                            static_cast<sal_Int32>(arguments.size()));
}

CollectorRequest requestFromJobArguments(const Sequence<css::beans::NamedValue>& arguments) {
    CollectorRequest request;
    // The reshaping settings are gathered apart from the flag and kept only if the flag is true.
    // They may therefore come before or after it, and any setting not sent keeps Reshaping's
    // default.
    bool reshape = false;
    Reshaping reshaping;
    for (sal_Int32 i = 0; i < arguments.getLength(); ++i) {
        const css::beans::NamedValue& argument = arguments[i];
        // This index is what every exception reports as the argument position.
        const auto position = static_cast<sal_Int16>(i);
        if (argument.Name.equalsAscii(kCollectDocument)) {
            take(argument, position, request.document);
        } else if (argument.Name.equalsAscii(kCollectLoading)) {
            take(argument, position, request.loading);
        } else if (argument.Name.equalsAscii(kCollectPages)) {
            take(argument, position, request.countPages);
        } else if (argument.Name.equalsAscii(kCollectEveryPageStyle)) {
            take(argument, position, request.everyPageStyle);
        } else if (argument.Name.equalsAscii(kCollectProgress)) {
            take(argument, position, request.progress);
        } else if (argument.Name.equalsAscii(kReshapeForWord97)) {
            take(argument, position, reshape);
        } else if (!takeReshaping(argument, position, reshaping)) {
            throw css::lang::IllegalArgumentException("not a collector argument: " + argument.Name,
                                                      nullptr, position);
        }
    }
    // Settings sent with the flag false are read, type-checked and then dropped.
    if (reshape) request.reshaping = reshaping;
    // Reshaping works only on an open document: a load descriptor alone is rejected. For example,
    // {ReshapeForWord97: true, LoadArguments: [...]} throws "no document to reshape".
    if (reshape && !request.document.is())
        throw css::lang::IllegalArgumentException("no document to reshape", nullptr, 0);
    // A job needs an open document or a descriptor to load one from; with neither there is nothing
    // to collect.
    if (!request.document.is() && !request.loading.hasElements())
        throw css::lang::IllegalArgumentException("no document to collect", nullptr, 0);
    return request;
}

}  // namespace larkspan::uno
