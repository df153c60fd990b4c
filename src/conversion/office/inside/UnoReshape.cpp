#include "UnoReshape.h"

#include <algorithm>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <map>
#include <rtl/character.hxx>
#include <set>
#include <vector>

#include "UnoReshapeFrames.h"
#include "UnoReshapeLook.h"
#include "UnoWalk.h"
#include "WorkTicker.h"

namespace larkspan::uno {
namespace {

using css::beans::XPropertySet;
using css::text::XTextTable;

// The columns of a table every row of which has the same cells, none split;
// 0 for any other.
sal_Int32 regularColumns(const Reference<XTextTable>& table) {
    const sal_Int32 rows = table->getRows()->getCount();
    const sal_Int32 columns = table->getColumns()->getCount();
    const Sequence<OUString> cells = table->getCellNames();
    if (cells.getLength() != rows * columns) return 0;
    for (const OUString& cell : cells)
        if (cell.indexOf('.') >= 0) return 0;
    return columns;
}

// Copies through the document's view, which carries every cell's paragraphs,
// formatting and objects.
class TableSplitter {
public:
    TableSplitter(const Reference<css::frame::XController>& controller, sal_Int32 widest)
        : widest_(widest), view_(controller) {}

    bool usable() const { return view_.usable(); }

    // The tables the table of `columns` columns became; 1 when it could not be
    // split. Each piece is copied once from the table itself and pasted before
    // `next`, after the pieces before it; the table then keeps its first columns.
    int split(const Reference<XTextTable>& table, sal_Int32 columns,
              const Reference<css::text::XTextRange>& next) {
        const sal_Int32 rows = table->getRows()->getCount();
        const Reference<css::table::XCellRange> cells(table, UNO_QUERY_THROW);
        int pieces = 1;
        for (sal_Int32 first = widest_; first < columns; first += widest_) {
            TickWork();
            const sal_Int32 last = std::min(first + widest_, columns) - 1;
            pasteBefore(next,
                        view_.copy(Any(cells->getCellRangeByPosition(first, 0, last, rows - 1))));
            ++pieces;
        }
        table->getColumns()->removeByIndex(widest_, columns - widest_);
        return pieces;
    }

private:
    // An empty paragraph keeps the pasted table apart from the one before: a
    // Word file makes tables with nothing between them one table again.
    void pasteBefore(const Reference<css::text::XTextRange>& next,
                     const Reference<css::datatransfer::XTransferable>& copy) {
        const Reference<css::text::XText> text = next->getText();
        const Reference<css::text::XTextCursor> at =
            text->createTextCursorByRange(next->getStart());
        text->insertControlCharacter(at.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        view_.insertAt(at->getStart(), copy);
    }

    const sal_Int32 widest_;
    ViewCopier view_;
};

// A table wider than the format holds, with its columns and what follows it.
struct WideTable {
    Reference<XTextTable> table;
    sal_Int32 columns = 0;
    Reference<css::text::XTextRange> next;
};

// One pass over the body: each table's neighbour is known without a search,
// and splitting one inserts only before its own neighbour.
std::vector<WideTable> wideTables(const Reference<css::text::XText>& body, sal_Int32 widest) {
    std::vector<WideTable> wide;
    for (const Reference<XInterface>& element : paragraphsOf(body)) {
        if (!wide.empty() && !wide.back().next.is() && wide.back().columns > 0) {
            wide.back().next.set(element, UNO_QUERY);
            // A table right after it has no paragraph to paste before: it stays whole.
            if (!wide.back().next.is()) wide.back().columns = 0;
        }
        const Reference<XTextTable> table(element, UNO_QUERY);
        if (!table.is()) continue;
        const sal_Int32 columns = regularColumns(table);
        if (columns > widest) wide.push_back({table, columns, nullptr});
    }
    return wide;
}

void splitTablesApart(const Reference<css::text::XText>& body,
                      const Reference<css::frame::XController>& controller, sal_Int32 widest,
                      ReshapeCounts& counts) {
    if (!controller.is()) return;
    const std::vector<WideTable> wide = wideTables(body, widest);
    if (wide.empty()) return;
    TableSplitter splitter(controller, widest);
    if (!splitter.usable()) return;
    for (const WideTable& table : wide) {
        TickWork();
        if (!table.next.is()) continue;
        // A table the view would not copy stays whole: the check names it, and
        // a copy pasted before the failure only repeats cells.
        skipsRefusal([&] {
            const int pieces = splitter.split(table.table, table.columns, table.next);
            if (pieces > 1) counts.splitTables.push_back({table.columns, pieces});
        });
    }
}

bool showsNumber(const OUString& label) {
    for (sal_Int32 i = 0; i < label.getLength(); ++i)
        if (rtl::isAsciiAlphanumeric(label[i])) return true;
    return false;
}

// A Word file numbers all lists of one list style as one list, and keeps a
// restart only on the paragraph that has it: the next item counts on from the
// earlier list. A list style of its own, starting where the list starts, keeps
// every number.
class ListRestarter {
public:
    explicit ListRestarter(const Reference<css::lang::XComponent>& document)
        : factory_(document, UNO_QUERY_THROW),
          styles_(Reference<css::style::XStyleFamiliesSupplier>(document, UNO_QUERY_THROW)
                      ->getStyleFamilies()
                      ->getByName("NumberingStyles"),
                  UNO_QUERY_THROW) {}

    // Gives the paragraph the list style its list now has.
    void visit(const Reference<XPropertySet>& paragraph) {
        const OUString style = property<OUString>(paragraph, "NumberingStyleName");
        if (style.isEmpty() || !property<bool>(paragraph, "NumberingIsNumber")) return;
        const OUString list = property<OUString>(paragraph, "ListId");
        std::set<OUString>& lists = listsOf_[style];
        const bool newList = lists.insert(list).second;
        const bool startsAgain = (newList && lists.size() > 1) ||
                                 (!newList && property<bool>(paragraph, "ParaIsNumberingRestart"));
        if (startsAgain && startsAtItsStyleStart(paragraph) &&
            showsNumber(property<OUString>(paragraph, "ListLabelString"))) {
            ownStyle_[list] = styleFor(style, paragraph);
            paragraph->setPropertyValue("NumberingStyleName", Any(ownStyle_[list]));
            paragraph->setPropertyValue("ParaIsNumberingRestart", Any(false));
            ++restarted_;
            return;
        }
        const auto own = ownStyle_.find(list);
        if (own != ownStyle_.end())
            paragraph->setPropertyValue("NumberingStyleName", Any(own->second));
    }

    int restarted() const { return restarted_; }

private:
    // A restart at another number than the list style's own start arrives as it
    // is: the export keeps the numbers that follow it.
    static bool startsAtItsStyleStart(const Reference<XPropertySet>& paragraph) {
        const sal_Int16 start = property<sal_Int16>(paragraph, "NumberingStartValue");
        if (start < 0) return true;
        const Reference<css::container::XIndexAccess> rules(
            property<Any>(paragraph, "NumberingRules"), UNO_QUERY_THROW);
        const sal_Int16 level = property<sal_Int16>(paragraph, "NumberingLevel");
        if (level < 0 || level >= rules->getCount()) return false;
        Sequence<css::beans::PropertyValue> values;
        rules->getByIndex(level) >>= values;
        for (const css::beans::PropertyValue& value : values)
            if (value.Name == "StartWith") return value.Value == Any(start);
        return start == 1;
    }

    // A list style with the paragraph's numbering. Its number counts on from the
    // last one given: a search from 2 for each list would ask for every name
    // given before.
    OUString styleFor(const OUString& style, const Reference<XPropertySet>& paragraph) {
        const Any rules = property<Any>(paragraph, "NumberingRules");
        sal_Int32& number = lastNumber_.try_emplace(style, 1).first->second;
        OUString name;
        do name = style + " " + OUString::number(++number);
        while (styles_->hasByName(name));
        const Reference<XPropertySet> copy(
            factory_->createInstance("com.sun.star.style.NumberingStyle"), UNO_QUERY_THROW);
        styles_->insertByName(name, Any(copy));
        // The paragraph's rules as a whole do not take on a style: the style
        // keeps its own label ("1.") and indents. Level by level they do.
        const Reference<css::container::XIndexReplace> own(property<Any>(copy, "NumberingRules"),
                                                           UNO_QUERY_THROW);
        const Reference<css::container::XIndexAccess> from(rules, UNO_QUERY_THROW);
        const sal_Int32 levels = std::min(own->getCount(), from->getCount());
        for (sal_Int32 level = 0; level < levels; ++level)
            own->replaceByIndex(level, from->getByIndex(level));
        copy->setPropertyValue("NumberingRules", Any(own));
        return name;
    }

    Reference<css::lang::XMultiServiceFactory> factory_;
    Reference<css::container::XNameContainer> styles_;
    std::map<OUString, std::set<OUString>> listsOf_;
    std::map<OUString, sal_Int32> lastNumber_;
    std::map<OUString, OUString> ownStyle_;
    int restarted_ = 0;
};

int restartListsApart(const Reference<css::lang::XComponent>& document,
                      const Reference<css::text::XText>& body) {
    // Laid out again once, when the lists are done, rather than after each
    // paragraph's new list style.
    const ControllersLocked locked(document);
    ListRestarter restarter(document);
    for (const Reference<XInterface>& element : paragraphsOf(body)) {
        const Reference<XPropertySet> paragraph(element, UNO_QUERY);
        TickWork();
        if (paragraph.is() && !Reference<XTextTable>(element, UNO_QUERY).is())
            restarter.visit(paragraph);
    }
    return restarter.restarted();
}

}  // namespace

Any reshapedToAny(const ReshapeCounts& counts) {
    std::vector<sal_Int32> values{
        counts.restartedLists,          counts.openedFrames,     counts.freedTables,
        counts.keptLineHeights ? 1 : 0, counts.droppedBreaks,    counts.indexLinksStyled,
        counts.keptHeaderRules,         counts.droppedTopSpaces, counts.keptParagraphGaps,
        counts.hiddenPlaceholders,      counts.picturesSetApart};
    for (const ReshapeCounts::SplitTable& table : counts.splitTables) {
        values.push_back(table.columns);
        values.push_back(table.pieces);
    }
    return Any(Sequence<sal_Int32>(values.data(), static_cast<sal_Int32>(values.size())));
}

ReshapeCounts reshapedFromAny(const Any& value) {
    Sequence<sal_Int32> values;
    constexpr sal_Int32 kFixed = 11;
    if (!(value >>= values) || values.getLength() < kFixed ||
        (values.getLength() - kFixed) % 2 != 0)
        throw css::lang::IllegalArgumentException("not what was reshaped", nullptr, 0);
    ReshapeCounts counts;
    counts.restartedLists = values[0];
    counts.openedFrames = values[1];
    counts.freedTables = values[2];
    counts.keptLineHeights = values[3] != 0;
    counts.droppedBreaks = values[4];
    counts.indexLinksStyled = values[5];
    counts.keptHeaderRules = values[6];
    counts.droppedTopSpaces = values[7];
    counts.keptParagraphGaps = values[8];
    counts.hiddenPlaceholders = values[9];
    counts.picturesSetApart = values[10];
    for (sal_Int32 i = kFixed; i + 1 < values.getLength(); i += 2)
        counts.splitTables.push_back({values[i], values[i + 1]});
    return counts;
}

namespace {

void layOutInFull(const Reference<css::lang::XComponent>& document) {
    const Reference<css::text::XPageCursor> pages(viewCursorOf(document), UNO_QUERY);
    if (!pages.is()) return;
    TickWork();
    pages->jumpToLastPage();
    pages->jumpToFirstPage();
}

}  // namespace

ReshapeCounts reshapeForWord97(const Reference<css::lang::XComponent>& document,
                               const Reshaping& reshaping) {
    ReshapeCounts counts;
    const Reference<css::text::XTextDocument> text(document, UNO_QUERY);
    if (!text.is()) return counts;
    const Reference<css::frame::XModel> model(document, UNO_QUERY);
    const Reference<css::frame::XController> controller =
        model.is() ? model->getCurrentController() : nullptr;
    // The pages the source starts are asked of its layout before anything
    // changes it, and before it is laid out again while the office idles.
    if (reshaping.dropSpaceAtPageTops) counts.droppedTopSpaces = dropSpaceAtPageTops(document);
    if (reshaping.openFramesHoldingFrames)
        counts.openedFrames = openFramesHoldingFrames(document, controller);
    if (reshaping.freeTablesInFrames) counts.freedTables = freeTablesFromSectionsInFrames(document);
    if (reshaping.setPicturesApart) counts.picturesSetApart = setPicturesInFramesApart(document);
    if (reshaping.widestTable > 0)
        splitTablesApart(text->getText(), controller, reshaping.widestTable, counts);
    if (reshaping.restartLists)
        counts.restartedLists = restartListsApart(document, text->getText());
    if (reshaping.keepLineHeights) counts.keptLineHeights = keepLineHeights(document);
    if (reshaping.dropBreaksInCells) counts.droppedBreaks = dropBreaksInCells(document);
    if (reshaping.keepIndexLinkLook) counts.indexLinksStyled = styleIndexLinks(document);
    if (reshaping.keepHeaderRules) counts.keptHeaderRules = keepHeaderRules(document);
    if (reshaping.keepFormerParagraphGaps)
        counts.keptParagraphGaps = keepFormerParagraphGaps(document);
    if (reshaping.hidePlaceholders) counts.hiddenPlaceholders = hidePlaceholders(document);
    // What was changed is laid out again while the office idles, and a field
    // laid out again shows its result computed anew (a broken reference its
    // error in the office's language): laid out in full before it is stored,
    // one source gives the same Word file every time.
    if (!counts.empty()) layOutInFull(document);
    return counts;
}

}  // namespace larkspan::uno
