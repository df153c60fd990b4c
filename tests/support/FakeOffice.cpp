/*
 * Stands in for office automation in tests. Each call appends its name and arguments to calls,
 * checks that each object argument is a FakeObject of the expected kind, and consults the failOn
 * rules; calls that yield an object return a fresh FakeObject. A document's URL is copied to its
 * controller and frame. This lets executeDispatch write a small Word 97 file to the save URL and
 * record in savedFrom which source produced it. maybeFail also sets the flag that
 * worthAFreshOffice reports.
 */
#include "FakeOffice.h"

#include <QFile>
#include <QUrl>

#include "TestEnvironment.h"
#include "platform/Failure.h"

namespace larkspan::test {
namespace {

// Every object this fake hands out; kind is the progId or service name it was made from, or
// document, controller or frame.
struct FakeObject : OfficeObject {
    QString kind;
    QString url;  // documents: the source; controllers and frames: their document's
    bool closed = false;
};

std::shared_ptr<FakeObject> make(const QString& kind, const QString& url = {}) {
    auto object = std::make_shared<FakeObject>();
    object->kind = kind;
    object->url = url;
    return object;
}

// A null or foreign reference throws the object-not-set failure, and a FakeObject of another kind
// throws not-supported.
std::shared_ptr<FakeObject> expect(const OfficeRef& ref, const QString& kind) {
    auto object = std::dynamic_pointer_cast<FakeObject>(ref);
    if (!object)
        throw Failure(FailureNumber::kObjectVariableNotSet,
                      QStringLiteral("Object variable or With block variable not set"));
    if (object->kind != kind)
        throw Failure(FailureNumber::kNotSupported,
                      QStringLiteral("Object doesn't support this property or method"));
    return object;
}

// Renders properties as comma-joined name=value pairs, e.g. A=1 and B=x give "A=1,B=x"; an empty
// list gives an empty string.
QString propertyText(const PropertyList& list) {
    QStringList parts;
    for (const PropertyValue& property : list)
        parts << property.name + u'=' + property.value.toString();
    return parts.join(u',');
}

}  // namespace

void FakeOffice::failOn(const QString& operation, const QString& description,
                        std::function<bool(const QString&)> when, int number) {
    // The multimap keeps several rules per operation in insertion order, and maybeFail throws for
    // the first one whose predicate accepts.
    failures_.insert({operation, Rule{description, std::move(when), number}});
}

void FakeOffice::maybeFail(const QString& operation, const QString& argument,
                           const QString& target) {
    // Reset on every call, so worthAFreshOffice reflects only the most recent operation, including
    // one that succeeded.
    lastWorthAFreshOffice_ = false;
    const auto [first, last] = failures_.equal_range(operation);
    for (auto it = first; it != last; ++it)
        if (!it->second.when || it->second.when(argument)) {
            lastWorthAFreshOffice_ = failuresWorthAFreshOffice;
            // Every {target} in the description is replaced. executeDispatch passes the save URL;
            // other operations pass an empty target, so "cannot write {target}" becomes "cannot
            // write ".
            throw Failure(
                it->second.number,
                QString(it->second.description).replace(QStringLiteral("{target}"), target));
        }
}

OfficeRef FakeOffice::createObject(const QString& progId) {
    calls << QStringLiteral("createObject(%1)").arg(progId);
    // Scripted rules are checked before missing, so a rule fires even for a progId listed as
    // missing.
    maybeFail(QStringLiteral("createObject"), progId);
    if (missing.contains(progId))
        throw Failure(FailureNumber::kCannotCreateObject,
                      QStringLiteral("ActiveX component can't create object"));
    return make(progId);
}

OfficeRef FakeOffice::createInstance(const OfficeRef& serviceManager, const QString& serviceName) {
    calls << QStringLiteral("createInstance(%1)").arg(serviceName);
    expect(serviceManager, kOfficeServiceManager);
    // The rule key carries the service name, e.g. createInstance:com.sun.star.frame.Desktop, so
    // each service can be failed on its own.
    maybeFail(QStringLiteral("createInstance:") + serviceName, serviceName);
    return make(serviceName);
}

OfficeRef FakeOffice::loadComponentFromURL(const OfficeRef& desktop, const QString& url,
                                           const QString& targetFrame, int searchFlags,
                                           const PropertyList& loadProperties) {
    calls << QStringLiteral("loadComponentFromURL(%1,%2,%3,%4)")
                 .arg(url, targetFrame)
                 .arg(searchFlags)
                 .arg(propertyText(loadProperties));
    // Only an object created as the Desktop service passes; the returned document keeps url for
    // its controller and frame.
    expect(desktop, QStringLiteral("com.sun.star.frame.Desktop"));
    maybeFail(QStringLiteral("loadComponentFromURL"), url);
    return make(QStringLiteral("document"), url);
}

OfficeRef FakeOffice::getCurrentController(const OfficeRef& document) {
    calls << QStringLiteral("getCurrentController");
    auto doc = expect(document, QStringLiteral("document"));
    maybeFail(QStringLiteral("getCurrentController"), doc->url);
    return make(QStringLiteral("controller"), doc->url);
}

OfficeRef FakeOffice::getFrame(const OfficeRef& controller) {
    calls << QStringLiteral("getFrame");
    auto c = expect(controller, QStringLiteral("controller"));
    maybeFail(QStringLiteral("getFrame"), c->url);
    return make(QStringLiteral("frame"), c->url);
}

void FakeOffice::executeDispatch(const OfficeRef& dispatcher, const OfficeRef& frame,
                                 const QString& command, const QString& targetFrame,
                                 int searchFlags, const PropertyList& arguments) {
    calls << QStringLiteral("executeDispatch(%1,%2,%3,%4)")
                 .arg(command, targetFrame)
                 .arg(searchFlags)
                 .arg(propertyText(arguments));
    expect(dispatcher, QStringLiteral("com.sun.star.frame.DispatchHelper"));
    auto f = expect(frame, QStringLiteral("frame"));
    QString url;
    // The save target comes from the last property named URL. Without one, the target stays empty
    // and the write below throws.
    for (const PropertyValue& property : arguments)
        if (property.name == QLatin1String("URL")) url = property.value.toString();
    // Rules see the source document's URL as their argument and the save URL as {target}.
    maybeFail(QStringLiteral("executeDispatch"), f->url, url);
    // The hook runs after the failure rules and before the file is written.
    if (duringSave) duringSave();
    // Only file: URLs give a local path; any other URL gives an empty target and the automation
    // error.
    const QString target = QUrl(url).toLocalFile();
    QFile file(target);
    if (target.isEmpty() || !file.open(QIODevice::WriteOnly))
        throw Failure(FailureNumber::kAutomationError, QStringLiteral("SaveAs failed: ") + target);
    // The signature and the stream name a Word 97 reader looks for.
    file.write(MinimalWord97Bytes() + f->url.toUtf8());
    // Recorded only after the file opened; a later save to the same path replaces the entry.
    savedFrom[target] = f->url;
}

void FakeOffice::close(const OfficeRef& document, bool deliverOwnership) {
    calls << QStringLiteral("close(%1)").arg(deliverOwnership ? "true" : "false");
    auto doc = expect(document, QStringLiteral("document"));
    maybeFail(QStringLiteral("close"), doc->url);
    doc->closed = true;
}

OfficeAutomation::ContentCheckFunction FakeOffice::outputContentCheck(const QString& source) {
    // The checker captures this, so the FakeOffice must outlive it. Logging and rule checks happen
    // when the checker runs, not when it is made, and an unlisted source yields an empty list.
    return [this, source](const QString&) {
        calls << QStringLiteral("outputContentCheck(%1)").arg(source);
        maybeFail(QStringLiteral("outputContentCheck"), source);
        return losses.value(source);
    };
}

void FakeOffice::quit(const OfficeRef& application) {
    calls << QStringLiteral("quit");
    expect(application, kWordApplication);
    // quit's rules get an empty argument, so a predicate sees an empty string.
    maybeFail(QStringLiteral("quit"), {});
}

PropertyValue FakeOffice::getStruct(const OfficeRef& serviceManager, const QString& typeName) {
    calls << QStringLiteral("getStruct(%1)").arg(typeName);
    expect(serviceManager, kOfficeServiceManager);
    maybeFail(QStringLiteral("getStruct"), typeName);
    // Returns a default-constructed PropertyValue whatever typeName names.
    return {};
}

}  // namespace larkspan::test
