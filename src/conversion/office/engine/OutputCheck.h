#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "ConversionOffice.h"
#include "conversion/content/ContentSummary.h"
#include "conversion/content/ContentVerdict.h"

namespace larkspan {

class UnoSession;

// An output read back and judged against its source.
struct CheckedOutput {
    std::optional<ContentSummary> output;
    // Why it could not be read back; empty when it was, or cannot be at all.
    QString readBackFailure;
    ContentVerdict verdict;
    // How long the reading took, and where it was done.
    double readSeconds = 0;
    bool readInOffice = false;
};

// Reads the output at `target`, when it passes its format's check, with the
// check's own reading, or else back in the office that wrote it, and judges
// what it kept of `source` (the source's summary as it was loaded, from
// `sourcePath`): the one answer of both fronts. A failure to read it is named
// among the losses; one that may mean the office went (BridgeFailure) is
// thrown: that fails the conversion.
CheckedOutput CheckOutput(UnoSession& session, ContentSummary& source, const QString& sourcePath,
                          const QString& target, const ContentCheck& check);
// The same for a check with its own reading: no office is needed.
CheckedOutput CheckOutputOwnReading(ContentSummary& source, const QString& sourcePath,
                                    const QString& target, const ContentCheck& check);

// Draws the source (loaded as for its conversion, with `inputFilter`) and the
// output at `target` (with `importFilter`) as the PDF files DrawingsOf(stem),
// in the office that converted it. A failure of the office's is the answer's,
// and fails only the comparison; one that may mean the office went
// (BridgeFailure) is thrown.
RenderedPages RenderPages(UnoSession& session, const QString& source, const QString& inputFilter,
                          const QString& target, const QString& importFilter, const QString& stem);
// A new stem in `folder` for one file's drawings; offices of one pool draw
// side by side into one folder.
QString NextDrawingStem(const QString& folder);
// The source's and the output's drawing of a stem.
RenderedPages DrawingsOf(const QString& stem);
// Removes both drawings, those that were drawn: whoever ends with them.
void RemoveDrawings(const RenderedPages& drawn);
// Of the names in a pages folder, what drawing left there: the PDF files of
// NextDrawingStem's names and the office's locks of them.
QStringList DrawingLeftovers(const QStringList& names);

}  // namespace larkspan
