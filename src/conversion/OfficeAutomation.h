#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "conversion/content/ContentSummary.h"

namespace larkspan {

// Programmatic identifiers the program creates objects from.
inline const QString kOfficeServiceManager = QStringLiteral("com.sun.star.ServiceManager");
inline const QString kWordApplication = QStringLiteral("Word.Application");

// An object living on the office side; only the automation that made it can use it.
class OfficeObject {
public:
    virtual ~OfficeObject() = default;
};
using OfficeRef = std::shared_ptr<OfficeObject>;

struct PropertyValue {
    QString name;
    QVariant value;
};
using PropertyList = std::vector<PropertyValue>;

// The seam to the office suite. Every operation is one call that can fail on its
// own: it throws Failure carrying the office's own message. The real one drives
// a LibreOffice owned by the program; tests use an in-memory office.
class OfficeAutomation {
public:
    virtual ~OfficeAutomation() = default;

    // kOfficeServiceManager hands out the live office connection, starting an
    // office when none runs; kWordApplication stands for the desktop's default
    // application for Word documents.
    virtual OfficeRef createObject(const QString& progId) = 0;

    virtual OfficeRef createInstance(const OfficeRef& serviceManager,
                                     const QString& serviceName) = 0;
    virtual OfficeRef loadComponentFromURL(const OfficeRef& desktop, const QString& url,
                                           const QString& targetFrame, int searchFlags,
                                           const PropertyList& loadProperties) = 0;
    virtual OfficeRef getCurrentController(const OfficeRef& document) = 0;
    virtual OfficeRef getFrame(const OfficeRef& controller) = 0;
    virtual void executeDispatch(const OfficeRef& dispatcher, const OfficeRef& frame,
                                 const QString& command, const QString& targetFrame,
                                 int searchFlags, const PropertyList& arguments) = 0;
    // The document's "Close".
    virtual void close(const OfficeRef& document, bool deliverOwnership) = 0;
    // The Word application's "quit".
    virtual void quit(const OfficeRef& application) = 0;
    // A new structure of the named type, such as "com.sun.star.beans.PropertyValue".
    virtual PropertyValue getStruct(const OfficeRef& serviceManager, const QString& typeName) = 0;

    // Ends every office process the automation started. Safe to call more than once.
    virtual void shutdown() = 0;

    // The check an output of source must pass before it is put in place, given
    // the temporary it was written to: throws Failure, or gives what the output
    // lost. None by default.
    using ContentCheckFunction = std::function<std::vector<ContentLoss>(const QString& temporary)>;
    virtual ContentCheckFunction outputContentCheck(const QString& source) {
        (void)source;
        return {};
    }

    // What was reshaped in the document stored last so that its format holds it,
    // in the reports' words; empty when nothing was.
    virtual QStringList lastReshaped() const { return {}; }

    // The running office's process id, for the files it leaves beside what it
    // writes; 0 when none runs or none is known.
    virtual qint64 officeProcessId() const { return 0; }

    // The last call failed because its office was ended for making no progress
    // after it had loaded other documents: its file deserves one more try on a
    // fresh office.
    virtual bool worthAFreshOffice() const { return false; }
};

}  // namespace larkspan
