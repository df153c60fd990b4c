#pragma once

// Which page styles a text document shows. UNO alone: used by the collector
// inside the office and by the office adapter.

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <vector>

#include "UnoTypes.h"

namespace larkspan::uno {

// The document's page styles; none when it has no styles to give.
Reference<css::container::XNameAccess> pageStylesOf(const Reference<XInterface>& document);

// Whether the document has more than one page: laid out, its layout says;
// otherwise the statistics it was saved with, when it has them.
bool hasSeveralPages(const Reference<css::text::XTextDocument>& document, int laidOutPages);

// The page styles the document uses, told from the document itself so that a
// document laid out and one that is not say the same: the style the body opens
// with, each style a paragraph or table breaks to, the endnotes' style when
// there are endnotes, and the styles these are followed by when there is a
// page to follow (a one-page letter never shows the header of its next pages).
std::vector<OUString> pageStylesInUse(const Reference<css::text::XTextDocument>& document,
                                      const Reference<css::container::XNameAccess>& pageStyles,
                                      bool hasEndnotes, bool severalPages);

// The page styles the laid-out pages show, in the order first met; empty when
// the document has no view to ask or more pages than are worth asking about.
// A style that only follows another on paper may never show: a title page
// whose next page breaks to a style of its own.
std::vector<OUString> pageStylesShown(const Reference<XInterface>& document, int pages);

// The texts a page style shows in its header or footer (`part`, "Header" or
// "Footer"), when it has one: the one of every page, and those of left and
// first pages where they are not shared.
std::vector<Reference<css::text::XText>> partTextsOf(const Reference<XInterface>& style,
                                                     const OUString& part);

// The header and footer texts of the page styles not in `used`: what stands
// in them is never seen, and no Word file keeps it.
std::vector<Reference<css::text::XText>> textsOfUnusedPageStyles(
    const Reference<css::text::XTextDocument>& document, const std::vector<OUString>& used);

// Whether anchored content (a frame, picture, object, table or shape) stands in
// one of texts, or in a frame that does.
bool standsIn(const Reference<XInterface>& content,
              const std::vector<Reference<css::text::XText>>& texts);

}  // namespace larkspan::uno
