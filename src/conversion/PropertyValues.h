#pragma once

#include "OfficeAutomation.h"

namespace larkspan {

// A new property value from the office, with its name and value set.
PropertyValue MakePropertyValue(OfficeAutomation& office, const QString& name,
                                const QVariant& value);

}  // namespace larkspan
