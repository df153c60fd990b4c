#pragma once

// What Larkspan asks of the collector inside the office, and how the ask
// crosses the pipe as its job's arguments: both sides build and read it here
// alone. UNO alone, no Qt.

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/task/XStatusIndicator.hpp>
#include <optional>

#include "UnoTypes.h"
#include "conversion/content/ReshapeCounts.h"

namespace larkspan::uno {

// The name the office's shared-library loader is asked for.
inline constexpr char kContentCollectorName[] = "larkspan.ContentCollector";

// The names of the job's arguments.
inline constexpr char kCollectDocument[] = "Document";
inline constexpr char kCollectPages[] = "CountPages";
inline constexpr char kCollectEveryPageStyle[] = "EveryPageStyle";
inline constexpr char kCollectLoading[] = "LoadArguments";
inline constexpr char kCollectProgress[] = "Progress";
inline constexpr char kReshapeForWord97[] = "ReshapeForWord97";
inline constexpr char kReshapeOpensFrames[] = "ReshapeOpensFrames";
inline constexpr char kReshapeFreesTables[] = "ReshapeFreesTables";
inline constexpr char kReshapeWidestTable[] = "ReshapeWidestTable";
inline constexpr char kReshapeRestartsLists[] = "ReshapeRestartsLists";
inline constexpr char kReshapeKeepsLineHeights[] = "ReshapeKeepsLineHeights";
inline constexpr char kReshapeDropsBreaksInCells[] = "ReshapeDropsBreaksInCells";
inline constexpr char kReshapeKeepsIndexLinkLook[] = "ReshapeKeepsIndexLinkLook";
inline constexpr char kReshapeKeepsHeaderRules[] = "ReshapeKeepsHeaderRules";
inline constexpr char kReshapeDropsSpaceAtPageTops[] = "ReshapeDropsSpaceAtPageTops";
inline constexpr char kReshapeKeepsFormerParagraphGaps[] = "ReshapeKeepsFormerParagraphGaps";
inline constexpr char kReshapeHidesPlaceholders[] = "ReshapeHidesPlaceholders";
inline constexpr char kReshapeSetsPicturesApart[] = "ReshapeSetsPicturesApart";

// One job: the content of `document`, or of the document loaded with no view
// from the whole media descriptor `loading` and closed again; or, with
// `reshaping`, `document` reshaped for a Word 97 file instead. The answer is a
// CollectedContent or the ReshapeCounts, each as it crosses the pipe.
struct CollectorRequest {
    Reference<css::lang::XComponent> document;
    Sequence<css::beans::PropertyValue> loading;
    bool countPages = false;
    // Headers and footers of every page style, not only of those in use.
    bool everyPageStyle = false;
    std::optional<Reshaping> reshaping;
    // Where the walks report their steps; none: nowhere.
    Reference<css::task::XStatusIndicator> progress;
};

Sequence<css::beans::NamedValue> toJobArguments(const CollectorRequest& request);
// Throws css::lang::IllegalArgumentException for an argument it does not know
// or of the wrong type, and for a job with nothing to work on.
CollectorRequest requestFromJobArguments(const Sequence<css::beans::NamedValue>& arguments);

}  // namespace larkspan::uno
