#pragma once

// The office's questions and errors as our failures and texts. Only for the
// office adapter's sources.

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/exc_hlp.hxx>
#include <cppuhelper/implbase1.hxx>
#include <mutex>
#include <rtl/ref.hxx>

#include "BridgeFailure.h"
#include "UnoProgress.h"
#include "UnoValues.h"
#include "platform/Failure.h"

namespace larkspan::uno {

// A file URL is shown as the path the user knows.
QString shownName(const QString& url);

// The office's message without the source location its builds append.
QString messageOf(const css::uno::Exception& error);
// The office's message, or the exception's type when the message is empty. Only
// valid inside a catch block.
QString caughtMessage(const css::uno::Exception& error);
// What one of the office's error codes means.
QString describeErrorCode(sal_uInt32 code);

// The question the office asked and that was refused.
struct Refusal {
    QString question;
    bool password = false;
};

QString withRefusal(QString description, const Refusal& refusal);
Failure passwordFailure(const QString& url);

// Answers every question the office asks while a document is loaded or saved,
// without a dialog: warnings are let through, everything else is refused and
// remembered so that the failing call can say what was asked.
class QuietInteractionHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override;

    // The first question refused since the last take().
    Refusal take();

    // The argument that makes a call ask this handler.
    css::beans::PropertyValue argument();
    // The argument that makes a load or a store report its progress; every call
    // that carries the handler carries it too.
    css::beans::PropertyValue progressArgument() { return progress_->argument(); }
    // The steps reported so far by every call of this handler.
    std::uint64_t progressSteps() const { return progress_->steps(); }
    // Where our own walks over a document report their steps.
    Reference<css::task::XStatusIndicator> progress() const { return progress_.get(); }

private:
    void remember(const Any& question);

    std::mutex mutex_;
    Refusal refusal_;
    const rtl::Reference<ProgressIndicator> progress_ = new ProgressIndicator;
};

// Runs one office operation and turns whatever the office threw into a Failure;
// a dropped connection into a BridgeFailure.
template <typename Operation>
auto guarded(Operation&& operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const Failure&) {
        throw;
    } catch (const css::lang::DisposedException& error) {
        throw BridgeFailure(FailureNumber::kAutomationError, caughtMessage(error));
    } catch (const css::uno::RuntimeException& error) {
        // A dropped connection shows as a plain RuntimeException; its subtypes are
        // the office's own complaints.
        const bool plain =
            cppu::getCaughtException().getValueTypeName() == "com.sun.star.uno.RuntimeException";
        if (plain) throw BridgeFailure(FailureNumber::kAutomationError, caughtMessage(error));
        throw Failure(FailureNumber::kAutomationError, caughtMessage(error));
    } catch (const css::uno::Exception& error) {
        throw Failure(FailureNumber::kAutomationError, caughtMessage(error));
    }
}

}  // namespace larkspan::uno
