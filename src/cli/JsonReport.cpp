/*
 * Builds the --report JSON from a batch's options and records and writes it to disk. ReportHeader
 * gathers the facts of a run once; JsonReport later merges that header into the counts object and
 * adds one RecordObject per record under "files", so counts, header keys and records share one
 * top-level object. CheckReportWritable is meant to run before the batch and WriteJsonReport after
 * it; both raise Failure naming the path and the problem. Empty strings and unknown totals become
 * JSON null, so a reader tests one value for absence.
 */
#include "JsonReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "conversion/office/engine/OfficeProcess.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

// An empty string becomes null rather than "", while a string of spaces stays text.
QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The report's own words for the statuses, in FileStatus's order: the record
// lines show StatusName's, and rewording those must not change what scripts read.
constexpr const char* kStatusKeys[] = {"pending", "converted", "failed", "skipped",
                                       "not_converted"};
// Breaks the build when an enumerator is added after kNotConverted without a key here; it cannot
// catch a reordering.
static_assert(std::size(kStatusKeys) == static_cast<std::size_t>(FileStatus::kNotConverted) + 1);

// Indexes the table by the enumerator's value, so kStatusKeys must follow FileStatus's declaration
// order: kFailed is 2 and gives "failed".
QString statusKey(FileStatus status) {
    return QLatin1String(kStatusKeys[static_cast<std::size_t>(status)]);
}

// A negative total means the source's total is unknown and is written as null; the other fields go
// out as they are.
QJsonObject lossObject(const ContentLoss& loss) {
    return QJsonObject{
        {QStringLiteral("kind"), loss.kind},
        {QStringLiteral("count"), loss.count},
        {QStringLiteral("total"), loss.total < 0 ? QJsonValue(QJsonValue::Null) : loss.total},
        {QStringLiteral("where"), QJsonArray::fromStringList(loss.where)},
        {QStringLiteral("text"), loss.text},
    };
}

QJsonObject reshapedObject(const char* kind, int count, const QString& text) {
    return QJsonObject{{QStringLiteral("kind"), QLatin1String(kind)},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("text"), text}};
}

// In the order of ReshapedTexts, which gives the sentences.
QJsonArray reshapedArray(const ReshapeCounts& counts, const QStringList& texts) {
    QJsonArray entries;
    qsizetype i = 0;
    // Only a kind with a nonzero count takes the next sentence, so the sentences must come in this
    // order and only for written kinds; past the end, value() yields an empty string rather than
    // failing.
    const auto add = [&](const char* kind, int count) {
        if (count > 0) entries.append(reshapedObject(kind, count, texts.value(i++)));
    };
    // Each split table gets its own entry with count 1, ahead of every other kind: two split
    // tables and then three opened frames use sentences 0, 1 and 2.
    for (const ReshapeCounts::SplitTable& table : counts.splitTables) {
        QJsonObject entry = reshapedObject("table_split", 1, texts.value(i++));
        entry.insert(QStringLiteral("columns"), table.columns);
        entry.insert(QStringLiteral("pieces"), table.pieces);
        entries.append(entry);
    }
    add("frames_opened", counts.openedFrames);
    add("tables_freed", counts.freedTables);
    add("lists_restarted", counts.restartedLists);
    // keptLineHeights is a flag, so it gives either one entry of count 1 or none.
    add("line_spacing_fixed", counts.keptLineHeights ? 1 : 0);
    add("cell_breaks_dropped", counts.droppedBreaks);
    add("index_links_styled", counts.indexLinksStyled);
    add("header_rules_kept", counts.keptHeaderRules);
    add("page_top_space_dropped", counts.droppedTopSpaces);
    add("paragraph_gaps_kept", counts.keptParagraphGaps);
    add("placeholders_hidden", counts.hiddenPlaceholders);
    add("pictures_set_apart", counts.picturesSetApart);
    return entries;
}

// Milliseconds are all the precision a reader can use.
double rounded(double seconds) {
    // Rounds to the nearest thousandth: 1.23456 s becomes 1234.56, then 1235, then 1.235.
    return std::round(seconds * 1000.0) / 1000.0;
}

// kOverwrite leaves the switch and reaches the final return, so every value has a name.
const char* existingName(ExistingOutputs existing) {
    switch (existing) {
        case ExistingOutputs::kSkip:
            return "skip";
        case ExistingOutputs::kFail:
            return "fail";
        case ExistingOutputs::kNewer:
            return "newer";
        case ExistingOutputs::kOverwrite:
            break;
    }
    return "overwrite";
}

// duration<double> turns each limit into fractional seconds whatever its period; shifting the
// memory limit right by 20 divides it by 1,048,576 and drops the remainder, so 1610612736 becomes
// 1536. A whole shard is written as null.
QJsonObject optionsObject(const Options& options) {
    using std::chrono::duration;
    return QJsonObject{
        {QStringLiteral("to"), options.format->name},
        {QStringLiteral("out"), textOrNull(options.outFolder)},
        {QStringLiteral("ext"), QJsonArray::fromStringList(options.extensions)},
        {QStringLiteral("existing"), QLatin1String(existingName(options.existing))},
        {QStringLiteral("jobs"), options.jobs},
        {QStringLiteral("timeout"), duration<double>(options.timeout).count()},
        {QStringLiteral("quiet_limit"), duration<double>(options.quietLimit).count()},
        {QStringLiteral("memory_limit"), options.memoryLimit >> 20},
        {QStringLiteral("verify"), VerifyModeName(options)},
        {QStringLiteral("audit"), options.audit},
        {QStringLiteral("on_loss"), options.failOnLoss ? "fail" : "keep"},
        {QStringLiteral("reshape"), options.reshape ? "auto" : "none"},
        {QStringLiteral("shard"),
         options.shard.isWhole() ? QJsonValue(QJsonValue::Null) : QJsonValue(options.shard.text())},
        {QStringLiteral("journal"), textOrNull(options.journalFile)},
        {QStringLiteral("files_from"), textOrNull(options.filesFrom)},
    };
}

// The office as installed beside its program: "LibreOffice 7.4"; null when
// there is none to tell.
QJsonObject officeObject() {
    QString program;
    QString product;
    // A Failure leaves both fields as far as they got: a found program with no readable product
    // gives a name and a null version; no program gives two nulls.
    try {
        program = OfficeProcess::findProgram();
        const auto bootstrap =
            ReadFileBytes(ExtractFolder(program) + QStringLiteral("/bootstraprc"), 1 << 16);
        // Each line starting with "ProductKey=" overwrites product, so the last such line wins;
        // mid(11) drops those 11 characters, and trimmed() removes a trailing '\r'.
        for (const QByteArray& line : bootstrap ? bootstrap->split('\n') : QList<QByteArray>())
            if (line.startsWith("ProductKey=")) product = QString::fromUtf8(line.mid(11)).trimmed();
    } catch (const Failure&) {
    }
    return QJsonObject{{QStringLiteral("program"), textOrNull(program)},
                       {QStringLiteral("version"), textOrNull(product)}};
}

}  // namespace

// Converting the time to a fixed offset equal to its own makes the ISO text carry that offset
// explicitly; LARKSPAN_VERSION must expand to a string literal for QStringLiteral.
QJsonObject ReportHeader(const Options& options, const QDateTime& started) {
    return QJsonObject{
        {QStringLiteral("program"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("larkspan-convert")},
                     {QStringLiteral("version"), QStringLiteral(LARKSPAN_VERSION)}}},
        {QStringLiteral("office"), officeObject()},
        {QStringLiteral("options"), optionsObject(options)},
        {QStringLiteral("started"),
         started.toOffsetFromUtc(started.offsetFromUtc()).toString(Qt::ISODateWithMs)},
    };
}

QJsonObject RecordObject(const FileRecord& record) {
    // Failed, not_converted and pending records get a null output even when a path was planned,
    // since nothing of theirs is in place.
    const bool hasOutput =
        record.status == FileStatus::kConverted || record.status == FileStatus::kSkipped;
    // "lost" is always an array, empty rather than null when nothing was lost.
    QJsonArray lost;
    for (const ContentLoss& loss : record.losses) lost.append(lossObject(loss));
    QJsonObject object{
        {QStringLiteral("source"), record.source},
        {QStringLiteral("output"), textOrNull(hasOutput ? record.output : QString())},
        {QStringLiteral("status"), statusKey(record.status)},
        {QStringLiteral("seconds"), rounded(record.seconds)},
        {QStringLiteral("error"), textOrNull(record.error)},
        {QStringLiteral("code"), textOrNull(record.code)},
        {QStringLiteral("note"), textOrNull(record.note)},
        {QStringLiteral("lost"), lost},
        {QStringLiteral("reshaped"), reshapedArray(record.reshapeCounts, record.reshaped)},
        {QStringLiteral("content"),
         record.content.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(record.content)},
    };
    // Only a batch that compares pages says so: other records keep their shape.
    if (!record.pages.isEmpty()) object.insert(QStringLiteral("pages"), record.pages);
    return object;
}

// withLosses is computed by CountRecords but not written; pending records appear under
// not_converted.
QJsonObject CountsObject(const FileRecords& records, bool interrupted, double seconds) {
    const BatchCounts counts = CountRecords(records);
    return QJsonObject{
        {QStringLiteral("interrupted"), interrupted},
        {QStringLiteral("seconds"), rounded(seconds)},
        {QStringLiteral("total"), counts.total},
        {QStringLiteral("converted"), counts.converted},
        {QStringLiteral("failed"), counts.failed},
        {QStringLiteral("skipped"), counts.skipped},
        {QStringLiteral("not_converted"), counts.notConverted},
    };
}

QByteArray JsonReport(const QJsonObject& header, const FileRecords& records, bool interrupted,
                      double seconds) {
    QJsonArray files;
    for (const FileRecord& record : records) files.append(RecordObject(record));
    // QJsonObject keeps its keys sorted, so the written file lists keys alphabetically whatever
    // the insertion order; none of the header's keys clashes with a count's.
    QJsonObject report = CountsObject(records, interrupted, seconds);
    for (auto it = header.begin(); it != header.end(); ++it) report.insert(it.key(), it.value());
    report.insert(QStringLiteral("files"), files);
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

// A folder at the path is reported first, since the rename check would give a less direct reason;
// both cases throw kPathNotFound, so callers catch one kind of Failure.
void CheckReportWritable(const QString& path) {
    if (IsFolder(path))
        throw Failure(FailureNumber::kPathNotFound,
                      QStringLiteral("The report %1 cannot be written: it is a folder").arg(path));
    // The report is written as a new file beside its place, then renamed: try that.
    if (const QString problem = ReplaceableFileProblem(path); !problem.isEmpty())
        throw Failure(FailureNumber::kPathNotFound,
                      QStringLiteral("The report %1 cannot be written: %2").arg(path, problem));
}

// ReplaceFile returns an empty string on success and a description of the problem otherwise, which
// becomes the Failure's text.
void WriteJsonReport(const QString& path, const QByteArray& report) {
    if (const QString problem = ReplaceFile(path, report); !problem.isEmpty())
        throw Failure(FailureNumber::kPathNotFound,
                      QStringLiteral("The report %1 cannot be written: %2").arg(path, problem));
}

}  // namespace larkspan::cli
