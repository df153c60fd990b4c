/*
 * Reshapes a loaded Writer document so that its Word 97 export lays out like the source, each
 * public function handling one difference and returning how many places it changed. The functions
 * read document settings, styles, tables, indexes and fields through UNO, look for a pattern the
 * export would render otherwise, and write plain properties in its place. Writes run inside
 * skipsRefusal, and a place is counted only when it returns true. Most functions hold
 * ControllersLocked while writing; dropSpaceAtPageTops first walks the laid-out pages with the
 * view cursor and only then locks.
 */
#include "UnoReshapeLook.h"

#include <algorithm>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/PrinterIndependentLayout.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/LineSpacing.hpp>
#include <com/sun/star/style/LineSpacingMode.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <vector>

#include "UnoPageStyles.h"
#include "UnoWalk.h"

namespace larkspan::uno {
namespace {

using css::beans::XPropertySet;

// A paragraph breaks the page when it names a page style or has any break type other than NONE.
bool breaksPage(const Reference<XInterface>& paragraph) {
    const auto kind =
        optionalProperty<css::style::BreakType>(paragraph, "BreakType", css::style::BreakType_NONE);
    return !optionalProperty<OUString>(paragraph, "PageDescName").isEmpty() ||
           kind != css::style::BreakType_NONE;
}

// Clears both the page style name and the break type of each breaking paragraph of the cell,
// counting a paragraph only when skipsRefusal returns true for both writes.
int dropBreaksInCell(const Reference<XInterface>& cell) {
    int dropped = 0;
    forEachElement(cell, [&](const Reference<XInterface>& element) {
        // A table in the cell is one of the document's tables: walked on its own.
        if (Reference<css::text::XTextTable>(element, UNO_QUERY).is() || !breaksPage(element))
            return;
        const Reference<XPropertySet> paragraph(element, UNO_QUERY);
        if (!paragraph.is()) return;
        if (skipsRefusal([&] {
                paragraph->setPropertyValue("PageDescName", Any(OUString()));
                paragraph->setPropertyValue("BreakType", Any(css::style::BreakType_NONE));
            }))
            ++dropped;
    });
    return dropped;
}

// The character style a link shows when not yet visited; the office's own
// when the document names none.
Reference<XPropertySet> linkStyle(const Reference<css::container::XNameAccess>& styles,
                                  const Reference<XInterface>& portion) {
    // The name the portion itself gives wins; an empty name falls back to Writer's default link
    // style, and a name absent from the family yields no style.
    OUString name = optionalProperty<OUString>(portion, "UnvisitedCharStyleName");
    if (name.isEmpty()) name = "Internet link";
    if (!styles->hasByName(name)) return nullptr;
    return Reference<XPropertySet>(styles->getByName(name), UNO_QUERY);
}

// Only portions that carry a link URL are touched; each gets its style's colour and underline
// written as direct values, so the index's own look no longer decides them.
int styleLinksOf(const Reference<XInterface>& paragraph,
                 const Reference<css::container::XNameAccess>& styles) {
    int styled = 0;
    forEachElement(paragraph, [&](const Reference<XInterface>& portion) {
        if (optionalProperty<OUString>(portion, "HyperLinkURL").isEmpty()) return;
        const Reference<css::beans::XPropertyState> state(portion, UNO_QUERY);
        const Reference<XPropertySet> own(portion, UNO_QUERY);
        // A colour set on the link itself is what the source shows.
        if (!state.is() || !own.is() ||
            state->getPropertyState("CharColor") == css::beans::PropertyState_DIRECT_VALUE)
            return;
        const Reference<XPropertySet> style = linkStyle(styles, portion);
        if (!style.is()) return;
        if (skipsRefusal([&] {
                own->setPropertyValue("CharColor", style->getPropertyValue("CharColor"));
                own->setPropertyValue("CharUnderline", style->getPropertyValue("CharUnderline"));
            }))
            ++styled;
    });
    return styled;
}

// A border line with all three widths zero counts as no rule at all.
bool drawn(const css::table::BorderLine2& line) {
    return line.LineWidth > 0 || line.OuterLineWidth > 0 || line.InnerLineWidth > 0;
}

// Moves the rule on `side` ("Top", "Bottom") of a page style's header or
// footer (`part`) to the paragraph next to it in each of its texts. A table
// there, or a paragraph with a border of its own, keeps its look, and then the
// rule stays where it was.
bool moveRule(const Reference<XPropertySet>& style, const OUString& part, const OUString& side) {
    css::table::BorderLine2 line;
    // The style property name joins part and side, so Header with Bottom reads HeaderBottomBorder.
    if (!(optionalProperty(style, part + side + "Border") >>= line) || !drawn(line)) return false;
    const auto distance = optionalProperty<sal_Int32>(style, part + side + "BorderDistance");
    std::vector<Reference<XPropertySet>> beside;
    for (const Reference<css::text::XText>& text : partTextsOf(style, part)) {
        const std::vector<Reference<XInterface>> paragraphs = paragraphsOf(text);
        if (paragraphs.empty()) continue;
        // A top rule goes to the first paragraph of the text, a bottom rule to the last.
        const Reference<XInterface>& next = side == "Top" ? paragraphs.front() : paragraphs.back();
        css::table::BorderLine2 own;
        // One blocked text stops the whole move before anything is written, so the rule never ends
        // up on some texts and off others.
        if (Reference<css::text::XTextTable>(next, UNO_QUERY).is() ||
            ((optionalProperty(next, side + "Border") >>= own) && drawn(own)))
            return false;
        beside.emplace_back(next, UNO_QUERY);
    }
    // Texts that are all empty leave nowhere to put the rule, so the style keeps it.
    if (beside.empty()) return false;
    return skipsRefusal([&] {
        for (const Reference<XPropertySet>& paragraph : beside) {
            paragraph->setPropertyValue(side + "Border", Any(line));
            paragraph->setPropertyValue(side + "BorderDistance", Any(distance));
        }
        // The style's rule is cleared only in the same skipsRefusal call as the paragraph writes,
        // after all of them.
        style->setPropertyValue(part + side + "Border", Any(css::table::BorderLine2()));
    });
}

// A fresh DocumentSettings object from the document's own factory; a document that is no service
// factory gives none.
Reference<XPropertySet> documentSettings(const Reference<css::lang::XComponent>& document) {
    const Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY);
    if (!factory.is()) return nullptr;
    return Reference<XPropertySet>(factory->createInstance("com.sun.star.text.DocumentSettings"),
                                   UNO_QUERY);
}

// The paragraph of the body that each page of the laid-out document starts
// with; a page that starts in a table, a frame or a note gives none.
std::vector<Reference<XPropertySet>> paragraphsAtPageTops(
    const Reference<css::lang::XComponent>& document) {
    std::vector<Reference<XPropertySet>> tops;
    const Reference<css::text::XTextDocument> textDocument(document, UNO_QUERY);
    const Reference<css::text::XTextViewCursor> cursor = viewCursorOf(document);
    const Reference<css::text::XPageCursor> pages(cursor, UNO_QUERY);
    // Jumping to the last page first yields the page count; a document without a text view or page
    // cursor gives an empty list.
    if (!textDocument.is() || !pages.is() || !pages->jumpToLastPage()) return tops;
    const Reference<css::text::XText> body = textDocument->getText();
    // The check page >= 1 ends the loop if ++page wraps past the sal_Int16 maximum.
    for (sal_Int16 page = 1, last = pages->getPage(); page >= 1 && page <= last; ++page) {
        TickWork();
        if (!pages->jumpToPage(page) || !pages->jumpToStartOfPage()) break;
        // A page that opens in a frame, note or table cell puts the view cursor in a text other
        // than the body, and that page is skipped.
        if (cursor->getText() != body) continue;
        // A cursor collapsed at the page's start, enumerated, gives the paragraph or table there
        // as its first element.
        const Reference<css::container::XEnumerationAccess> at(
            body->createTextCursorByRange(cursor->getStart()), UNO_QUERY);
        const Reference<css::container::XEnumeration> paragraphs =
            at.is() ? at->createEnumeration() : nullptr;
        if (!paragraphs.is() || !paragraphs->hasMoreElements()) continue;
        const Reference<XPropertySet> paragraph(paragraphs->nextElement(), UNO_QUERY);
        if (paragraph.is() && !Reference<css::text::XTextTable>(paragraph, UNO_QUERY).is())
            tops.push_back(paragraph);
    }
    // The view is returned to the first page after the walk.
    pages->jumpToFirstPage();
    return tops;
}

}  // namespace

int dropSpaceAtPageTops(const Reference<css::lang::XComponent>& document) {
    const Reference<XPropertySet> settings = documentSettings(document);
    // Only a document whose setting is explicitly false is changed; a missing setting counts as
    // true and returns 0.
    if (!settings.is() || optionalProperty<bool>(settings, "AddParaTableSpacingAtStart", true))
        return 0;
    // The pages are read before the controllers are locked, as the walk moves the view cursor
    // through the layout.
    const std::vector<Reference<XPropertySet>> tops = paragraphsAtPageTops(document);
    const ControllersLocked locked(document);
    int dropped = 0;
    for (const Reference<XPropertySet>& paragraph : tops)
        if (optionalProperty<sal_Int32>(paragraph, "ParaTopMargin") > 0 &&
            skipsRefusal([&] { paragraph->setPropertyValue("ParaTopMargin", Any(sal_Int32{0})); }))
            ++dropped;
    return dropped;
}

// Applies only when former line spacing is on and AddParaTableSpacing is explicitly false, the
// larger-of-two-spacings mode.
int keepFormerParagraphGaps(const Reference<css::lang::XComponent>& document) {
    const Reference<XPropertySet> settings = documentSettings(document);
    const Reference<css::text::XTextDocument> text(document, UNO_QUERY);
    if (!settings.is() || !text.is() || !optionalProperty<bool>(settings, "UseFormerLineSpacing") ||
        optionalProperty<bool>(settings, "AddParaTableSpacing", true))
        return 0;
    // A line of the common faces is about 1.16 times the font's size.
    constexpr double kLineHeightBySize = 1.16;
    // 2540 hundredths of a millimetre per inch over 72 points per inch, about 35.28.
    constexpr double kHundredthMillimetresByPoint = 2540.0 / 72.0;
    const ControllersLocked locked(document);
    int changed = 0;
    // The paragraph before the current one; cleared at a table or a non-paragraph so no gap across
    // a table is changed.
    Reference<XPropertySet> above;
    forEachElement(text->getText(), [&](const Reference<XInterface>& element) {
        const Reference<XPropertySet> below(element, UNO_QUERY);
        if (!below.is() || Reference<css::text::XTextTable>(element, UNO_QUERY).is()) {
            above.clear();
            return;
        }
        css::style::LineSpacing spacing;
        // Only proportional spacing above 100 percent adds an extra.
        if (above.is() && (optionalProperty(above, "ParaLineSpacing") >>= spacing) &&
            spacing.Mode == css::style::LineSpacingMode::PROP && spacing.Height > 100) {
            // For 150 percent at 12 pt: 0.5 × 12 × 1.16 × 35.28 ≈ 245.5, truncated to 245.
            const auto extra = static_cast<sal_Int32>(
                (spacing.Height - 100) / 100.0 * optionalProperty<float>(above, "CharHeight") *
                kLineHeightBySize * kHundredthMillimetresByPoint);
            const auto under = optionalProperty<sal_Int32>(above, "ParaBottomMargin");
            const auto over = optionalProperty<sal_Int32>(below, "ParaTopMargin");
            // The two margins collapse to their larger one, less the extra and never below zero:
            // with 300 under and 200 over, the gap is 55.
            const sal_Int32 gap = std::max<sal_Int32>(0, std::max(under, over) - extra);
            if (skipsRefusal([&] {
                    above->setPropertyValue("ParaBottomMargin", Any(gap));
                    // The lower paragraph's top margin is cut only when it exceeds the gap; in the
                    // example 200 becomes 55.
                    if (over > gap) below->setPropertyValue("ParaTopMargin", Any(gap));
                }))
                ++changed;
        }
        // Every paragraph, changed or not, becomes the upper one of the next pair.
        above = below;
    });
    return changed;
}

int hidePlaceholders(const Reference<css::lang::XComponent>& document) {
    constexpr sal_Int32 kWhite = 0xFFFFFF;
    const Reference<css::text::XTextFieldsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return 0;
    std::vector<Reference<css::text::XTextField>> placeholders;
    forEachElement(supplier->getTextFields(), [&](const Reference<XInterface>& element) {
        const Reference<css::lang::XServiceInfo> info(element, UNO_QUERY);
        // Placeholder fields are gathered before any write, so no colour is set while the field
        // enumeration is open.
        if (info.is() && info->supportsService("com.sun.star.text.TextField.JumpEdit"))
            placeholders.emplace_back(element, UNO_QUERY);
    });
    if (placeholders.empty()) return 0;
    const ControllersLocked locked(document);
    int hidden = 0;
    for (const Reference<css::text::XTextField>& placeholder : placeholders)
        if (placeholder.is() && skipsRefusal([&] {
                const Reference<css::text::XTextRange> anchor = placeholder->getAnchor();
                const Reference<XPropertySet> range(
                    anchor->getText()->createTextCursorByRange(anchor), UNO_QUERY_THROW);
                // Drawn in the colour behind it, the hint keeps its width.
                auto behind = optionalProperty<sal_Int32>(range, "CharBackColor", -1);
                if (behind == -1) behind = optionalProperty<sal_Int32>(range, "ParaBackColor", -1);
                range->setPropertyValue("CharColor", Any(behind == -1 ? kWhite : behind));
            }))
            ++hidden;
    return hidden;
}

// All three conditions must hold: zero leading forced, external leading on, and the
// printer-independent high-resolution layout.
bool keepLineHeights(const Reference<css::lang::XComponent>& document) {
    const Reference<XPropertySet> settings = documentSettings(document);
    // The setting holds only for the layout that does not ask the printer.
    if (!settings.is() || !optionalProperty<bool>(settings, "UnxForceZeroExtLeading") ||
        !optionalProperty<bool>(settings, "AddExternalLeading") ||
        optionalProperty<sal_Int16>(settings, "PrinterIndependentLayout") !=
            css::document::PrinterIndependentLayout::HIGH_RESOLUTION)
        return false;
    // Returns true only when turning the leading off went through skipsRefusal.
    return skipsRefusal([&] { settings->setPropertyValue("AddExternalLeading", Any(false)); });
}

int dropBreaksInCells(const Reference<css::lang::XComponent>& document) {
    const Reference<css::text::XTextTablesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return 0;
    // Every table of the document, those in cells, frames and headers too.
    const Reference<css::container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY);
    // Tables nested in cells appear here as tables of their own, which is why dropBreaksInCell
    // passes over tables it meets.
    if (!tables.is() || tables->getCount() == 0) return 0;
    const ControllersLocked locked(document);
    int dropped = 0;
    for (sal_Int32 t = 0; t < tables->getCount(); ++t) {
        const Reference<css::text::XTextTable> table(element(tables, t), UNO_QUERY);
        if (!table.is()) continue;
        // Each named cell is walked on its own; a cell with no breaking paragraph adds 0.
        for (const OUString& name : table->getCellNames()) {
            TickWork();
            dropped += dropBreaksInCell(table->getCellByName(name));
        }
    }
    return dropped;
}

int styleIndexLinks(const Reference<css::lang::XComponent>& document) {
    const Reference<css::text::XDocumentIndexesSupplier> supplier(document, UNO_QUERY);
    const Reference<css::style::XStyleFamiliesSupplier> families(document, UNO_QUERY);
    if (!supplier.is() || !families.is()) return 0;
    const Reference<css::container::XIndexAccess> indexes = supplier->getDocumentIndexes();
    const Reference<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName("CharacterStyles"), UNO_QUERY);
    // The character style family is needed for the link styles; a document with no indexes returns
    // 0 before locking.
    if (!indexes.is() || !styles.is() || indexes->getCount() == 0) return 0;
    const ControllersLocked locked(document);
    int styled = 0;
    for (sal_Int32 i = 0; i < indexes->getCount(); ++i) {
        const Reference<css::text::XDocumentIndex> index(element(indexes, i), UNO_QUERY);
        if (!index.is()) continue;
        const Reference<css::text::XTextRange> anchor = index->getAnchor();
        // The paragraphs the index holds, enumerated from a cursor over it.
        const Reference<XInterface> range(anchor->getText()->createTextCursorByRange(anchor),
                                          UNO_QUERY);
        // Each paragraph of the index is split into its portions by styleLinksOf, and the link
        // portions counted there add up over all indexes.
        forEachElement(range, [&](const Reference<XInterface>& paragraph) {
            styled += styleLinksOf(paragraph, styles);
        });
    }
    return styled;
}

int keepHeaderRules(const Reference<css::lang::XComponent>& document) {
    const Reference<css::style::XStyleFamiliesSupplier> families(document, UNO_QUERY);
    if (!families.is()) return 0;
    const Reference<css::container::XNameAccess> pageStyles(
        families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY);
    if (!pageStyles.is()) return 0;
    int kept = 0;
    for (const OUString& name : pageStyles->getElementNames()) {
        const Reference<XPropertySet> style(pageStyles->getByName(name), UNO_QUERY);
        if (!style.is()) continue;
        // Up to four rules per page style: top and bottom of both header and footer, each moved or
        // kept on its own.
        for (const char* part : {"Header", "Footer"})
            for (const char* side : {"Top", "Bottom"})
                if (moveRule(style, OUString::createFromAscii(part),
                             OUString::createFromAscii(side)))
                    ++kept;
    }
    return kept;
}

}  // namespace larkspan::uno
