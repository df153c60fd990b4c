#pragma once

// Between our values and the office's. Only for the office adapter's sources:
// UNO types go no further.

#include <QString>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <vector>

#include "conversion/office/inside/UnoTypes.h"

namespace larkspan::uno {

QString toQString(const OUString& text);
OUString toOUString(const QString& text);

Sequence<css::beans::PropertyValue> toSequence(
    const std::vector<css::beans::PropertyValue>& values);
css::beans::PropertyValue property(const char* name, const Any& value);

}  // namespace larkspan::uno
