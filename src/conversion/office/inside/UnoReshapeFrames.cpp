#include "UnoReshapeFrames.h"

#include <algorithm>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/SetVariableType.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextSection.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "UnoWalk.h"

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
    const auto type = optionalProperty<css::text::TextContentAnchorType>(
        content, "AnchorType", css::text::TextContentAnchorType_AT_PARAGRAPH);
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
// view.
class FrameOpener {
public:
    explicit FrameOpener(const Reference<css::frame::XController>& controller)
        : view_(controller) {}

    bool usable() const { return view_.usable(); }

    void open(const Reference<XTextFrame>& frame) {
        const Reference<css::text::XText> inside = frame->getText();
        const Reference<css::text::XTextCursor> all = inside->createTextCursor();
        all->gotoStart(false);
        all->gotoEnd(true);
        const Reference<css::datatransfer::XTransferable> copy = view_.copy(Any(all));
        const Reference<css::text::XTextRange> anchor =
            anchorOf(Reference<XTextContent>(frame.get()));
        const Reference<css::text::XText> text = anchor->getText();
        const Reference<css::text::XParagraphCursor> at(
            text->createTextCursorByRange(anchor->getStart()), UNO_QUERY_THROW);
        at->gotoStartOfParagraph(false);
        text->insertControlCharacter(at.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        at->gotoPreviousParagraph(false);
        view_.insertAt(at->getStart(), copy);
        frame->dispose();
    }

private:
    ViewCopier view_;
};

// A selection from a text's start to its end leaves out a table that opens or
// closes it: such a frame is left as it is.
bool copiesWhole(const Reference<XTextFrame>& frame) {
    const std::vector<Reference<XInterface>> elements = paragraphsOf(frame->getText());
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

// The numbers references find sequence fields ("Figure 3") by. Pasting a
// frame's content gives its fields numbers of their own, and a reference then
// finds another figure, or none, once the Word file is laid out.
class SequenceNumbers {
public:
    explicit SequenceNumbers(const Reference<css::lang::XComponent>& document)
        : fields_(document, UNO_QUERY) {
        for (const Reference<css::beans::XPropertySet>& field : sequenceFields())
            if (!numbers_.emplace(keyOf(field), property<sal_Int16>(field, "SequenceValue")).second)
                ambiguous_ = true;
    }

    // Gives each field the number of the one that showed the same before. Left
    // as pasted where fields are not told apart as before by what they show.
    void giveBack() {
        if (numbers_.empty() || ambiguous_) return;
        const std::vector<Reference<css::beans::XPropertySet>> fields = sequenceFields();
        std::set<Key> seen;
        for (const Reference<css::beans::XPropertySet>& field : fields) {
            const Key key = keyOf(field);
            if (numbers_.count(key) == 0 || !seen.insert(key).second) return;
        }
        std::set<sal_Int16> taken;
        for (const auto& number : numbers_) taken.insert(number.second);
        // Out of the way first, so that no two fields share a number on the way.
        std::vector<sal_Int16> spares;
        for (sal_Int16 spare = SAL_MAX_INT16; spare >= 0 && spares.size() < fields.size(); --spare)
            if (taken.count(spare) == 0) spares.push_back(spare);
        if (spares.size() < fields.size()) return;
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i]->setPropertyValue("SequenceValue", Any(spares[i]));
        for (const Reference<css::beans::XPropertySet>& field : fields)
            field->setPropertyValue("SequenceValue", Any(numbers_.at(keyOf(field))));
        if (const Reference<css::util::XRefreshable> all(fields_->getTextFields(), UNO_QUERY);
            all.is())
            all->refresh();
    }

private:
    // The sequence's name and the number shown.
    using Key = std::pair<OUString, OUString>;

    static Key keyOf(const Reference<css::beans::XPropertySet>& field) {
        return {property<OUString>(field, "VariableName"),
                Reference<css::text::XTextField>(field, UNO_QUERY_THROW)->getPresentation(false)};
    }

    std::vector<Reference<css::beans::XPropertySet>> sequenceFields() const {
        std::vector<Reference<css::beans::XPropertySet>> fields;
        if (!fields_.is()) return fields;
        forEachElement(fields_->getTextFields(), [&](const Reference<XInterface>& each) {
            const Reference<css::lang::XServiceInfo> info(each, UNO_QUERY);
            if (info.is() && info->supportsService("com.sun.star.text.textfield.SetExpression") &&
                optionalProperty<sal_Int16>(each, "SubType", -1) ==
                    css::text::SetVariableType::SEQUENCE)
                fields.emplace_back(each, UNO_QUERY);
        });
        return fields;
    }

    Reference<css::text::XTextFieldsSupplier> fields_;
    std::map<Key, sal_Int16> numbers_;
    bool ambiguous_ = false;
};

}  // namespace

int openFramesHoldingFrames(const Reference<css::lang::XComponent>& document,
                            const Reference<css::frame::XController>& controller) {
    const Reference<css::text::XTextDocument> text(document, UNO_QUERY);
    if (!text.is() || !controller.is()) return 0;
    FrameOpener opener(controller);
    if (!opener.usable()) return 0;
    const Reference<css::text::XText> body = text->getText();
    std::vector<Reference<XTextFrame>> left;
    std::vector<Reference<XTextFrame>> holding = bodyFramesHoldingFrames(document, body, left);
    if (holding.empty()) return 0;
    // Numbers that cannot be read are left as pasting gives them.
    std::optional<SequenceNumbers> sequences;
    skipsRefusal([&] { sequences.emplace(document); });
    int opened = 0;
    for (int round = 0; round < kFrameDepth && !holding.empty(); ++round) {
        for (const Reference<XTextFrame>& frame : holding) {
            TickWork();
            // A frame the view would not copy stays as it is: the check names
            // what it loses.
            if (skipsRefusal([&] { opener.open(frame); }))
                ++opened;
            else
                left.push_back(frame);
        }
        holding = bodyFramesHoldingFrames(document, body, left);
    }
    if (opened > 0 && sequences) skipsRefusal([&] { sequences->giveBack(); });
    return opened;
}

int freeTablesFromSectionsInFrames(const Reference<css::lang::XComponent>& document) {
    if (!Reference<css::text::XTextFramesSupplier>(document, UNO_QUERY).is()) return 0;
    int freed = 0;
    for (const Reference<XTextFrame>& frame : textFrames(document)) {
        for (const Reference<XInterface>& element : paragraphsOf(frame->getText())) {
            if (!Reference<css::text::XTextTable>(element, UNO_QUERY).is()) continue;
            auto section = property<Reference<css::text::XTextSection>>(element, "TextSection");
            if (!section.is()) continue;
            // A section that stays keeps its table lost, and named.
            if (skipsRefusal([&] {
                    while (section.is()) {
                        const Reference<css::text::XTextSection> parent =
                            section->getParentSection();
                        section->dispose();
                        section = parent;
                    }
                }))
                ++freed;
        }
    }
    return freed;
}

}  // namespace larkspan::uno
