#pragma once

// Taking a document's content summary. Only for the office adapter's sources,
// and for the component the office runs it in: UNO alone, no Qt.

#include <com/sun/star/lang/XComponent.hpp>
#include <vector>

#include "ContentCounts.h"
#include "UnoTypes.h"

namespace larkspan::uno {

// What the office gives of a document: its texts whole, and its counts.
struct CollectedContent : ContentCounts {
    std::vector<OUString> texts;
    // What page number and page count fields show (within the texts as well).
    std::vector<OUString> pageTexts;

    // As it crosses the pipe: sequences of the texts, the counts and the page texts.
    Any toAny() const;
    // Throws css::lang::IllegalArgumentException for anything else.
    static CollectedContent fromAny(const Any& value);
};

// The content of a loaded Writer document; a document that is no text document
// yields nothing. Throws the office's exception when the office fails.
CollectedContent collectContent(const Reference<css::lang::XComponent>& document, bool countPages);

// The component that runs collectContent inside the office, where each of its
// many questions costs no round trip: its implementation name, and the names of
// its job's arguments. It takes a loaded document, or loads one with no view
// from a whole media descriptor, takes its content and closes it.
inline constexpr char kContentCollectorName[] = "larkspan.ContentCollector";
inline constexpr char kCollectDocument[] = "Document";
inline constexpr char kCollectPages[] = "CountPages";
inline constexpr char kCollectLoading[] = "LoadArguments";
inline constexpr char kTextDocumentService[] = "com.sun.star.text.TextDocument";

}  // namespace larkspan::uno
