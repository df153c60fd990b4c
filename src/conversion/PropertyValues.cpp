/*
 * Asks the office's service manager for a new PropertyValue struct and fills in its name and
 * value.
 */
#include "PropertyValues.h"

namespace larkspan {

PropertyValue MakePropertyValue(OfficeAutomation& office, const QString& name,
                                const QVariant& value) {
    // A fresh service manager object is requested on every call.
    const OfficeRef serviceManager = office.createObject(kOfficeServiceManager);
    PropertyValue property =
        office.getStruct(serviceManager, QStringLiteral("com.sun.star.beans.PropertyValue"));
    property.name = name;
    property.value = value;
    return property;
}

}  // namespace larkspan
