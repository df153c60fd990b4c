#include "UnoValues.h"

#include "OfficeTexts.h"
#include "platform/Failure.h"

namespace larkspan::uno {

QString toQString(const OUString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

OUString toOUString(const QString& text) {
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                    static_cast<sal_Int32>(text.size()));
}

Any toAny(const PropertyValue& property) {
    const QVariant& value = property.value;
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            return Any();
        case QMetaType::Bool:
            return Any(value.toBool());
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
            return Any(static_cast<sal_Int32>(value.toInt()));
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return Any(static_cast<sal_Int64>(value.toLongLong()));
        case QMetaType::Float:
        case QMetaType::Double:
            return Any(value.toDouble());
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
            return Any(toOUString(value.toString()));
        default:
            throw Failure(FailureNumber::kTypeMismatch,
                          TypeMismatchText(QString::fromLatin1(value.typeName()), property.name));
    }
}

std::vector<css::beans::PropertyValue> toPropertyValues(const PropertyList& properties) {
    std::vector<css::beans::PropertyValue> values;
    values.reserve(properties.size());
    for (const PropertyValue& property : properties) {
        css::beans::PropertyValue value;
        value.Name = toOUString(property.name);
        value.Value = toAny(property);
        values.push_back(value);
    }
    return values;
}

Sequence<css::beans::PropertyValue> toSequence(
    const std::vector<css::beans::PropertyValue>& values) {
    return Sequence<css::beans::PropertyValue>(values.data(),
                                               static_cast<sal_Int32>(values.size()));
}

css::beans::PropertyValue property(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Reference<XInterface> objectOf(const OfficeRef& ref) {
    const auto* object = dynamic_cast<const UnoObject*>(ref.get());
    return object ? object->object : Reference<XInterface>();
}

}  // namespace larkspan::uno
