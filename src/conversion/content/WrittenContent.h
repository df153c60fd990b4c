#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace larkspan {

// What a Writer source holds as written in its own XML, read apart from the
// office: what the office drops while loading is missing from the loaded
// document too, and only this can name it. Only text a loaded document gives as
// its words counts: paragraphs of the body, tables, notes, frames, text boxes
// and shapes. What stands in fields (the office shows their results), list
// labels, comments, indexes, tracked deletions and page styles is left out.
struct WrittenContent {
    // Past this much XML the source is not read: no document a person wrote is
    // near it, and the office's own summary still judges the output.
    static constexpr qint64 kXmlLimit = 64 * 1024 * 1024;

    qsizetype words = 0;
    // Each word as WordsOf makes it, how often it stands, in
    // the order first met.
    QStringList distinctWords;
    QHash<QString, int> wordCounts;
    // The cells of each table's widest row, covered cells aside, nested tables
    // too, in the order the tables end.
    std::vector<int> tableWidths;
};

// The content of a package's content.xml, or of a flat document; nullopt when
// the file is neither, too large, or not well-formed XML.
std::optional<WrittenContent> ReadWrittenContent(const QString& path);
// The same of the XML itself.
std::optional<WrittenContent> WrittenContentOf(const QByteArray& xml);

}  // namespace larkspan
