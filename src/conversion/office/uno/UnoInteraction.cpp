#include "UnoInteraction.h"

#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>

#include "conversion/office/OfficeSourceUrl.h"
#include "conversion/office/OfficeTexts.h"

namespace larkspan::uno {
namespace {

// The office's error codes carry this bit when they are only warnings.
constexpr sal_uInt32 kErrorCodeWarningBit = 0x80000000u;

}  // namespace

QString shownName(const QString& url) {
    return ShownPath(url);
}

QString messageOf(const css::uno::Exception& error) {
    // Each rethrow in the office adds a location, so there can be several.
    return WithoutSourceLocations(toQString(error.Message));
}

QString caughtMessage(const css::uno::Exception& error) {
    const QString message = messageOf(error);
    if (!message.isEmpty()) return message;
    return toQString(cppu::getCaughtException().getValueTypeName());
}

// The office's error codes: class << 8 | number, in area 0 for input and output.
QString describeErrorCode(sal_uInt32 code) {
    constexpr sal_uInt32 kAreaShift = 13;
    QString meaning;
    if ((code >> kAreaShift) == 0) {
        switch (code & 0xff) {
            case 2:
                meaning = QStringLiteral("that the file does not exist");
                break;
            case 7:
                meaning = QStringLiteral("that access was denied");
                break;
            case 9:
                meaning = QStringLiteral("that there is no space left");
                break;
            case 13:
                meaning = QStringLiteral("a general input/output error");
                break;
            case 15:
                meaning = QStringLiteral("that the file could not be read");
                break;
            case 16:
                meaning = QStringLiteral("that the file could not be written");
                break;
            case 20:
                meaning = QStringLiteral("a wrong file version");
                break;
            case 21:
                meaning = QStringLiteral("a wrong file format");
                break;
            default:
                break;
        }
    }
    if (meaning.isEmpty()) meaning = QStringLiteral("an error");
    return ReportedErrorText(meaning, code);
}

QString withRefusal(QString description, const Refusal& refusal) {
    if (!refusal.question.isEmpty()) description += u' ' + refusal.question;
    return description;
}

Failure passwordFailure(const QString& url) {
    return Failure(FailureNumber::kAutomationError, PasswordProtectedText(shownName(url)));
}

void QuietInteractionHandler::handle(const Reference<css::task::XInteractionRequest>& request) {
    const Any question = request->getRequest();
    Reference<css::task::XInteractionAbort> abort;
    Reference<css::task::XInteractionDisapprove> disapprove;
    Reference<css::task::XInteractionApprove> approve;
    for (const auto& continuation : request->getContinuations()) {
        if (!abort.is()) abort.set(continuation, UNO_QUERY);
        if (!disapprove.is()) disapprove.set(continuation, UNO_QUERY);
        if (!approve.is()) approve.set(continuation, UNO_QUERY);
    }
    css::task::ErrorCodeRequest errorCode;
    const bool warning = (question >>= errorCode) &&
                         (static_cast<sal_uInt32>(errorCode.ErrCode) & kErrorCodeWarningBit);
    if (warning && approve.is()) {
        approve->select();
        return;
    }
    remember(question);
    if (abort.is())
        abort->select();
    else if (disapprove.is())
        disapprove->select();
}

Refusal QuietInteractionHandler::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(refusal_, Refusal());
}

css::beans::PropertyValue QuietInteractionHandler::argument() {
    return property("InteractionHandler", Any(Reference<css::task::XInteractionHandler>(this)));
}

void QuietInteractionHandler::remember(const Any& question) {
    std::lock_guard lock(mutex_);
    css::task::PasswordRequest passwordRequest;
    if (question >>= passwordRequest) refusal_.password = true;
    if (!refusal_.question.isEmpty()) return;
    css::task::ErrorCodeRequest errorCode;
    if (question >>= errorCode) {
        refusal_.question = describeErrorCode(static_cast<sal_uInt32>(errorCode.ErrCode));
        return;
    }
    QString asked = toQString(question.getValueTypeName());
    css::uno::Exception exception;
    if (question >>= exception) {
        const QString message = messageOf(exception);
        if (!message.isEmpty()) asked += QStringLiteral(" (") + message + u')';
    }
    refusal_.question = RefusedQuestionText(asked);
}

}  // namespace larkspan::uno
