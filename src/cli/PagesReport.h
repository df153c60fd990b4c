#pragma once

#include <QByteArray>
#include <QString>

#include "FileRecord.h"

namespace larkspan::cli {

// pages.json of a batch that compared pages: one entry per file whose pages
// were compared or could not be, most changed first (lowest similarity, then
// the fewest words kept on their page); those that could not be come last.
QByteArray PagesReport(const FileRecords& records);

// index.html of the same batch, for people: one page that needs nothing from
// anywhere else, the documents in pages.json's order with their figures and
// the thumbnails of the pages that differ most side by side.
QByteArray PagesIndex(const FileRecords& records);

// "12 of 400 documents look different (3 could not be compared): see
// DIR/index.html"; a document looks
// different when one of its pages does, or its page count changed.
QString PagesSummary(const FileRecords& records, const QString& folder);

}  // namespace larkspan::cli
