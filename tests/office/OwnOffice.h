#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "conversion/office/engine/OfficeProcess.h"
#include "conversion/office/uno/UnoSession.h"
#include "platform/Failure.h"

namespace larkspan::officetest {

// An office of the test's own, connected without LibreOfficeAutomation's
// restarts, so that a start that asks for a second one fails.
struct OwnOffice {
    OfficeProcess process;
    std::shared_ptr<UnoSession> session;

    OwnOffice() {
        UnoSession::prepare();
        process.start();
        try {
            session = UnoSession::connect(process.pipeName(), [&] { return process.isRunning(); });
        } catch (const Failure& failure) {
            ADD_FAILURE() << failure.description().toStdString() << " "
                          << process.endDescription().toStdString();
        }
    }
    ~OwnOffice() {
        if (session) session->terminate();
    }
    OwnOffice(const OwnOffice&) = delete;
    OwnOffice& operator=(const OwnOffice&) = delete;
};

}  // namespace larkspan::officetest
