#pragma once

#include <QtGlobal>
#include <chrono>
#include <memory>

#include "conversion/OfficeAutomation.h"
#include "conversion/office/engine/OfficeEngine.h"

namespace larkspan {

// The window's office automation: a front on one OfficeEngine, started when the
// service manager is first created and replaced there when it crashed, hung or
// grew old; a replacement reuses the private profile, which shutdown() removes.
// Office calls run on a worker thread while the calling thread keeps repainting.
// Use it from the main thread: the office is killed when the thread that
// started it ends.
class LibreOfficeAutomation : public OfficeAutomation {
public:
    LibreOfficeAutomation();
    ~LibreOfficeAutomation() override;
    LibreOfficeAutomation(const LibreOfficeAutomation&) = delete;
    LibreOfficeAutomation& operator=(const LibreOfficeAutomation&) = delete;

    void setCallTimeLimit(std::chrono::milliseconds limit);
    void setQuietLimit(std::chrono::milliseconds limit);
    void setDocumentsPerOffice(int count);
    // Resident bytes past which the office is ended; 0 for none.
    void setMemoryLimit(qint64 bytes);

    // The running office's process id; 0 when none runs.
    qint64 officeProcessId() const override;
    QStringList lastReshaped() const override;
    bool worthAFreshOffice() const override;
    bool isOfficeRunning() const;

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
    void shutdown() override;
    // Reads the source and the temporary back, both with no view, and judges
    // what the temporary kept: fails when it holds none of the source's text,
    // gives what it lost otherwise.
    ContentCheckFunction outputContentCheck(const QString& source) override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace larkspan
