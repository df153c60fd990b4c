#pragma once

// Reshaping a loaded document, in memory, into an equivalent that a Word 97 file
// holds. Only for the office adapter's sources, and for the component the
// office runs it in (each of its many questions is a round trip otherwise): UNO
// alone, no Qt.

#include <com/sun/star/lang/XComponent.hpp>

#include "UnoTypes.h"
#include "conversion/content/ReshapeCounts.h"

namespace larkspan::uno {

// As `reshaping` asks: opens frames of the body that hold frames, takes tables
// in frames out of their sections, splits each table wider than a Word 97 file
// allows into tables one after the other, and gives each list that starts again
// a list style of its own.
// Changes only the loaded copy; a document that is no text document, or has no
// view to copy tables through, is left as it is. Throws the office's exception
// when the office fails.
ReshapeCounts reshapeForWord97(const Reference<css::lang::XComponent>& document,
                               const Reshaping& reshaping);

// As it crosses the pipe. reshapedFromAny throws css::lang::IllegalArgumentException
// for anything else.
Any reshapedToAny(const ReshapeCounts& counts);
ReshapeCounts reshapedFromAny(const Any& value);

}  // namespace larkspan::uno
