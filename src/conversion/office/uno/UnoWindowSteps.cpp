/*
 * Carries out the window's automation steps as UNO calls on the current office connection. Every
 * office object a step returns is wrapped in a UnoObject stamped with the id of the connection
 * that produced it. Every object passed in is unwrapped with objectOf and queried for the one
 * interface that step needs, so a foreign or empty ref fails the query instead of being used. Each
 * step's body runs inside guarded. Window properties become UNO PropertyValues through toAny,
 * which maps Qt variant types onto the office's boolean, integer, floating and string types.
 */
#include "UnoWindowSteps.h"

#include <com/sun/star/frame/DispatchResultEvent.hpp>
#include <com/sun/star/frame/DispatchResultState.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <vector>

#include "UnoConnection.h"
#include "UnoDocuments.h"
#include "UnoInteraction.h"
#include "UnoSession.h"
#include "UnoValues.h"
#include "conversion/office/OfficeTexts.h"

namespace larkspan {

using namespace uno;

namespace {

// An office object handed out by the session numbered `session`.
class UnoObject final : public OfficeObject {
public:
    UnoObject(std::uint64_t session, Reference<XInterface> object)
        : session(session), object(std::move(object)) {}
    // The id of the connection at wrapping time; owns compares it with the current connection's
    // id, so an object kept from an earlier connection no longer matches.
    const std::uint64_t session;
    const Reference<XInterface> object;
};

// The office object behind ref; empty when it is none.
Reference<XInterface> objectOf(const OfficeRef& ref) {
    // The cast yields null both for an empty ref and for an OfficeRef of another kind. Both give
    // an empty Reference, which the callers' UNO_QUERY_THROW queries then reject.
    const auto* object = dynamic_cast<const UnoObject*>(ref.get());
    return object ? object->object : Reference<XInterface>();
}

// Throws Failure for a value the office has no type for.
Any toAny(const PropertyValue& property) {
    const QVariant& value = property.value;
    switch (value.typeId()) {
        // An invalid QVariant becomes an empty Any.
        case QMetaType::UnknownType:
            return Any();
        case QMetaType::Bool:
            return Any(value.toBool());
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        // Every type up to Int fits in 32 bits, so they share sal_Int32.
        case QMetaType::Int:
            return Any(static_cast<sal_Int32>(value.toInt()));
        // UInt joins the 64-bit group because a value such as 4000000000 would not fit in
        // sal_Int32.
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return Any(static_cast<sal_Int64>(value.toLongLong()));
        case QMetaType::Float:
        case QMetaType::Double:
            return Any(value.toDouble());
        // Byte arrays and URLs are passed as text through QVariant::toString.
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
            return Any(toOUString(value.toString()));
        // Any other type, for example a date or a list, is rejected with its type name and the
        // property's name.
        default:
            throw Failure(FailureNumber::kTypeMismatch,
                          TypeMismatchText(QString::fromLatin1(value.typeName()), property.name));
    }
}

// Keeps the properties' order; the first value toAny rejects aborts the whole list.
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

OfficeRef wrap(const UnoConnection& connection, const Reference<XInterface>& object) {
    return std::make_shared<UnoObject>(connection.id, object);
}

}  // namespace

// Static: true for a UnoObject of any connection, ended or current, unlike owns.
bool UnoWindowSteps::isOfficeObject(const OfficeRef& object) {
    return dynamic_cast<const UnoObject*>(object.get()) != nullptr;
}

bool UnoWindowSteps::owns(const OfficeRef& object) const {
    const auto* unoObject = dynamic_cast<const UnoObject*>(object.get());
    // False for a non-UNO ref, and for an object whose stamped id differs from the current
    // connection's id.
    return unoObject && unoObject->session == session_.connection().id;
}

OfficeRef UnoWindowSteps::serviceManager() const {
    const UnoConnection& connection = session_.connection();
    // Runs outside guarded and wraps the connection's own service manager without a query.
    return wrap(connection, connection.serviceManager);
}

OfficeRef UnoWindowSteps::createInstance(const OfficeRef& serviceManager,
                                         const QString& serviceName) {
    return guarded([&] {
        const UnoConnection& connection = session_.connection();
        const Reference<css::lang::XMultiComponentFactory> factory(objectOf(serviceManager),
                                                                   UNO_QUERY_THROW);
        const Reference<XInterface> instance =
            factory->createInstanceWithContext(toOUString(serviceName), connection.context);
        // A service the office cannot provide comes back as a null reference, not an exception, so
        // it is turned into kCannotCreateObject naming the service.
        if (!instance.is())
            throw Failure(FailureNumber::kCannotCreateObject, NoServiceText(serviceName));
        return wrap(connection, instance);
    });
}

OfficeRef UnoWindowSteps::loadComponentFromURL(const OfficeRef& desktop, const QString& url,
                                               const QString& targetFrame, int searchFlags,
                                               const PropertyList& loadProperties) {
    return guarded([&] {
        const UnoConnection& connection = session_.connection();
        const Reference<css::frame::XComponentLoader> loader(objectOf(desktop), UNO_QUERY_THROW);
        // The connection's interaction handler is passed along with the converted load properties.
        return wrap(
            connection,
            loadDocument(connection.context, loader, url, toOUString(targetFrame), searchFlags,
                         toPropertyValues(loadProperties), *connection.handler));
    });
}

OfficeRef UnoWindowSteps::getCurrentController(const OfficeRef& document) {
    return guarded([&] {
        const Reference<css::frame::XModel> model(objectOf(document), UNO_QUERY_THROW);
        const Reference<css::frame::XController> controller = model->getCurrentController();
        // A model without a current controller fails here rather than handing the caller an empty
        // ref.
        if (!controller.is()) throw Failure(FailureNumber::kAutomationError, NoControllerText());
        return wrap(session_.connection(), controller);
    });
}

OfficeRef UnoWindowSteps::getFrame(const OfficeRef& controller) {
    return guarded([&] {
        const Reference<css::frame::XController> unoController(objectOf(controller),
                                                               UNO_QUERY_THROW);
        const Reference<css::frame::XFrame> frame = unoController->getFrame();
        if (!frame.is()) throw Failure(FailureNumber::kAutomationError, NoFrameText());
        return wrap(session_.connection(), frame);
    });
}

void UnoWindowSteps::executeDispatch(const OfficeRef& dispatcher, const OfficeRef& frame,
                                     const QString& command, const QString& targetFrame,
                                     int searchFlags, const PropertyList& arguments) {
    guarded([&] {
        QuietInteractionHandler& handler = *session_.connection().handler;
        const Reference<css::frame::XDispatchHelper> helper(objectOf(dispatcher), UNO_QUERY_THROW);
        const Reference<css::frame::XDispatchProvider> provider(objectOf(frame), UNO_QUERY_THROW);
        std::vector<css::beans::PropertyValue> values = toPropertyValues(arguments);
        // The handler's two arguments are appended after the caller's, so every dispatch carries
        // them.
        values.push_back(handler.argument());
        values.push_back(handler.progressArgument());
        // This result is dropped, so that the Refusal taken after the call comes from this
        // dispatch alone.
        handler.take();
        const Any result =
            helper->executeDispatch(provider, toOUString(command), toOUString(targetFrame),
                                    searchFlags, toSequence(values));
        const Refusal refusal = handler.take();
        css::frame::DispatchResultEvent event;
        // Only a result that extracts as a DispatchResultEvent with state FAILURE throws; a void
        // result or any other state counts as carried out.
        if ((result >>= event) && event.State == css::frame::DispatchResultState::FAILURE)
            throw Failure(FailureNumber::kAutomationError,
                          withRefusal(NotCarriedOutText(command), refusal));
    });
}

void UnoWindowSteps::close(const OfficeRef& document, bool deliverOwnership) {
    guarded([&] {
        const Reference<css::util::XCloseable> closeable(objectOf(document), UNO_QUERY_THROW);
        // Under XCloseable's contract, true hands ownership to whoever vetoes the close.
        closeable->close(deliverOwnership);
    });
}

ContentSummary UnoWindowSteps::summarizeLoaded(const OfficeRef& document) {
    return guarded([&] {
        // The document must support XComponent, or the query throws before the summary is made.
        return session_.connection().summarizeSource(
            Reference<css::lang::XComponent>(objectOf(document), UNO_QUERY_THROW));
    });
}

ReshapeCounts UnoWindowSteps::reshapeShown(const OfficeRef& frame, const Reshaping& reshaping) {
    return guarded([&] {
        // The frame must be an XFrame, or this throws.
        const Reference<css::frame::XController> controller =
            Reference<css::frame::XFrame>(objectOf(frame), UNO_QUERY_THROW)->getController();
        const Reference<css::lang::XComponent> document(
            controller.is() ? controller->getModel() : nullptr, UNO_QUERY);
        return document.is() ? session_.connection().reshape(document, reshaping) : ReshapeCounts();
    });
}

}  // namespace larkspan
