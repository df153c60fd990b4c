/*
 * Builds the text shown when a run ends. An office that could not be started replaces everything
 * else with the stopped-run text. Otherwise "Done." comes first, then a paragraph each, split by
 * blank CRLF lines, for failed files, reshaped files and files that lost content.
 */
#include "FinalMessage.h"

#include <QStringList>
#include <algorithm>

#include "conversion/office/OfficeTexts.h"

namespace larkspan {

namespace {

// Lossy files named in the final message; the count says the rest.
constexpr std::size_t kLossyFilesNamed = 3;

QString lossesSentence(const std::vector<LossyFile>& lossy, int total) {
    QStringList named;
    // Names at most three files. With 5 lossy of 12, this gives "5 of 12 files lost content in the
    // Word format: a (x), b (y), c (z) and 2 more."
    for (std::size_t i = 0; i < std::min(lossy.size(), kLossyFilesNamed); ++i)
        named << QStringLiteral("%1 (%2)").arg(lossy[i].name, lossy[i].brief);
    QString list = named.join(QStringLiteral(", "));
    if (lossy.size() > kLossyFilesNamed)
        list += QStringLiteral(" and %1 more").arg(lossy.size() - kLossyFilesNamed);
    return QStringLiteral("%1 of %2 files lost content in the Word format: %3.")
        .arg(lossy.size())
        .arg(total)
        .arg(list);
}

}  // namespace

QString FinalMessage(int failed, int total, const QString& officeFailure,
                     const std::vector<LossyFile>& lossy, int reshaped) {
    // A stopped run mentions neither failures nor losses nor reshaping.
    if (!officeFailure.isEmpty()) return RunStoppedText(officeFailure, failed, total);
    QString message = QStringLiteral("Done.");
    if (failed > 0)
        message += QStringLiteral(
                       "\r\n\r\n%1 of %2 files could not be converted; the messages "
                       "before this one say why.")
                       .arg(failed)
                       .arg(total);
    if (reshaped > 0)
        message += QStringLiteral(
                       "\r\n\r\nReshaped so that the Word format holds their "
                       "content: %1 of %2 files.")
                       .arg(reshaped)
                       .arg(total);
    if (!lossy.empty()) message += QStringLiteral("\r\n\r\n") + lossesSentence(lossy, total);
    return message;
}

}  // namespace larkspan
