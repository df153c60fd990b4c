#pragma once

#include <QString>

#include "conversion/OfficeAutomation.h"
#include "conversion/content/ContentSummary.h"
#include "conversion/content/ReshapeCounts.h"

namespace larkspan {

class UnoSession;

// The window's steps on the office's objects, against one session: the objects
// it hands out carry the session's number, so that one of an ended office is
// told apart. Office errors come out as Failure with the office's own message.
// The steps may run on any thread.
class UnoWindowSteps {
public:
    explicit UnoWindowSteps(UnoSession& session) : session_(session) {}

    // Whether the object lives in an office (of this session or an ended one).
    static bool isOfficeObject(const OfficeRef& object);
    bool owns(const OfficeRef& object) const;
    OfficeRef serviceManager() const;

    OfficeRef createInstance(const OfficeRef& serviceManager, const QString& serviceName);
    OfficeRef loadComponentFromURL(const OfficeRef& desktop, const QString& url,
                                   const QString& targetFrame, int searchFlags,
                                   const PropertyList& loadProperties);
    OfficeRef getCurrentController(const OfficeRef& document);
    OfficeRef getFrame(const OfficeRef& controller);
    void executeDispatch(const OfficeRef& dispatcher, const OfficeRef& frame,
                         const QString& command, const QString& targetFrame, int searchFlags,
                         const PropertyList& arguments);
    void close(const OfficeRef& document, bool deliverOwnership);
    // Reshapes the document a frame shows for a Word 97 file, as the
    // command's route reshapes its hidden copy.
    ReshapeCounts reshapeShown(const OfficeRef& frame, const Reshaping& reshaping);
    // The content of a document as it was loaded (see UnoConnection::summarizeSource).
    ContentSummary summarizeLoaded(const OfficeRef& document);

private:
    UnoSession& session_;
};

}  // namespace larkspan
