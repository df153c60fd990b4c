#pragma once

// Taking a document's content summary. Only for the office adapter's sources.

#include <com/sun/star/lang/XComponent.hpp>

#include "ContentSummary.h"
#include "UnoValues.h"

namespace larkspan::uno {

// The summary of a loaded Writer document; a document that is no text document
// yields an empty one. Throws the office's exception when the office fails.
ContentSummary summarizeDocument(const Reference<css::lang::XComponent>& document, bool countPages);

}  // namespace larkspan::uno
