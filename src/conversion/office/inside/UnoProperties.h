#pragma once

// Reading properties of office objects. UNO alone: used by the office adapter
// and by the collector inside the office.

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <utility>

#include "UnoTypes.h"

namespace larkspan::uno {

// A property the object may lack or refuse to give (older files, other kinds of
// object): empty then. An office that went still fails.
Any optionalProperty(const Reference<XInterface>& object, const OUString& name);

// The same as a value: `otherwise` when the object lacks it or it is of another type.
template <typename T>
T optionalProperty(const Reference<XInterface>& object, const OUString& name, T otherwise = T{}) {
    optionalProperty(object, name) >>= otherwise;
    return otherwise;
}
template <typename T>
T optionalProperty(const Reference<XInterface>& object, const char* name, T otherwise = T{}) {
    return optionalProperty<T>(object, OUString::createFromAscii(name), std::move(otherwise));
}

// A property the object must have: the office's exception otherwise.
template <typename T>
T property(const Reference<XInterface>& object, const char* name) {
    T value{};
    Reference<css::beans::XPropertySet>(object, UNO_QUERY_THROW)
        ->getPropertyValue(OUString::createFromAscii(name)) >>= value;
    return value;
}

Reference<XInterface> element(const Reference<css::container::XIndexAccess>& items,
                              sal_Int32 index);

}  // namespace larkspan::uno
