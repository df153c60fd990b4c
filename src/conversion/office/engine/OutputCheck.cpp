#include "OutputCheck.h"

#include "conversion/content/WrittenContent.h"
#include "conversion/office/OfficeSourceUrl.h"
#include "conversion/office/uno/UnoSession.h"

namespace larkspan {

CheckedOutput CheckOutput(UnoSession& session, ContentSummary& source, const QString& sourcePath,
                          const QString& target, const ContentCheck& check) {
    CheckedOutput checked;
    source.written = ReadWrittenContent(sourcePath);
    // Only an output that passes its format check is worth reading.
    if (!check.importFilter.isEmpty() && check.outputCheck && check.outputCheck(target)) {
        try {
            // Read-only, as a source is: a name that is not UTF-8 goes through a link.
            checked.output = session.readBack(OfficeSourceUrl(target), check.importFilter);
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
