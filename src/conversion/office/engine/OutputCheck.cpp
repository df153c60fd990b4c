#include "OutputCheck.h"

#include <QRegularExpression>
#include <atomic>

#include "conversion/content/WrittenContent.h"
#include "conversion/office/OfficeSourceUrl.h"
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

QString NextDrawingStem(const QString& folder) {
    static std::atomic<int> drawn{0};
    return folder + QStringLiteral("/%1").arg(++drawn);
}

RenderedPages DrawingsOf(const QString& stem) {
    return RenderedPages{stem + QLatin1String(RenderedPages::kSourceEnding),
                         stem + QLatin1String(RenderedPages::kOutputEnding),
                         {}};
}

void RemoveDrawings(const RenderedPages& drawn) {
    if (!drawn.sourcePdf.isEmpty()) RemoveFile(drawn.sourcePdf);
    if (!drawn.outputPdf.isEmpty()) RemoveFile(drawn.outputPdf);
}

QStringList DrawingLeftovers(const QStringList& names) {
    static const QRegularExpression drawing(
        QStringLiteral("^(\\.~lock\\.)?[0-9]+\\.(source|output)\\.pdf(#)?$"));
    QStringList found;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = drawing.match(name);
        // A lock has both its marks, a drawing neither.
        if (match.hasMatch() && match.capturedLength(1) > 0 == match.capturedLength(3) > 0)
            found << name;
    }
    return found;
}

RenderedPages RenderPages(UnoSession& session, const QString& source, const QString& inputFilter,
                          const QString& target, const QString& importFilter, const QString& stem) {
    const RenderedPages planned = DrawingsOf(stem);
    RenderedPages rendered;
    try {
        session.exportPdf(OfficeSourceUrl(source), inputFilter, FileUrl(planned.sourcePdf));
        rendered.sourcePdf = planned.sourcePdf;
        session.exportPdf(OfficeSourceUrl(target), importFilter, FileUrl(planned.outputPdf));
        rendered.outputPdf = planned.outputPdf;
    } catch (const BridgeFailure&) {
        throw;
    } catch (const Failure& failure) {
        rendered.failure = failure.description();
    }
    return rendered;
}

}  // namespace larkspan
