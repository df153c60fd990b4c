#include "UnoPageStyles.h"

#include <algorithm>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XEndnotesSettingsSupplier.hpp>
#include <com/sun/star/text/XTextContent.hpp>

#include "UnoWalk.h"

namespace larkspan::uno {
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
    const auto use = [&](const OUString& name) {
        if (!name.isEmpty() && pageStyles->hasByName(name) &&
            std::find(used.begin(), used.end(), name) == used.end())
            used.push_back(name);
    };
    bool first = true;
    forEachElement(document->getText(), [&](const Reference<XInterface>& paragraph) {
        const auto name = optionalProperty<OUString>(paragraph, "PageDescName");
        if (first && name.isEmpty()) use("Standard");
        first = false;
        use(name);
    });
    if (first) use("Standard");
    if (hasEndnotes) {
        const Reference<css::text::XEndnotesSettingsSupplier> settings(document, UNO_QUERY);
        if (settings.is())
            use(optionalProperty<OUString>(settings->getEndnotesSettings(), "PageStyleName"));
    }
    for (std::size_t i = 0; severalPages && i < used.size(); ++i) {
        Reference<XInterface> style;
        pageStyles->getByName(used[i]) >>= style;
        use(optionalProperty<OUString>(style, "FollowStyle"));
    }
    return used;
}

std::vector<Reference<css::text::XText>> textsOfUnusedPageStyles(
    const Reference<css::text::XTextDocument>& document, bool hasEndnotes, bool severalPages) {
    std::vector<Reference<css::text::XText>> texts;
    const Reference<css::style::XStyleFamiliesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return texts;
    Reference<css::container::XNameAccess> pageStyles;
    supplier->getStyleFamilies()->getByName("PageStyles") >>= pageStyles;
    if (!pageStyles.is()) return texts;
    const std::vector<OUString> used =
        pageStylesInUse(document, pageStyles, hasEndnotes, severalPages);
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
        if (!info.is() || !info->supportsService("com.sun.star.text.TextFrame")) return false;
        anchored.set(text, UNO_QUERY);
    }
    return false;
}

}  // namespace larkspan::uno
