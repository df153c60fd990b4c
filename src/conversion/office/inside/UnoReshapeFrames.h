#pragma once

// The frames a Word 97 file cannot hold as Writer holds them, reshaped in the
// loaded copy. Part of reshapeForWord97 (UnoReshape.h): UNO alone, no Qt.

#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include "UnoTypes.h"

namespace larkspan::uno {

// Frames of the body that hold other frames: the export drops the inner ones
// with everything in them. Each such frame's content moves, through the view,
// before the paragraph it is anchored at, and the emptied frame goes; the inner
// frames become frames of the body. Returns the frames opened.
int openFramesHoldingFrames(const Reference<css::lang::XComponent>& document,
                            const Reference<css::frame::XController>& controller);

// Tables in a section inside a frame: the export drops the table (its words
// arrive as paragraphs). The sections around each such table are removed, their
// content kept. Returns the tables freed.
int freeTablesFromSectionsInFrames(const Reference<css::lang::XComponent>& document);

// Pictures anchored in a frame's paragraph, set above its text: the export
// makes each a picture in the line, and the paragraph's text starts beside it.
// Each becomes a picture in the line of its own at the paragraph's start.
// Returns the pictures set apart.
int setPicturesInFramesApart(const Reference<css::lang::XComponent>& document);

}  // namespace larkspan::uno
