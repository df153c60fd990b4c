#include "OutputCheck.h"

#include "conversion/content/WrittenContent.h"
#include "conversion/office/uno/UnoSession.h"
#include "platform/Paths.h"

namespace larkspan {

CheckedOutput CheckOutput(UnoSession& session, ContentSummary& source, const QString& sourcePath,
                          const QString& target, const ContentCheck& check) {
    CheckedOutput checked;
    source.written = ReadWrittenContent(sourcePath);
    // Only an output that passes its format check is worth reading.
    if (!check.importFilter.isEmpty() && check.outputCheck && check.outputCheck(target)) {
        try {
            checked.output = session.readBack(FileUrl(target), check.importFilter);
        } catch (const BridgeFailure&) {
            throw;
        } catch (const Failure& failure) {
            checked.readBackFailure = failure.description();
        }
    }
    checked.verdict = JudgeContent(source, checked.output ? &*checked.output : nullptr,
                                   checked.readBackFailure, check.policy);
    return checked;
}

}  // namespace larkspan
