#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "conversion/OfficeAutomation.h"
#include "platform/Failure.h"

namespace larkspan::test {

// An in-memory office. A dispatched save writes a small file with the Word
// signature to the target; any operation can be told to fail.
class FakeOffice : public OfficeAutomation {
public:
    OfficeRef createObject(const QString& progId) override;
    OfficeRef createInstance(const OfficeRef& serviceManager, const QString& serviceName) override;
    OfficeRef loadComponentFromURL(const OfficeRef& desktop, const QString& url,
                                   const QString& targetFrame, int searchFlags,
                                   const PropertyList& loadProperties) override;
    OfficeRef getCurrentController(const OfficeRef& document) override;
    OfficeRef getFrame(const OfficeRef& controller) override;
    void executeDispatch(const OfficeRef& dispatcher, const OfficeRef& frame,
                         const QString& command, const QString& targetFrame, int searchFlags,
                         const PropertyList& arguments) override;
    void close(const OfficeRef& document, bool deliverOwnership) override;
    void quit(const OfficeRef& application) override;
    PropertyValue getStruct(const OfficeRef& serviceManager, const QString& typeName) override;
    void shutdown() override { ++shutdowns; }
    // Passes unless told to fail "outputContentCheck" for the source.
    ContentCheckFunction outputContentCheck(const QString& source) override;
    // What outputContentCheck says each output lost, by source.
    QHash<QString, std::vector<ContentLoss>> losses;

    // Fails the named operation ("createObject", "createInstance:<service>",
    // "loadComponentFromURL", "getCurrentController", "getFrame", "executeDispatch",
    // "close", "quit", "getStruct", "outputContentCheck") when the predicate, given the operation's
    // main text argument, answers true; always when no predicate is given. The
    // failure carries `number`.
    void failOn(const QString& operation, const QString& description,
                std::function<bool(const QString&)> when = {},
                int number = FailureNumber::kAutomationError);
    void clearFailures() { failures_.clear(); }
    // Every failure told above then ends the office as one that made no
    // progress after other documents: worth a fresh office.
    bool failuresWorthAFreshOffice = false;
    bool worthAFreshOffice() const override { return lastWorthAFreshOffice_; }

    // Every operation called, as "operation(arguments)".
    QStringList calls;
    // The document each successful save wrote, by target path.
    std::map<QString, QString> savedFrom;
    int shutdowns = 0;
    // Runs inside executeDispatch before the save, e.g. to touch the window mid-run.
    std::function<void()> duringSave;
    // Programmatic identifiers that cannot be created.
    QStringList missing;

private:
    // A description's "{target}" becomes `target`.
    void maybeFail(const QString& operation, const QString& argument, const QString& target = {});

    struct Rule {
        QString description;
        std::function<bool(const QString&)> when;
        int number;
    };
    std::multimap<QString, Rule> failures_;
    bool lastWorthAFreshOffice_ = false;
};

}  // namespace larkspan::test
