#include "PagesReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <vector>

#include "platform/Paths.h"

namespace larkspan::cli {

namespace {

bool IsCompared(const QJsonObject& pages) {
    return pages.contains(QStringLiteral("similarity"));
}

bool LooksDifferent(const QJsonObject& pages) {
    return IsCompared(pages) &&
           (!pages[QStringLiteral("changed_pages")].toArray().isEmpty() ||
            pages[QStringLiteral("source")] != pages[QStringLiteral("output")]);
}

// Most changed first; a comparison that failed says nothing of its pages.
bool MoreChanged(const FileRecord* a, const FileRecord* b) {
    if (IsCompared(a->pages) != IsCompared(b->pages)) return IsCompared(a->pages);
    const auto figures = [](const FileRecord* record) {
        return std::make_pair(record->pages[QStringLiteral("similarity")].toDouble(),
                              record->pages[QStringLiteral("words_on_page")].toDouble());
    };
    return figures(a) < figures(b);
}

}  // namespace

QByteArray PagesReport(const FileRecords& records) {
    std::vector<const FileRecord*> compared;
    for (const FileRecord& record : records)
        if (!record.pages.isEmpty()) compared.push_back(&record);
    std::stable_sort(compared.begin(), compared.end(), MoreChanged);
    QJsonArray documents;
    for (const FileRecord* record : compared) {
        QJsonObject entry = record->pages;
        entry.insert(QStringLiteral("document"), record->source);
        entry.insert(QStringLiteral("word_file"), record->output);
        documents.append(entry);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}})
        .toJson(QJsonDocument::Indented);
}

QString PagesSummary(const FileRecords& records, const QString& folder) {
    int compared = 0, different = 0;
    for (const FileRecord& record : records) {
        if (!IsCompared(record.pages)) continue;
        ++compared;
        if (LooksDifferent(record.pages)) ++different;
    }
    return QStringLiteral("%1 of %2 documents look different: see %3")
        .arg(different)
        .arg(compared)
        .arg(folder + QStringLiteral("/pages.json"));
}

}  // namespace larkspan::cli
