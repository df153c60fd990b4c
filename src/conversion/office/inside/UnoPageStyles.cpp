/*
 * Finds which page styles a Writer document uses and gathers the header and footer texts of page
 * styles. pageStylesInUse reads the styles from the document's paragraphs, its endnote settings
 * and the styles' follow chains, while pageStylesShown asks a view cursor page by page. Both look
 * names up in the style family from pageStylesOf. partTextsOf and textsOfUnusedPageStyles return
 * header and footer XText objects, and standsIn tells whether some content is anchored, possibly
 * through nested frames, in one of them.
 */
#include "UnoPageStyles.h"

#include <algorithm>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XEndnotesSettingsSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextContent.hpp>

#include "UnoWalk.h"

namespace larkspan::uno {
// Returns an empty reference when the document offers no style families, so callers must check
// is().
Reference<css::container::XNameAccess> pageStylesOf(const Reference<XInterface>& document) {
    const Reference<css::style::XStyleFamiliesSupplier> supplier(document, UNO_QUERY);
    Reference<css::container::XNameAccess> pageStyles;
    if (supplier.is()) supplier->getStyleFamilies()->getByName("PageStyles") >>= pageStyles;
    return pageStyles;
}

// A negative laidOutPages means no laid-out count is known. The statistics' PageCount then
// decides, and with no positive count the answer is true. For example, 1 gives false, and -1 with
// PageCount 3 gives true.
bool hasSeveralPages(const Reference<css::text::XTextDocument>& document, int laidOutPages) {
    if (laidOutPages >= 0) return laidOutPages > 1;
    const Reference<css::document::XDocumentPropertiesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return true;
    for (const css::beans::NamedValue& value :
         supplier->getDocumentProperties()->getDocumentStatistics()) {
        sal_Int32 pages = 0;
        if (value.Name == "PageCount" && (value.Value >>= pages) && pages > 0) return pages > 1;
    }
    return true;
}

std::vector<OUString> pageStylesInUse(const Reference<css::text::XTextDocument>& document,
                                      const Reference<css::container::XNameAccess>& pageStyles,
                                      bool hasEndnotes, bool severalPages) {
    std::vector<OUString> used;
    // Keeps only names the style family knows, each once, in the order first met.
    const auto use = [&](const OUString& name) {
        if (!name.isEmpty() && pageStyles->hasByName(name) &&
            std::find(used.begin(), used.end(), name) == used.end())
            used.push_back(name);
    };
    bool first = true;
    forEachElement(document->getText(), [&](const Reference<XInterface>& paragraph) {
        const auto name = optionalProperty<OUString>(paragraph, "PageDescName");
        // The first paragraph always starts a page, so an empty PageDescName there means the
        // Standard style; on later paragraphs an empty name only means the current style goes on.
        if (first && name.isEmpty()) use("Standard");
        first = false;
        use(name);
    });
    // A body with no paragraphs still has one page, on Standard.
    if (first) use("Standard");
    if (hasEndnotes) {
        const Reference<css::text::XEndnotesSettingsSupplier> settings(document, UNO_QUERY);
        if (settings.is())
            use(optionalProperty<OUString>(settings->getEndnotesSettings(), "PageStyleName"));
    }
    // The index runs over a vector that grows as it goes, so follow styles are followed in turn:
    // A→B→C gives all three. The duplicate check in use ends cycles. With a single page no follow
    // style is reached.
    for (std::size_t i = 0; severalPages && i < used.size(); ++i) {
        Reference<XInterface> style;
        pageStyles->getByName(used[i]) >>= style;
        use(optionalProperty<OUString>(style, "FollowStyle"));
    }
    return used;
}

// Past this many pages the styles are told from the document: asking the
// layout page by page would cost more than the summary itself.
constexpr int kPagesAsked = 5000;

std::vector<OUString> pageStylesShown(const Reference<XInterface>& document, int pages) {
    std::vector<OUString> shown;
    // Zero, negative, or more than kPagesAsked pages gives an empty list.
    if (pages < 1 || pages > kPagesAsked) return shown;
    const Reference<css::text::XTextViewCursor> cursor = viewCursorOf(document);
    const Reference<css::text::XPageCursor> pageCursor(cursor, UNO_QUERY);
    if (!pageCursor.is()) return shown;
    for (int page = 1; page <= pages; ++page) {
        // A failed jump or a nameless page gives an empty list, never a partial one.
        if (!pageCursor->jumpToPage(static_cast<sal_Int16>(page))) return {};
        const auto name = optionalProperty<OUString>(cursor, "PageStyleName");
        if (name.isEmpty()) return {};
        if (std::find(shown.begin(), shown.end(), name) == shown.end()) shown.push_back(name);
    }
    // Leaves the view cursor on the first page.
    pageCursor->jumpToFirstPage();
    return shown;
}

std::vector<Reference<css::text::XText>> partTextsOf(const Reference<XInterface>& style,
                                                     const OUString& part) {
    std::vector<Reference<css::text::XText>> texts;
    // part is a property prefix such as Header or Footer. A part that is off gives nothing.
    // Missing sharing flags count as shared, so only the main text is taken.
    if (!optionalProperty<bool>(style, part + "IsOn")) return texts;
    std::vector<OUString> names{part + "Text"};
    if (!optionalProperty<bool>(style, part + "IsShared", true)) names.push_back(part + "TextLeft");
    // The first-page flag is not prefixed by part, so the same flag applies to headers and
    // footers.
    if (!optionalProperty<bool>(style, "FirstIsShared", true)) names.push_back(part + "TextFirst");
    for (const OUString& name : names)
        if (const auto text = optionalProperty<Reference<css::text::XText>>(style, name); text.is())
            texts.push_back(text);
    return texts;
}

std::vector<Reference<css::text::XText>> textsOfUnusedPageStyles(
    const Reference<css::text::XTextDocument>& document, const std::vector<OUString>& used) {
    std::vector<Reference<css::text::XText>> texts;
    const Reference<css::container::XNameAccess> pageStyles = pageStylesOf(document);
    if (!pageStyles.is()) return texts;
    // Every header and footer text of an unused style is taken, whatever its on or shared flags
    // say.
    for (const OUString& name : pageStyles->getElementNames()) {
        if (std::find(used.begin(), used.end(), name) != used.end()) continue;
        Reference<XInterface> style;
        pageStyles->getByName(name) >>= style;
        for (const char* which : {"HeaderText", "HeaderTextLeft", "HeaderTextFirst", "FooterText",
                                  "FooterTextLeft", "FooterTextFirst"}) {
            const auto text = optionalProperty<Reference<css::text::XText>>(style, which);
            if (text.is()) texts.push_back(text);
        }
    }
    return texts;
}

// Frames anchored in frames deeper than this are taken for a loop of anchors:
// twice the depth that reshaping opens.
constexpr int kAnchorDepth = 16;

// Walks outward from the content's anchor through the frames that enclose it, and returns true as
// soon as an anchor's text is one of texts.
bool standsIn(const Reference<XInterface>& content,
              const std::vector<Reference<css::text::XText>>& texts) {
    if (texts.empty()) return false;
    Reference<css::text::XTextContent> anchored(content, UNO_QUERY);
    // Frames in frames: each step goes out one frame; a loop of anchors cannot be.
    for (int depth = 0; anchored.is() && depth < kAnchorDepth; ++depth) {
        const Reference<css::text::XTextRange> anchor = anchored->getAnchor();
        const Reference<css::text::XText> text = anchor.is() ? anchor->getText() : nullptr;
        if (!text.is()) return false;
        if (std::find(texts.begin(), texts.end(), text) != texts.end()) return true;
        const Reference<css::lang::XServiceInfo> info(text, UNO_QUERY);
        // An anchor in a text that is not a frame, such as the body, ends the walk.
        if (!info.is() || !info->supportsService("com.sun.star.text.TextFrame")) return false;
        // The frame's own text is taken as text content, so the next step reads the frame's
        // anchor.
        anchored.set(text, UNO_QUERY);
    }
    return false;
}

}  // namespace larkspan::uno
