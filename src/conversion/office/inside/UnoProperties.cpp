/*
 * Reads properties of office objects so that a missing or refused property gives an empty value
 * while a disposed office still fails, and fetches indexed elements as plain interfaces.
 */
#include "UnoProperties.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/WrappedTargetException.hpp>

namespace larkspan::uno {

Any optionalProperty(const Reference<XInterface>& object, const OUString& name) {
    const Reference<css::beans::XPropertySet> properties(object, UNO_QUERY);
    if (!properties.is()) return {};
    try {
        return properties->getPropertyValue(name);
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const css::uno::RuntimeException&) {
        return {};
    } catch (const css::beans::UnknownPropertyException&) {
        return {};
    } catch (const css::lang::WrappedTargetException&) {
        return {};
    }
}

Reference<XInterface> element(const Reference<css::container::XIndexAccess>& items,
                              sal_Int32 index) {
    Reference<XInterface> item;
    // An element that holds no interface leaves item null.
    items->getByIndex(index) >>= item;
    return item;
}

}  // namespace larkspan::uno
