#pragma once

// Our content collector inside the office, and its answers as our summaries.
// Only for the office adapter's sources.

#include <QString>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/task/XStatusIndicator.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include "conversion/content/ContentSummary.h"
#include "conversion/content/ReshapeCounts.h"
#include "conversion/office/inside/UnoContent.h"

namespace larkspan::uno {

// The collector, made by the office from our library at path; none when the
// path is empty or the office cannot make it.
Reference<css::task::XJob> loadContentCollector(
    const Reference<css::uno::XComponentContext>& context, const QString& path);

ContentSummary toSummary(const CollectedContent& collected);

// The collector's summary of a loaded document, and its reshaping of one for a
// Word 97 file: one round trip each.
// The collector's walks report their steps to `progress`.
ContentSummary summaryByCollector(const Reference<css::task::XJob>& collector,
                                  const Reference<css::lang::XComponent>& document, bool countPages,
                                  bool everyPageStyle,
                                  const Reference<css::task::XStatusIndicator>& progress);
ReshapeCounts reshapeByCollector(const Reference<css::task::XJob>& collector,
                                 const Reference<css::lang::XComponent>& document,
                                 const Reshaping& reshaping,
                                 const Reference<css::task::XStatusIndicator>& progress);

}  // namespace larkspan::uno
