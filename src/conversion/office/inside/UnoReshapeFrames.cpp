#include "UnoReshapeFrames.h"

#include <algorithm>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextSection.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <vector>

#include "WorkTicker.h"

namespace larkspan::uno {
namespace {

using css::text::XTextContent;
using css::text::XTextFrame;

// Frames in frames in frames...: each round opens one level. A deeper nest is
// left as it stands, and the check names what the Word file then lacks.
constexpr int kFrameDepth = 8;

template <typename T>
std::vector<Reference<T>> allOf(const Reference<css::container::XIndexAccess>& all) {
    std::vector<Reference<T>> elements;
    for (sal_Int32 i = 0; i < all->getCount(); ++i)
        elements.emplace_back(all->getByIndex(i), UNO_QUERY);
    return elements;
}

std::vector<Reference<XTextFrame>> textFrames(const Reference<css::lang::XComponent>& document) {
    const Reference<css::text::XTextFramesSupplier> frames(document, UNO_QUERY_THROW);
    return allOf<XTextFrame>(
        Reference<css::container::XIndexAccess>(frames->getTextFrames(), UNO_QUERY_THROW));
}

// Where a content stands; none for what stands on a page or a frame as such.
Reference<css::text::XTextRange> anchorOf(const Reference<XTextContent>& content) {
    const Reference<css::beans::XPropertySet> properties(content, UNO_QUERY);
    css::text::TextContentAnchorType type = css::text::TextContentAnchorType_AT_PARAGRAPH;
    if (properties.is() && properties->getPropertySetInfo()->hasPropertyByName("AnchorType"))
        properties->getPropertyValue("AnchorType") >>= type;
    if (type == css::text::TextContentAnchorType_AT_PAGE ||
        type == css::text::TextContentAnchorType_AT_FRAME)
        return {};
    return content->getAnchor();
}

// The frame whose text a content stands in, or none.
Reference<XTextFrame> frameAround(const Reference<XTextContent>& content) {
    const Reference<css::text::XTextRange> anchor = anchorOf(content);
    return anchor.is() ? Reference<XTextFrame>(anchor->getText(), UNO_QUERY) : nullptr;
}

// Moves a frame's content before its anchor's paragraph through the document's
// view, which carries paragraphs, tables, sections and the frames anchored in
// them; the office's clipboard is not touched.
class FrameOpener {
public:
    explicit FrameOpener(const Reference<css::frame::XController>& controller)
        : selection_(controller, UNO_QUERY),
          transfer_(controller, UNO_QUERY),
          cursor_(controller, UNO_QUERY) {}

    bool usable() const { return selection_.is() && transfer_.is() && cursor_.is(); }

    void open(const Reference<XTextFrame>& frame) {
        const Reference<css::text::XText> inside = frame->getText();
        const Reference<css::text::XTextCursor> all = inside->createTextCursor();
        all->gotoStart(false);
        all->gotoEnd(true);
        selection_->select(Any(all));
        const Reference<css::datatransfer::XTransferable> copy = transfer_->getTransferable();
        const Reference<css::text::XTextRange> anchor =
            anchorOf(Reference<XTextContent>(frame.get()));
        const Reference<css::text::XText> text = anchor->getText();
        const Reference<css::text::XParagraphCursor> at(
            text->createTextCursorByRange(anchor->getStart()), UNO_QUERY_THROW);
        at->gotoStartOfParagraph(false);
        text->insertControlCharacter(at.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        at->gotoPreviousParagraph(false);
        cursor_->getViewCursor()->gotoRange(at->getStart(), false);
        transfer_->insertTransferable(copy);
        frame->dispose();
    }

private:
    Reference<css::view::XSelectionSupplier> selection_;
    Reference<css::datatransfer::XTransferableSupplier> transfer_;
    Reference<css::text::XTextViewCursorSupplier> cursor_;
};

// The paragraphs and tables of a text, those in its sections included.
std::vector<Reference<XInterface>> elementsOf(const Reference<css::text::XText>& text) {
    std::vector<Reference<XInterface>> elements;
    const Reference<css::container::XEnumeration> each =
        Reference<css::container::XEnumerationAccess>(text, UNO_QUERY_THROW)->createEnumeration();
    while (each->hasMoreElements()) elements.emplace_back(each->nextElement(), UNO_QUERY);
    return elements;
}

// A selection from a text's start to its end leaves out a table that opens or
// closes it: such a frame is left as it is.
bool copiesWhole(const Reference<XTextFrame>& frame) {
    const std::vector<Reference<XInterface>> elements = elementsOf(frame->getText());
    return elements.empty() ||
           (!Reference<css::text::XTextTable>(elements.front(), UNO_QUERY).is() &&
            !Reference<css::text::XTextTable>(elements.back(), UNO_QUERY).is());
}

bool contains(const std::vector<Reference<XTextFrame>>& frames,
              const Reference<XTextFrame>& frame) {
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

// Frames of the body with a frame inside, each once, but those in `left`.
std::vector<Reference<XTextFrame>> bodyFramesHoldingFrames(
    const Reference<css::lang::XComponent>& document, const Reference<css::text::XText>& body,
    const std::vector<Reference<XTextFrame>>& left) {
    std::vector<Reference<XTextFrame>> holding;
    for (const Reference<XTextFrame>& frame : textFrames(document)) {
        const Reference<XTextFrame> outer = frameAround(Reference<XTextContent>(frame.get()));
        if (!outer.is() || contains(holding, outer) || contains(left, outer)) continue;
        const Reference<css::text::XTextRange> anchor =
            anchorOf(Reference<XTextContent>(outer.get()));
        if (anchor.is() && anchor->getText() == body && copiesWhole(outer))
            holding.push_back(outer);
    }
    return holding;
}

}  // namespace

int openFramesHoldingFrames(const Reference<css::lang::XComponent>& document,
                            const Reference<css::frame::XController>& controller) {
    const Reference<css::text::XTextDocument> text(document, UNO_QUERY);
    if (!text.is() || !controller.is()) return 0;
    FrameOpener opener(controller);
    if (!opener.usable()) return 0;
    const Reference<css::text::XText> body = text->getText();
    int opened = 0;
    std::vector<Reference<XTextFrame>> left;
    for (int round = 0; round < kFrameDepth; ++round) {
        const std::vector<Reference<XTextFrame>> holding =
            bodyFramesHoldingFrames(document, body, left);
        if (holding.empty()) break;
        for (const Reference<XTextFrame>& frame : holding) {
            TickWork();
            try {
                opener.open(frame);
                ++opened;
            } catch (const css::lang::DisposedException&) {
                throw;
            } catch (const css::uno::Exception&) {
                // A frame the view would not copy stays as it is: the check
                // names what it loses.
                left.push_back(frame);
            }
        }
    }
    return opened;
}

int freeTablesFromSectionsInFrames(const Reference<css::lang::XComponent>& document) {
    if (!Reference<css::text::XTextFramesSupplier>(document, UNO_QUERY).is()) return 0;
    int freed = 0;
    for (const Reference<XTextFrame>& frame : textFrames(document)) {
        for (const Reference<XInterface>& element : elementsOf(frame->getText())) {
            const Reference<css::beans::XPropertySet> table(element, UNO_QUERY);
            if (!Reference<css::text::XTextTable>(element, UNO_QUERY).is()) continue;
            Reference<css::text::XTextSection> section;
            table->getPropertyValue("TextSection") >>= section;
            if (!section.is()) continue;
            try {
                while (section.is()) {
                    const Reference<css::text::XTextSection> parent = section->getParentSection();
                    section->dispose();
                    section = parent;
                }
                ++freed;
            } catch (const css::lang::DisposedException&) {
                throw;
            } catch (const css::uno::Exception&) {
                // A section that stays keeps its table lost, and named.
            }
        }
    }
    return freed;
}

}  // namespace larkspan::uno
