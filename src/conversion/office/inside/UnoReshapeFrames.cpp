#include "UnoReshapeFrames.h"

#include <algorithm>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/SetVariableType.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextSection.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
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

// Frames, pictures and objects anchored in a text.
std::vector<Reference<XTextContent>> contentsAnchoredIn(
    const Reference<css::lang::XComponent>& document, const Reference<css::text::XText>& text) {
    std::vector<Reference<XInterface>> all;
    for (const Reference<XTextFrame>& frame : textFrames(document)) all.emplace_back(frame);
    if (const Reference<css::text::XTextGraphicObjectsSupplier> graphics(document, UNO_QUERY);
        graphics.is())
        for (const auto& each : allOf<XInterface>(Reference<css::container::XIndexAccess>(
                 graphics->getGraphicObjects(), UNO_QUERY_THROW)))
            all.push_back(each);
    if (const Reference<css::text::XTextEmbeddedObjectsSupplier> objects(document, UNO_QUERY);
        objects.is())
        for (const auto& each : allOf<XInterface>(Reference<css::container::XIndexAccess>(
                 objects->getEmbeddedObjects(), UNO_QUERY_THROW)))
            all.push_back(each);
    std::vector<Reference<XTextContent>> anchored;
    for (const Reference<XInterface>& each : all) {
        const Reference<XTextContent> content(each, UNO_QUERY);
        if (!content.is()) continue;
        const Reference<css::text::XTextRange> anchor = content->getAnchor();
        if (anchor.is() && anchor->getText() == text) anchored.push_back(content);
    }
    return anchored;
}

bool floats(const Reference<XInterface>& content) {
    const auto type = optionalProperty<css::text::TextContentAnchorType>(
        content, "AnchorType", css::text::TextContentAnchorType_AS_CHARACTER);
    return type == css::text::TextContentAnchorType_AT_PARAGRAPH ||
           type == css::text::TextContentAnchorType_AT_CHARACTER;
}

// A frame that only holds others where they stand, as a figure's frame holds
// its captioned picture: one paragraph without text, all it holds floating.
// What it holds can take its place, wrapped by the text that wrapped it.
std::vector<Reference<XTextContent>> heldInPlace(const Reference<css::lang::XComponent>& document,
                                                 const Reference<XTextFrame>& frame) {
    if (!floats(frame)) return {};
    const Reference<css::text::XText> inside = frame->getText();
    const std::vector<Reference<XInterface>> paragraphs = paragraphsOf(inside);
    if (paragraphs.size() != 1 || !inside->getString().isEmpty() ||
        Reference<css::text::XTextTable>(paragraphs.front(), UNO_QUERY).is())
        return {};
    std::vector<Reference<XTextContent>> held = contentsAnchoredIn(document, inside);
    if (!std::all_of(held.begin(), held.end(),
                     [](const Reference<XTextContent>& each) { return floats(each); }))
        return {};
    return held;
}

sal_Int32 borderWidth(const Reference<XInterface>& frame, const char* side) {
    const auto line =
        optionalProperty<css::table::BorderLine2>(frame, (std::string(side) + "Border").c_str());
    return line.OuterLineWidth + line.InnerLineWidth + line.LineDistance +
           optionalProperty<sal_Int32>(frame, (std::string(side) + "BorderDistance").c_str());
}

// Where a content stands along one side of the room it stands in. The office
// gives the position of one set at the start of its room as well.
sal_Int32 offsetAlong(sal_Int16 orient, sal_Int16 none, sal_Int16 start, sal_Int16 centre,
                      sal_Int16 end, sal_Int32 position, sal_Int32 room, sal_Int32 size) {
    if (orient == none || orient == start) return position;
    if (orient == centre) return (room - size) / 2;
    if (orient == end) return room - size;
    return 0;
}

// How a content held by a frame stands where the frame stood.
struct Placement {
    OUString kind;
    sal_Int32 width = 0;
    sal_Int32 height = 0;
    std::vector<std::pair<OUString, Any>> properties;
};

// Where `content`, held by `frame`, stands on the page, with the frame's wrap,
// and as far from the text that wrapped the frame as it was from the frame.
Placement placementIn(const Reference<XInterface>& frame, const Reference<XInterface>& content) {
    const auto get = [](const Reference<XInterface>& object, const char* name) {
        return optionalProperty<sal_Int32>(object, name);
    };
    const auto orient = [](const Reference<XInterface>& object, const char* name) {
        return optionalProperty<sal_Int16>(object, name);
    };
    Placement placement{
        Reference<css::lang::XServiceInfo>(content, UNO_QUERY_THROW)->getImplementationName(),
        get(content, "Width"),
        get(content, "Height"),
        {}};
    const sal_Int32 frameWidth = get(frame, "Width");
    const sal_Int32 frameHeight = get(frame, "Height");
    const sal_Int32 left = borderWidth(frame, "Left");
    const sal_Int32 top = borderWidth(frame, "Top");
    const sal_Int32 x =
        left + offsetAlong(orient(content, "HoriOrient"), css::text::HoriOrientation::NONE,
                           css::text::HoriOrientation::LEFT, css::text::HoriOrientation::CENTER,
                           css::text::HoriOrientation::RIGHT, get(content, "HoriOrientPosition"),
                           frameWidth - left - borderWidth(frame, "Right"), placement.width);
    const sal_Int32 y =
        top + offsetAlong(orient(content, "VertOrient"), css::text::VertOrientation::NONE,
                          css::text::VertOrientation::TOP, css::text::VertOrientation::CENTER,
                          css::text::VertOrientation::BOTTOM, get(content, "VertOrientPosition"),
                          frameHeight - top - borderWidth(frame, "Bottom"), placement.height);
    auto& properties = placement.properties;
    for (const char* name :
         {"TextWrap", "SurroundAnchorOnly", "HoriOrientRelation", "VertOrientRelation"})
        properties.emplace_back(OUString::createFromAscii(name),
                                optionalProperty(frame, OUString::createFromAscii(name)));
    // From the frame's edge where it stands at a known place, else where the
    // frame's orientation sets it, the margins below making up the offset.
    const auto along = [&](const char* orientName, const char* positionName, sal_Int16 none,
                           sal_Int16 start, sal_Int32 offset) {
        const sal_Int16 frameOrient = orient(frame, orientName);
        if (frameOrient != none && frameOrient != start) {
            properties.emplace_back(OUString::createFromAscii(orientName), Any(frameOrient));
            return;
        }
        properties.emplace_back(OUString::createFromAscii(orientName), Any(none));
        properties.emplace_back(OUString::createFromAscii(positionName),
                                Any(get(frame, positionName) + offset));
    };
    along("HoriOrient", "HoriOrientPosition", css::text::HoriOrientation::NONE,
          css::text::HoriOrientation::LEFT, x);
    along("VertOrient", "VertOrientPosition", css::text::VertOrientation::NONE,
          css::text::VertOrientation::TOP, y);
    const auto margin = [&](const char* name, sal_Int32 more) {
        properties.emplace_back(OUString::createFromAscii(name),
                                Any(get(frame, name) + std::max<sal_Int32>(0, more)));
    };
    margin("LeftMargin", x);
    margin("RightMargin", frameWidth - x - placement.width);
    margin("TopMargin", y);
    margin("BottomMargin", frameHeight - y - placement.height);
    return placement;
}

// Gives each pasted content the placement of the one it is a copy of: the one
// of its kind and size, in order. One the office refuses stays as pasted.
void place(const std::vector<Reference<XTextContent>>& pasted, std::vector<Placement> placements) {
    for (const Reference<XTextContent>& content : pasted) {
        const OUString kind =
            Reference<css::lang::XServiceInfo>(content, UNO_QUERY_THROW)->getImplementationName();
        const auto width = optionalProperty<sal_Int32>(content, "Width");
        const auto height = optionalProperty<sal_Int32>(content, "Height");
        const auto copyOf =
            std::find_if(placements.begin(), placements.end(), [&](const Placement& each) {
                return each.kind == kind && each.width == width && each.height == height;
            });
        if (copyOf == placements.end()) continue;
        const Reference<css::beans::XPropertySet> set(content, UNO_QUERY_THROW);
        for (const auto& property : copyOf->properties)
            skipsRefusal([&] { set->setPropertyValue(property.first, property.second); });
        placements.erase(copyOf);
    }
}

// Moves a frame's content before its anchor's paragraph through the document's
// view; what a frame holds in place takes the frame's place instead.
class FrameOpener {
public:
    explicit FrameOpener(const Reference<css::lang::XComponent>& document,
                         const Reference<css::frame::XController>& controller)
        : document_(document), view_(controller) {}

    bool usable() const { return view_.usable(); }

    void open(const Reference<XTextFrame>& frame) {
        // A frame that took another's place and is opened in turn goes.
        for (auto& each : pending_) std::erase(each.first, Reference<XTextContent>(frame.get()));
        std::vector<Placement> placements;
        for (const Reference<XTextContent>& content : heldInPlace(document_, frame))
            placements.push_back(placementIn(frame, content));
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
        if (placements.empty()) {
            at->gotoStartOfParagraph(false);
            text->insertControlCharacter(at.get(), css::text::ControlCharacter::PARAGRAPH_BREAK,
                                         false);
            at->gotoPreviousParagraph(false);
            view_.insertAt(at->getStart(), copy);
            frame->dispose();
            return;
        }
        const std::vector<Reference<XTextContent>> before = contentsAnchoredIn(document_, text);
        view_.insertAt(at->getStart(), copy);
        frame->dispose();
        std::vector<Reference<XTextContent>> pasted;
        for (const Reference<XTextContent>& content : contentsAnchoredIn(document_, text))
            if (std::find(before.begin(), before.end(), content) == before.end())
                pasted.push_back(content);
        pending_.emplace_back(std::move(pasted), std::move(placements));
    }

    // Places what took frames' places once their sequence numbers are given
    // back: placed before, the Word file of a manual stored figure numbers
    // other than the source's.
    void placeAll() {
        for (auto& [pasted, placements] : pending_) place(pasted, std::move(placements));
        pending_.clear();
    }

private:
    Reference<css::lang::XComponent> document_;
    std::vector<std::pair<std::vector<Reference<XTextContent>>, std::vector<Placement>>> pending_;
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
    FrameOpener opener(document, controller);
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
    opener.placeAll();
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

int setPicturesInFramesApart(const Reference<css::lang::XComponent>& document) {
    const Reference<css::text::XTextGraphicObjectsSupplier> graphics(document, UNO_QUERY);
    if (!graphics.is()) return 0;
    int setApart = 0;
    for (const auto& picture : allOf<XTextContent>(Reference<css::container::XIndexAccess>(
             graphics->getGraphicObjects(), UNO_QUERY_THROW))) {
        TickWork();
        if (!picture.is() ||
            optionalProperty<css::text::TextContentAnchorType>(
                picture, "AnchorType", css::text::TextContentAnchorType_AS_CHARACTER) !=
                css::text::TextContentAnchorType_AT_PARAGRAPH)
            continue;
        // Only a picture that no text flows beside, at the top of its paragraph.
        const auto vertical = optionalProperty<sal_Int16>(picture, "VertOrient", -1);
        if (optionalProperty<css::text::WrapTextMode>(picture, "TextWrap",
                                                      css::text::WrapTextMode_PARALLEL) !=
                css::text::WrapTextMode_NONE ||
            (vertical != css::text::VertOrientation::NONE &&
             vertical != css::text::VertOrientation::TOP))
            continue;
        const Reference<css::text::XTextRange> anchor = picture->getAnchor();
        const Reference<css::text::XText> text = anchor->getText();
        if (!Reference<XTextFrame>(text, UNO_QUERY).is()) continue;
        const Reference<css::text::XParagraphCursor> paragraph(
            text->createTextCursorByRange(anchor->getStart()), UNO_QUERY_THROW);
        paragraph->gotoStartOfParagraph(false);
        paragraph->gotoEndOfParagraph(true);
        if (paragraph->getString().trim().isEmpty()) continue;
        // The break first: the picture, put in the line, goes to the
        // paragraph's very start, before it. A picture the office will not
        // move leaves the paragraph as it was.
        text->insertControlCharacter(paragraph->getStart(), css::text::ControlCharacter::LINE_BREAK,
                                     false);
        if (skipsRefusal([&] {
                Reference<css::beans::XPropertySet>(picture, UNO_QUERY_THROW)
                    ->setPropertyValue("AnchorType",
                                       Any(css::text::TextContentAnchorType_AS_CHARACTER));
            })) {
            ++setApart;
            continue;
        }
        paragraph->gotoStartOfParagraph(false);
        if (paragraph->goRight(1, true)) paragraph->setString(OUString());
    }
    return setApart;
}

}  // namespace larkspan::uno
