#pragma once

// Reading properties of office objects that may not have them. UNO alone: used
// by the office adapter and by the collector inside the office.

#include <com/sun/star/container/XIndexAccess.hpp>

#include "UnoTypes.h"

namespace larkspan::uno {

// A property the object may lack or refuse to give (older files, other kinds of
// object): empty then. An office that went still fails.
Any optionalProperty(const Reference<XInterface>& object, const OUString& name);
bool flag(const Reference<XInterface>& object, const OUString& name, bool otherwise);
Reference<XInterface> element(const Reference<css::container::XIndexAccess>& items,
                              sal_Int32 index);

}  // namespace larkspan::uno
