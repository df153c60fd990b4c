/*
 * Checks a converted output against its source and draws both as PDFs for comparison. CheckOutput
 * records the source's written content, reads the output back through the office session or the
 * check's own reader, times that reading and has JudgeContent give a verdict. RenderPages exports
 * source and output to PDFs named after a stem from NextDrawingStem, and RemoveDrawings and
 * DrawingLeftovers clear them away. In both, a BridgeFailure goes to the caller while any other
 * Failure is kept as text in the result.
 */
#include "OutputCheck.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <atomic>

#include "conversion/content/WrittenContent.h"
#include "conversion/office/OfficeSourceUrl.h"
#include "conversion/office/uno/UnoSession.h"
#include "platform/Paths.h"

namespace larkspan {

namespace {

// `read` gives the output's summary; a Failure of it is the reading's.
template <typename Read>
CheckedOutput checkWith(Read read, ContentSummary& source, const QString& sourcePath,
                        const QString& target, const ContentCheck& check) {
    CheckedOutput checked;
    // Filled every time, even when the output is never read, so the verdict always has the source.
    source.written = ReadWrittenContent(sourcePath);
    // True whenever there is no own reader, even if nothing ends up being read.
    checked.readInOffice = !check.ownReading;
    // Only an output that passes its format check is worth reading.
    const bool readable = check.ownReading || !check.importFilter.isEmpty();
    // Without an outputCheck, or when it refuses the target, output stays empty and the verdict is
    // judged without it.
    if (readable && check.outputCheck && check.outputCheck(target)) {
        QElapsedTimer clock;
        clock.start();
        try {
            checked.output = read();
        } catch (const BridgeFailure&) {
            throw;
        } catch (const Failure& failure) {
            checked.readBackFailure = failure.description();
        }
        // Timed even when reading failed; 1500000000 ns gives 1.5 seconds.
        checked.readSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
    checked.verdict = JudgeContent(source, checked.output ? &*checked.output : nullptr,
                                   checked.readBackFailure, check.policy);
    return checked;
}

}  // namespace

CheckedOutput CheckOutput(UnoSession& session, ContentSummary& source, const QString& sourcePath,
                          const QString& target, const ContentCheck& check) {
    // Read-only, as a source is: a name that is not UTF-8 goes through a link.
    const auto inOffice = [&] {
        return session.readBack(OfficeSourceUrl(target), check.importFilter);
    };
    if (!check.ownReading) return checkWith(inOffice, source, sourcePath, target, check);
    return CheckOutputOwnReading(source, sourcePath, target, check);
}

CheckedOutput CheckOutputOwnReading(ContentSummary& source, const QString& sourcePath,
                                    const QString& target, const ContentCheck& check) {
    // Needs an own reader: checkWith would call an empty one otherwise.
    Q_ASSERT(check.ownReading);
    return checkWith([&] { return check.ownReading(target); }, source, sourcePath, target, check);
}

QString NextDrawingStem(const QString& folder) {
    // One counter for every folder in the process, so the first stem ends in /1 and stems never
    // repeat within a run.
    static std::atomic<int> drawn{0};
    return folder + QStringLiteral("/%1").arg(++drawn);
}

RenderedPages DrawingsOf(const QString& stem) {
    return RenderedPages{stem + QLatin1String(RenderedPages::kSourceEnding),
                         stem + QLatin1String(RenderedPages::kOutputEnding),
                         {}};
}

void RemoveDrawings(const RenderedPages& drawn) {
    // Only the fields that are set are removed, so a RenderPages that failed halfway removes just
    // what it wrote.
    if (!drawn.sourcePdf.isEmpty()) RemoveFile(drawn.sourcePdf);
    if (!drawn.outputPdf.isEmpty()) RemoveFile(drawn.outputPdf);
}

QStringList DrawingLeftovers(const QStringList& names) {
    // Takes 3.source.pdf and .~lock.3.source.pdf#, but not .~lock.3.source.pdf or 3.source.pdf#,
    // which have only one of a lock's two marks.
    static const QRegularExpression drawing(
        QStringLiteral("^(\\.~lock\\.)?[0-9]+\\.(source|output)\\.pdf(#)?$"));
    QStringList found;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = drawing.match(name);
        // A lock has both its marks, a drawing neither.
        if (match.hasMatch() && (match.capturedLength(1) > 0) == (match.capturedLength(3) > 0))
            found << name;
    }
    return found;
}

RenderedPages RenderPages(UnoSession& session, const QString& source, const QString& inputFilter,
                          const QString& target, const QString& importFilter, const QString& stem) {
    const RenderedPages planned = DrawingsOf(stem);
    RenderedPages rendered;
    try {
        // Each path is set only after its export returns, so a failed source export leaves both
        // empty and the output is not drawn.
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
