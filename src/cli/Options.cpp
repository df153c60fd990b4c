/*
 * Turns the command's arguments into an Options value and builds the help text that describes
 * them. ParseOptions gives the arguments to a QCommandLineParser set up from Definitions, then
 * fills Options in four read steps, each value checked by a parse helper that throws UsageError on
 * the first bad value. Checks that involve several options come after all of them are read.
 * UsageText fills the help's numbered placeholders from the same OfficeLimits constants and
 * defaults that the parsers use, so the help and the checks agree. VerifyModeName turns readBack
 * and readBackInOffice back into the --verify word.
 */
#include "Options.h"

#include <QCommandLineParser>
#include <QThread>
#include <cmath>

#include "conversion/OutputFormat.h"
#include "conversion/office/OfficeLimits.h"

namespace larkspan::cli {
namespace {

// Used when --ext is not given, and also shown in the help as its %1.
const QStringList kDefaultExtensions{QStringLiteral("odt"), QStringLiteral("ott"),
                                     QStringLiteral("sxw"), QStringLiteral("stw")};

// Splits on commas and drops empty parts, trims each part, lowercases it and strips a leading "*."
// or "."; for example " *.ODT,.odt,sxw" gives odt and sxw. A repeat is dropped, so the first order
// is kept. "*" passes through unchanged.
QStringList parseExtensions(const QString& list) {
    QStringList extensions;
    for (QString extension : list.split(u',', Qt::SkipEmptyParts)) {
        extension = extension.trimmed().toLower();
        // "*.odt", ".odt" and "odt" all mean the same.
        if (extension.startsWith(QLatin1String("*.")) && extension.size() > 2)
            extension.remove(0, 2);
        if (extension.startsWith(u'.')) extension.remove(0, 1);
        // A part that is empty after stripping, such as ".", or one holding a slash, fails the
        // whole option; the message quotes the full list, not just the bad part.
        if (extension.isEmpty() || extension.contains(u'/'))
            throw UsageError(QStringLiteral("--ext: \"%1\" is no file extension").arg(list));
        if (!extensions.contains(extension)) extensions << extension;
    }
    // For example "," or ", ,": every part is empty, so nothing was collected.
    if (extensions.isEmpty())
        throw UsageError(QStringLiteral("--ext needs at least one extension"));
    return extensions;
}

// toInt sets ok to false for non-numbers and for values beyond int, so "abc" and "99999999999"
// fail just like "0" or "-2". The option name only shapes the message, so --jobs and --page-limit
// share this check.
int parseCount(const QString& option, const QString& text) {
    bool ok = false;
    const int count = text.toInt(&ok);
    if (!ok || count < 1)
        throw UsageError(
            QStringLiteral("--%1: \"%2\" is no whole number above 0").arg(option, text));
    return count;
}

int parseJobs(const QString& text) {
    return parseCount(QStringLiteral("jobs"), text);
}

// OfficeLimits::kLongestCallTimeLimit in whole seconds, truncated by duration_cast. It is both the
// upper bound parseSeconds accepts and the %4 of the help.
qint64 longestTimeout() {
    return std::chrono::duration_cast<std::chrono::seconds>(OfficeLimits::kLongestCallTimeLimit)
        .count();
}

// The same limit in whole hours, also truncated, shown beside the seconds in messages and as the
// help's %9.
qint64 longestTimeoutHours() {
    return std::chrono::duration_cast<std::chrono::hours>(OfficeLimits::kLongestCallTimeLimit)
        .count();
}

std::chrono::milliseconds parseSeconds(const QString& option, const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > static_cast<double>(longestTimeout()))
        throw UsageError(
            QStringLiteral("--%1: \"%2\" is no number of seconds above 0 and up to %3 (%4 hours)")
                .arg(option, text)
                .arg(longestTimeout())
                .arg(longestTimeoutHours()));
    // Rounds to the nearest millisecond, for example "2.5" becomes 2500 ms and "0.0016" becomes 2
    // ms.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// Takes MiB and returns bytes. The bounds are the byte limits shifted right by 20, which truncates
// to whole MiB, and "512" returns 512 << 20 = 536870912.
qint64 parseMemoryLimit(const QString& text) {
    bool ok = false;
    const qint64 mebibytes = text.toLongLong(&ok);
    constexpr qint64 kMinimum = OfficeLimits::kSmallestMemoryLimitBytes >> 20;
    constexpr qint64 kMaximum = OfficeLimits::kLargestMemoryLimitBytes >> 20;
    if (!ok || mebibytes < kMinimum || mebibytes > kMaximum)
        throw UsageError(QStringLiteral("--memory-limit: \"%1\" is no number of MiB from %2 to %3")
                             .arg(text)
                             .arg(kMinimum)
                             .arg(kMaximum));
    return mebibytes << 20;
}

// The match is exact and case-sensitive, so "Skip" is refused.
ExistingOutputs parseExisting(const QString& text) {
    if (text == QLatin1String("overwrite")) return ExistingOutputs::kOverwrite;
    if (text == QLatin1String("skip")) return ExistingOutputs::kSkip;
    if (text == QLatin1String("fail")) return ExistingOutputs::kFail;
    if (text == QLatin1String("newer")) return ExistingOutputs::kNewer;
    throw UsageError(
        QStringLiteral("--existing: \"%1\" is none of overwrite, skip, fail, newer").arg(text));
}

// Sets both flags before it validates: readBack is false only for "none", and readBackInOffice is
// true only for "office". The throw fires for any other word, because every word but "none" leaves
// readBack true. Leaving the function by throwing abandons the whole Options value, so the flags
// already written do not matter.
void parseVerify(const QString& text, Options& options) {
    options.readBack = text != QLatin1String("none");
    options.readBackInOffice = text == QLatin1String("office");
    if (text != QLatin1String("content") && text != QLatin1String("office") && options.readBack)
        throw UsageError(
            QStringLiteral("--verify: \"%1\" is none of content, office, none").arg(text));
}

// Case-sensitive, like the other mode words: "auto" lets loaded copies be reshaped, "none" stores
// them as loaded.
bool parseReshape(const QString& text) {
    if (text == QLatin1String("auto")) return true;
    if (text == QLatin1String("none")) return false;
    throw UsageError(QStringLiteral("--reshape: \"%1\" is none of auto, none").arg(text));
}

// "fail" sets failOnLoss. Any other word but "keep" is refused.
bool parseOnLoss(const QString& text) {
    if (text == QLatin1String("fail")) return true;
    if (text == QLatin1String("keep")) return false;
    throw UsageError(QStringLiteral("--on-loss: \"%1\" is none of keep, fail").arg(text));
}

// Unlike the other mode words, the format name is lowercased before lookup, so "DOC" finds the doc
// format. The message lists every name OutputFormatNames gives.
const OutputFormat* parseFormat(const QString& text) {
    if (const OutputFormat* format = FindOutputFormat(text.toLower())) return format;
    throw UsageError(QStringLiteral("--to: \"%1\" is none of %2")
                         .arg(text, OutputFormatNames().join(QStringLiteral(", "))));
}

// Only exactly two slash-separated parts are read. Otherwise both ok flags stay false and the text
// is refused, so "1/2/3" and "3" fail. "2/4" gives index 2 of count 4, while "4/4" and "-1/4" fail
// the range check.
Shard parseShard(const QString& text) {
    const QStringList parts = text.split(u'/');
    bool indexOk = false, countOk = false;
    Shard shard;
    if (parts.size() == 2) {
        shard.index = parts[0].toInt(&indexOk);
        shard.count = parts[1].toInt(&countOk);
    }
    if (!indexOk || !countOk || shard.count < 1 || shard.index < 0 || shard.index >= shard.count)
        throw UsageError(QStringLiteral("--shard: \"%1\" is no K/N with 0 <= K < N").arg(text));
    return shard;
}

// The help; its numbers are filled in from the limits and defaults they name.
const QString kUsage = QStringLiteral(
    "Usage: larkspan-convert [options] PATH...\n"
    "Converts OpenDocument Writer files into Word 97 .doc files (or the --to format)\n"
    "with headless LibreOffice offices of its own. A PATH that is a file is\n"
    "converted; a folder is searched, with the folders below it, for files of the\n"
    "--ext extensions.\n"
    "\n"
    "       larkspan-convert [options] - > OUTPUT\n"
    "Converts one document read from standard input and writes its output to\n"
    "standard output; its record line, losses and summary go to standard error.\n"
    "\n"
    "       larkspan-convert --audit [options] PATH...\n"
    "Converts nothing: each source is compared with the Word 97 file that exists\n"
    "under its output name (beside it, or in --out), made by anything, and what\n"
    "that file lost is named as after a conversion.\n"
    "\n"
    "Options:\n"
    "      --to FORMAT        doc (Word 97, the default), docx (Word 2007-365), rtf,\n"
    "                         odt (OpenDocument text) or pdf\n"
    "  -o, --out DIR          write every output into DIR (default: beside each\n"
    "                         source)\n"
    "      --ext LIST         extensions searched for in folders, comma-separated\n"
    "                         (default: %1; * for every file)\n"
    "      --files-from FILE  also read paths from FILE, one a line; - reads\n"
    "                         standard input\n"
    "      --existing MODE    for an output that exists before the batch starts:\n"
    "                         overwrite (default), skip, fail, or newer (skip it\n"
    "                         when it is newer than its source, convert otherwise)\n"
    "  -j, --jobs N           offices working side by side (default: number of\n"
    "                         cores)\n"
    "      --timeout SECONDS  time limit per file,\n"
    "                         above 0 and up to %4 (%9 hours); past it the office\n"
    "                         is ended and started again (default: %2)\n"
    "      --quiet-limit SECONDS\n"
    "                         how long an office may make no progress on a file,\n"
    "                         above 0 and up to %4; past it the office is ended\n"
    "                         and the file fails (after one more try on a fresh\n"
    "                         office if its office had worked on other files), while\n"
    "                         one that works may run on to --timeout (default: %7)\n"
    "      --memory-limit MIB memory an office may use, from %5 to %6 MiB;\n"
    "                         past it the office is ended, its file fails and a\n"
    "                         fresh office goes on (default: %3)\n"
    "      --report FILE      write a JSON report: the program's and the office's\n"
    "                         versions, the options, the start time, the counts, and\n"
    "                         one record per source with its status, an error code,\n"
    "                         and what it lost and what was reshaped as data (see\n"
    "                         the manual page)\n"
    "      --journal FILE     append one JSON line per file as it ends, a line for\n"
    "                         each file a stopped batch left (status not_converted),\n"
    "                         and a line with the counts at the end; kept by a\n"
    "                         killed run\n"
    "      --verify MODE      content (default): read every output back and compare\n"
    "                         it with its source; a .doc is read by Larkspan's own\n"
    "                         Word 97 reader, other formats in the office; what it\n"
    "                         lost is named in a warning and in the report. office:\n"
    "                         read every output back in the office, a .doc too.\n"
    "                         none: do not read back. A pdf cannot be read back:\n"
    "                         only what its source links to is named. An output\n"
    "                         that holds none of its source's text always fails\n"
    "      --on-loss MODE     for an output that lost content: keep (default) puts\n"
    "                         it in place and counts it; fail puts nothing in place\n"
    "                         and fails the file\n"
    "      --reshape MODE     auto (default): before a .doc, .docx or .rtf is\n"
    "                         stored, what the format cannot hold is reshaped in the\n"
    "                         loaded copy (never in the source): a table in a\n"
    "                         section inside a frame leaves the section; in a .doc\n"
    "                         or .rtf a frame that holds frames becomes ordinary\n"
    "                         paragraphs and a list that starts again gets a list\n"
    "                         style of its own; in a .doc or .docx a table wider\n"
    "                         than %8 columns is split into tables one after the\n"
    "                         other. Each is named in the report and marks the\n"
    "                         file's line. none: store the document as loaded\n"
    "      --compare-pages DIR\n"
    "                         once an output is in place, the office draws it and\n"
    "                         its source (as loaded) as PDF files, and their pages\n"
    "                         are compared: page counts, a similarity a page, and\n"
    "                         the share of each source page's words found on the\n"
    "                         same page and anywhere; the figures go into the\n"
    "                         report and DIR/pages.json, and DIR/index.html shows\n"
    "                         the documents most changed first, with their most\n"
    "                         changed pages side by side\n"
    "      --page-limit PAGES with --compare-pages, compare a longer document on\n"
    "                         its first PAGES pages and say so (default: %10)\n"
    "      --audit            convert nothing: compare the Word files that exist\n"
    "                         with their sources (see above); the source is loaded\n"
    "                         in the office, the Word file read as --verify says; a\n"
    "                         missing Word file fails its source. Only with --to doc\n"
    "      --shard K/N        convert only share K (0 to N-1) of N, chosen by a\n"
    "                         stable hash of each path as named: N runs with the\n"
    "                         same arguments convert the batch once between them\n"
    "  -h, --help             show this help\n"
    "      --version          show the version\n"
    "\n"
    "Two sources with the same output name never overwrite each other: the later one\n"
    "is written as \"name (2).doc\" (the same in every shard). A source is never\n"
    "overwritten: an output that would land on another source of the batch gets the\n"
    "next free name that way, and one that would be its own source fails.\n"
    "\n"
    "Record lines of the files go to standard output; a converted file's line ends\n"
    "in \"[lost]\" when its output lacks something of the source, \"[reshaped]\" when\n"
    "its copy was reshaped. Failures, warnings and the summary of a batch with\n"
    "failures go to standard error.\n"
    "\n"
    "Exit status: 0 all files converted (or skipped), 1 some failed, 2 bad usage,\n"
    "128 + signal number when stopped by SIGINT, SIGTERM or SIGHUP.\n");

// Every option the command takes, by the name it is written with.
struct Definitions {
    // A QCommandLineOption built with a value name takes a value, and one without takes none. So
    // help, version and audit are flags, and every other option needs a value.
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringLiteral("version")};
    QCommandLineOption out{QStringList{QStringLiteral("o"), QStringLiteral("out")}, QString(),
                           QStringLiteral("DIR")};
    QCommandLineOption ext{QStringLiteral("ext"), QString(), QStringLiteral("LIST")};
    QCommandLineOption filesFrom{QStringLiteral("files-from"), QString(), QStringLiteral("FILE")};
    QCommandLineOption existing{QStringLiteral("existing"), QString(), QStringLiteral("MODE")};
    QCommandLineOption jobs{QStringList{QStringLiteral("j"), QStringLiteral("jobs")}, QString(),
                            QStringLiteral("N")};
    QCommandLineOption timeout{QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS")};
    QCommandLineOption quietLimit{QStringLiteral("quiet-limit"), QString(),
                                  QStringLiteral("SECONDS")};
    QCommandLineOption memoryLimit{QStringLiteral("memory-limit"), QString(),
                                   QStringLiteral("MIB")};
    QCommandLineOption report{QStringLiteral("report"), QString(), QStringLiteral("FILE")};
    QCommandLineOption to{QStringLiteral("to"), QString(), QStringLiteral("FORMAT")};
    QCommandLineOption shard{QStringLiteral("shard"), QString(), QStringLiteral("K/N")};
    QCommandLineOption journal{QStringLiteral("journal"), QString(), QStringLiteral("FILE")};
    QCommandLineOption verify{QStringLiteral("verify"), QString(), QStringLiteral("MODE")};
    QCommandLineOption onLoss{QStringLiteral("on-loss"), QString(), QStringLiteral("MODE")};
    QCommandLineOption reshape{QStringLiteral("reshape"), QString(), QStringLiteral("MODE")};
    QCommandLineOption comparePages{QStringLiteral("compare-pages"), QString(),
                                    QStringLiteral("DIR")};
    QCommandLineOption pageLimit{QStringLiteral("page-limit"), QString(), QStringLiteral("PAGES")};
    QCommandLineOption audit{QStringLiteral("audit")};

    // The parser knows only the options handed over here. A field left out of this list would make
    // its option an unknown one and fail parsing.
    QList<QCommandLineOption> all() const {
        return {help,    version,    out,         ext,          filesFrom, existing, jobs,
                timeout, quietLimit, memoryLimit, report,       to,        shard,    journal,
                verify,  onLoss,     reshape,     comparePages, pageLimit, audit};
    }
};

// What to read and where to write: an option given without its value is refused.
void readPlaces(const QCommandLineParser& parser, const Definitions& d, Options& options) {
    // help and version are only recorded here. The check that some path was given, in
    // ParseOptions, lets them through without paths.
    options.help = parser.isSet(d.help);
    options.version = parser.isSet(d.version);
    // Everything that is not an option, including "-" for standard input and anything after "--".
    options.paths = parser.positionalArguments();
    options.filesFrom = parser.value(d.filesFrom);
    options.outFolder = parser.value(d.out);
    // A value left off at the end of the command already fails in the parser. This catches an
    // explicitly empty value, as in "--out=" or "--out ''", which the parser accepts.
    if (parser.isSet(d.out) && options.outFolder.isEmpty())
        throw UsageError(QStringLiteral("--out needs a folder"));
    if (parser.isSet(d.filesFrom) && options.filesFrom.isEmpty())
        throw UsageError(QStringLiteral("--files-from needs a file, or - for standard input"));
    if (parser.isSet(d.report) && parser.value(d.report).isEmpty())
        throw UsageError(QStringLiteral("--report needs a file"));
    if (parser.isSet(d.journal) && parser.value(d.journal).isEmpty())
        throw UsageError(QStringLiteral("--journal needs a file"));
    if (parser.isSet(d.comparePages) && parser.value(d.comparePages).isEmpty())
        throw UsageError(QStringLiteral("--compare-pages needs a folder"));
    // Read only after the checks above, so a value stored here is either non-empty or the option
    // was absent.
    options.comparePages = parser.value(d.comparePages);
    options.reportFile = parser.value(d.report);
    options.journalFile = parser.value(d.journal);
}

// format and shard keep their Options defaults unless given. ext and existing are always assigned,
// falling back to kDefaultExtensions and overwrite.
void readBatchChoices(const QCommandLineParser& parser, const Definitions& d, Options& options) {
    if (parser.isSet(d.to)) options.format = parseFormat(parser.value(d.to));
    if (parser.isSet(d.shard)) options.shard = parseShard(parser.value(d.shard));
    options.extensions =
        parser.isSet(d.ext) ? parseExtensions(parser.value(d.ext)) : kDefaultExtensions;
    options.existing = parser.isSet(d.existing) ? parseExisting(parser.value(d.existing))
                                                : ExistingOutputs::kOverwrite;
}

void readOfficeLimits(const QCommandLineParser& parser, const Definitions& d, Options& options) {
    // QThread::idealThreadCount answers per machine. max with 1 keeps the default at least one
    // office.
    options.jobs = parser.isSet(d.jobs) ? parseJobs(parser.value(d.jobs))
                                        : std::max(1, QThread::idealThreadCount());
    // Both time options share parseSeconds, so both are bounded by longestTimeout. Their defaults
    // are the OfficeLimits constants the help shows as %2 and %7.
    options.timeout = parser.isSet(d.timeout)
                          ? parseSeconds(QStringLiteral("timeout"), parser.value(d.timeout))
                          : OfficeLimits::kCallTimeLimit;
    options.quietLimit = parser.isSet(d.quietLimit) ? parseSeconds(QStringLiteral("quiet-limit"),
                                                                   parser.value(d.quietLimit))
                                                    : OfficeLimits::kQuietLimit;
    options.memoryLimit = parser.isSet(d.memoryLimit)
                              ? parseMemoryLimit(parser.value(d.memoryLimit))
                              : OfficeLimits::kMemoryLimitBytes;
}

// Only the options given are written; readBack, failOnLoss, reshape and pageLimit otherwise keep
// the defaults of Options.
void readContentChoices(const QCommandLineParser& parser, const Definitions& d, Options& options) {
    if (parser.isSet(d.verify)) parseVerify(parser.value(d.verify), options);
    if (parser.isSet(d.onLoss)) options.failOnLoss = parseOnLoss(parser.value(d.onLoss));
    if (parser.isSet(d.reshape)) options.reshape = parseReshape(parser.value(d.reshape));
    // A flag, so it is set from presence alone.
    options.audit = parser.isSet(d.audit);
    if (parser.isSet(d.pageLimit))
        options.pageLimit = parseCount(QStringLiteral("page-limit"), parser.value(d.pageLimit));
}

// An audit reads Word 97 files that exist: it writes none, and draws nothing.
void checkAudit(const Options& options) {
    // The format is compared by address with the object Word97Format returns, so it must be that
    // same object, and parseFormat's result from FindOutputFormat is what is compared.
    if (options.format != &Word97Format())
        throw UsageError(QStringLiteral("--audit compares Word 97 files: only with --to doc"));
    // The audit's whole work is reading the existing file back, so turning reading back off leaves
    // it nothing to do.
    if (!options.readBack)
        throw UsageError(QStringLiteral("--audit: --verify none leaves nothing to do"));
    if (!options.comparePages.isEmpty())
        throw UsageError(QStringLiteral("--audit: --compare-pages draws converted files only"));
    // A "-" path is standard input, which has no output file beside it to compare with.
    if (options.paths.contains(QStringLiteral("-")))
        throw UsageError(QStringLiteral("--audit: - (standard input) has no Word file to compare"));
}

// The option as it was written, dashes and all: Qt's parser names it bare.
QString writtenOption(const QString& name, const QStringList& arguments) {
    // Stops at "--", because what follows it is positional. section cuts "--frob=1" to "--frob",
    // and the loop then strips every leading dash to compare bare names. With the parser's default
    // compacted short options, "-xq" reports the unknown name "q", which matches no whole
    // argument, so the fallback below gives "-q".
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;
        const QString written = argument.section(u'=', 0, 0);
        QString bare = written;
        while (bare.startsWith(u'-')) bare.remove(0, 1);
        if (written.startsWith(u'-') && bare == name) return written;
    }
    // A name of one letter is shown with one dash, a longer one with two.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// An unknown option is reported by the first one, as the user wrote it. Any other failure, such as
// a missing value, keeps the parser's own text.
QString parseErrorText(const QCommandLineParser& parser, const QStringList& arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) return parser.errorText();
    return QStringLiteral("unrecognized option '%1'")
        .arg(writtenOption(unknown.first(), arguments));
}

}  // namespace

// Throws UsageError for the first fault found. It returns only a fully checked Options value.
Options ParseOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    const Definitions definitions;
    parser.addOptions(definitions.all());
    // QCommandLineParser::parse treats its first element as the program name, so one is put in
    // front of the real arguments. Otherwise the first argument would be skipped.
    if (!parser.parse(QStringList{QStringLiteral("larkspan-convert")} + arguments))
        throw UsageError(parseErrorText(parser, arguments));

    // Values are checked as they are read, in this order: the first fault is the
    // one the user is told about.
    Options options;
    readPlaces(parser, definitions, options);
    readBatchChoices(parser, definitions, options);
    readOfficeLimits(parser, definitions, options);
    readContentChoices(parser, definitions, options);
    // The office's drawing of a PDF file is that file: nothing to compare.
    if (!options.comparePages.isEmpty() && options.format->check == IsPdfDocument)
        throw UsageError(QStringLiteral("--compare-pages: --to pdf writes the drawing itself"));
    // Run after all four read steps, so it sees the final format, readBack, comparePages and paths
    // whichever order the options were written in.
    if (options.audit) checkAudit(options);
    // --files-from alone is enough here, even if the file it names later holds no paths.
    if (!options.help && !options.version && options.paths.isEmpty() && options.filesFrom.isEmpty())
        throw UsageError(QStringLiteral("no file or folder to convert"));
    return options;
}

// The inverse of parseVerify: readBack off gives "none", and readBack on gives "office" or
// "content" by readBackInOffice.
QString VerifyModeName(const Options& options) {
    if (!options.readBack) return QStringLiteral("none");
    return options.readBackInOffice ? QStringLiteral("office") : QStringLiteral("content");
}

// The multi-argument arg replaces %1 through %10 in the order of the arguments, so the tenth
// argument, the page limit, fills %10, and %9 holds the hours. The time limits are shown as
// seconds in double, so a limit that is not whole appears with its fraction, such as "2.5".
QString UsageText() {
    return kUsage.arg(
        kDefaultExtensions.join(u','),
        QString::number(std::chrono::duration<double>(OfficeLimits::kCallTimeLimit).count()),
        QString::number(OfficeLimits::kMemoryLimitBytes >> 20), QString::number(longestTimeout()),
        QString::number(OfficeLimits::kSmallestMemoryLimitBytes >> 20),
        QString::number(OfficeLimits::kLargestMemoryLimitBytes >> 20),
        QString::number(std::chrono::duration<double>(OfficeLimits::kQuietLimit).count()),
        QString::number(kWordTableColumns), QString::number(longestTimeoutHours()),
        QString::number(PageBounds::kDefaultMostPages));
}

}  // namespace larkspan::cli
