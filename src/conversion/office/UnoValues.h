#pragma once

// Between our values and the office's. Only for the office adapter's sources:
// UNO types go no further.

#include <QString>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <cstdint>
#include <vector>

#include "UnoTypes.h"
#include "conversion/OfficeAutomation.h"

namespace larkspan::uno {

QString toQString(const OUString& text);
OUString toOUString(const QString& text);

// Throws Failure for a value the office has no type for.
Any toAny(const PropertyValue& property);
std::vector<css::beans::PropertyValue> toPropertyValues(const PropertyList& properties);
Sequence<css::beans::PropertyValue> toSequence(
    const std::vector<css::beans::PropertyValue>& values);
css::beans::PropertyValue property(const char* name, const Any& value);

// An office object handed out by the session numbered `session`.
class UnoObject final : public OfficeObject {
public:
    UnoObject(std::uint64_t session, Reference<XInterface> object)
        : session(session), object(std::move(object)) {}
    const std::uint64_t session;
    const Reference<XInterface> object;
};

// The office object behind ref; empty when it is none.
Reference<XInterface> objectOf(const OfficeRef& ref);

}  // namespace larkspan::uno
