#pragma once

// One connection to an office as the steps on its objects use it: the
// conversion's own services in UnoSession, the window's in UnoWindowSteps.
// Only for the office adapter's sources.

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cstdint>
#include <rtl/ref.hxx>

#include "UnoInteraction.h"
#include "conversion/content/ContentSummary.h"
#include "conversion/content/ReshapeCounts.h"
#include "conversion/office/inside/UnoTypes.h"

namespace larkspan::uno {

struct UnoConnection {
    virtual ~UnoConnection() = default;

    // Numbers the objects handed out, so that one of an ended office is known.
    std::uint64_t id = 0;
    Reference<css::uno::XComponentContext> context;
    Reference<XInterface> serviceManager;
    // Every load, store and dispatch asks it, so that no dialog waits unseen.
    rtl::Reference<QuietInteractionHandler> handler = new QuietInteractionHandler;

    // Reshapes a loaded document as a format needs (a Word 97 file by
    // default), inside the office when it could load our collector: each of
    // the reshaping's questions is a round trip otherwise.
    virtual ReshapeCounts reshape(const Reference<css::lang::XComponent>& document,
                                  const Reshaping& reshaping) = 0;
    // A loaded source's content summary, its pages counted: the same for both
    // fronts, taken before anything is reshaped or stored.
    virtual ContentSummary summarizeSource(const Reference<css::lang::XComponent>& document) = 0;
};

}  // namespace larkspan::uno
