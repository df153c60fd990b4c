#pragma once

// Taking a document's content summary. Only for the office adapter's sources,
// and for the component the office runs it in: UNO alone, no Qt.

#include <com/sun/star/lang/XComponent.hpp>
#include <vector>

#include "UnoTypes.h"
#include "conversion/content/ContentCounts.h"

namespace larkspan::uno {

// What the office gives of a document, piece by piece as a reader meets it: the
// literal text of each paragraph (a field's place in it breaks the text), each
// list number, and each field with what it shows; with where each stands, the
// shape of each table, and the counts.
struct CollectedContent : ContentCounts {
    // Tags of pieces other than fields, whose tag is the field's kind.
    static constexpr char kTextTag[] = "";
    static constexpr char kLabelTag[] = "#";

    std::vector<OUString> texts;
    std::vector<OUString> tags;
    // Index into places for each piece.
    std::vector<sal_Int32> placeOf;
    // Where pieces stand: kind is body, table, frame, header, footer, footnote,
    // endnote, comment or shape; detail names the table (its index into
    // tableShapes), frame, shape or page style; heading is the heading the place
    // falls under, if any.
    struct Place {
        OUString kind;
        OUString detail;
        OUString heading;
        bool operator==(const Place&) const = default;
    };
    std::vector<Place> places;
    // Rows and columns of each table, nested ones included, in the order met.
    std::vector<sal_Int32> tableShapes;

    // As it crosses the pipe. fromAny throws css::lang::IllegalArgumentException
    // for anything else.
    Any toAny() const;
    static CollectedContent fromAny(const Any& value);
};

// The content of a loaded Writer document; a document that is no text document
// yields nothing. Headers and footers count for the page styles the document
// uses, or for every page style: an output's styles are the format's making,
// and counting them all can only add words. Throws the office's exception
// when the office fails.
CollectedContent collectContent(const Reference<css::lang::XComponent>& document, bool countPages,
                                bool everyPageStyle = false);

// What the collector inside the office loads a document as.
inline constexpr char kTextDocumentService[] = "com.sun.star.text.TextDocument";

}  // namespace larkspan::uno
