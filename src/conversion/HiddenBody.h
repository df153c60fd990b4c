#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace larkspan {

// The office stops responding on a text document none of whose paragraphs or
// tables lies outside sections that may be hidden (display "none", or shown on
// a condition): storing it, or even reading its text, never returns, whatever
// is done to the loaded copy. The same document with one empty paragraph after
// those sections loads and stores with its hidden text as it stands, so the
// office is given that copy instead; the source file is never written.

// A package's content.xml whose body is such a body (at least one section that
// may be hidden, and no paragraph, heading or table outside one; the text of a
// drawing or a frame on the page, and the record of tracked changes, are no
// part of the body's text), with an empty paragraph after the body's last
// section, written again in UTF-8 whatever encoding it declared; nullopt for
// any other, one the XML reader cannot decode, or one whose copy would pass
// `limit` bytes.
std::optional<QByteArray> WithParagraphAfterHiddenSections(const QByteArray& contentXml,
                                                           qint64 limit);

// What the office is to be given for a source.
struct DocumentForOffice {
    enum class Kind {
        kSource,   // the file itself: nothing to mend, or nothing that can be told
        kMended,   // `bytes`: the whole document with that paragraph
        kRefused,  // `reason`: the office would hang or guess, and it cannot be mended
    };
    Kind kind = Kind::kSource;
    QByteArray bytes;
    QString reason;
};
// For a package, or a flat XML document (which is its own content). The check
// reads as it goes and stops as soon as the body shows a paragraph. A content
// of more than `limit` bytes is not read (it goes to the office as it is); a
// mended copy is made only up to `limit` bytes (content and package each), and
// a body that needs a larger one is refused. A package with two entries of one
// name is refused: which one the office reads is a guess. `shownName` names the
// document in a reason.
DocumentForOffice DocumentForTheOffice(const QString& path, const QString& shownName, qint64 limit);

}  // namespace larkspan
