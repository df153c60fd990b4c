#pragma once

// What a Word 97 file lays out otherwise than Writer lays out the source,
// changed in the loaded copy so that the pages look alike. Part of
// reshapeForWord97 (UnoReshape.h): UNO alone, no Qt.

#include <com/sun/star/lang/XComponent.hpp>

#include "UnoTypes.h"

namespace larkspan::uno {

// A document laid out here without the font's extra leading between lines
// (the Unix-only setting, which holds for the layout independent of the
// printer) arrives with the leading added, as the Word file has
// no such setting: every line grows and pages are gained. The equivalent
// setting a Word file holds ("no leading between lines") is turned on instead.
// True when it was changed.
bool keepLineHeights(const Reference<css::lang::XComponent>& document);

// Writer lays out no page break or page style of a paragraph in a table cell; a
// Word file breaks the page there and cuts the table. Returns the paragraphs
// whose break went.
int dropBreaksInCells(const Reference<css::lang::XComponent>& document);

// A Word file's table of contents shows its links in the index's own look, not
// the link's character style: each link in an index whose colour is not set on
// it gets the colour and underline of that style as its own. Returns the links.
int styleIndexLinks(const Reference<css::lang::XComponent>& document);

// A rule above or below a header or footer is a border of its page style's
// header or footer area, which a Word 97 file does not have: it becomes the
// border of the paragraph beside it, which the file keeps. Returns the rules.
int keepHeaderRules(const Reference<css::lang::XComponent>& document);

// A document may have Writer leave out the space above a paragraph that
// starts a page; a Word file has no such setting and sets it, so headings that
// open pages move down and pages fill otherwise. Each paragraph of the body
// that starts a page of the laid-out source loses its space above. Returns the
// paragraphs changed.
int dropSpaceAtPageTops(const Reference<css::lang::XComponent>& document);

// Older documents laid out with their former line spacing and with the larger
// of two paragraph spacings leave a paragraph's last line without the extra
// of its proportional line spacing; a Word file gives every line that extra,
// and each paragraph grows by it. The space between such a paragraph and the
// next is cut by it. Returns the paragraphs changed.
int keepFormerParagraphGaps(const Reference<css::lang::XComponent>& document);

// A placeholder shows its hint on screen and prints a blank as wide as it; a
// Word file keeps it as a field whose text prints. Each placeholder's text is
// drawn in the colour behind it (white on a page without one), so the field and
// its text stay and the printed page shows the blank. Hidden text would close
// the blank up and move the rest of the line. Returns the placeholders.
int hidePlaceholders(const Reference<css::lang::XComponent>& document);

}  // namespace larkspan::uno
