/*
 * Turns larkspan-serve's arguments into ServeOptions. ParseServeOptions registers the service's
 * own options and the conversion options it shares with larkspan-convert, and answers help or
 * version before anything else is read. It then hands the conversion options to cli::ParseOptions
 * with "-" as the one path, and reads the service's options through the parse helpers, each of
 * which throws UsageError on a value out of range. A listen address off the loopback is refused
 * without a token.
 */
#include "ServeOptions.h"

#include <QCommandLineParser>
#include <cmath>
#include <limits>

#include "conversion/office/OfficeLimits.h"
#include "platform/Paths.h"

namespace larkspan::serve {
namespace {

using cli::UsageError;

// The command's options the service takes as they are, checked by the command's parser.
const QStringList kConversionOptions{QStringLiteral("to"),          QStringLiteral("reshape"),
                                     QStringLiteral("verify"),      QStringLiteral("on-loss"),
                                     QStringLiteral("jobs"),        QStringLiteral("timeout"),
                                     QStringLiteral("quiet-limit"), QStringLiteral("memory-limit")};

// The %1, %2 and %3 are filled by ServeUsageText with the queue length, the body size in MiB and
// the drain limit in seconds.
const QString kUsage = QStringLiteral(
    "Usage: larkspan-serve [options]\n"
    "Converts OpenDocument Writer documents sent over HTTP into Word 97 .doc files\n"
    "(or the --to format) with headless LibreOffice offices of its own, as\n"
    "larkspan-convert does.\n"
    "\n"
    "  POST /convert      the document as the body, or as the one file of a\n"
    "                     multipart/form-data body: 200 with the output, and what it\n"
    "                     lost and what was reshaped as the command's JSON record in\n"
    "                     X-Larkspan-Report (base64); ?report=envelope (or Accept:\n"
    "                     application/json) answers one JSON object instead\n"
    "  GET /health        200 once an office has started, 503 before and once told\n"
    "                     to stop (readiness)\n"
    "  GET /health/live   200 while the service answers (liveness)\n"
    "  GET /metrics       figures in the Prometheus text format\n"
    "\n"
    "Options:\n"
    "      --listen ADDRESS   the address to listen on (default: 127.0.0.1); another\n"
    "                         than the loopback needs a token\n"
    "      --port PORT        the port (default: 8490; 0 for any free one)\n"
    "      --token-file FILE  a token each request must carry as\n"
    "                         \"Authorization: Bearer TOKEN\" (its first line);\n"
    "                         LARKSPAN_SERVE_TOKEN gives it too\n"
    "      --queue N          requests waiting for an office at most; past it 503\n"
    "                         with Retry-After (default: %1)\n"
    "      --max-size MIB     a body's largest size; past it 413 (default: %2)\n"
    "      --drain-limit SECONDS\n"
    "                         told to stop (SIGTERM, SIGINT, SIGHUP), how long what\n"
    "                         it took (under way and queued) may go on to be\n"
    "                         answered, while new requests and /health get 503;\n"
    "                         past it the rest are cut short (default: %3; 0 cuts\n"
    "                         them at once). A second signal ends it at once\n"
    "      --to FORMAT, --reshape MODE, --verify MODE, --on-loss MODE, -j, --jobs N,\n"
    "      --timeout SECONDS, --quiet-limit SECONDS, --memory-limit MIB\n"
    "                         as for larkspan-convert\n"
    "  -h, --help             show this help\n"
    "      --version          show the version\n");

quint16 parsePort(const QString& text) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // Port 0 is accepted, as it asks for any free port; anything above 65535 or not a whole number
    // is a usage error.
    if (!ok || port > std::numeric_limits<quint16>::max())
        throw UsageError(QStringLiteral("--port: \"%1\" is no port from 0 to 65535").arg(text));
    return static_cast<quint16>(port);
}

int parseQueue(const QString& text) {
    bool ok = false;
    const int length = text.toInt(&ok);
    // A queue of 0 is allowed; only negative or unparsable lengths are refused.
    if (!ok || length < 0)
        throw UsageError(QStringLiteral("--queue: \"%1\" is no whole number from 0").arg(text));
    return length;
}

qint64 parseMaxSize(const QString& text) {
    bool ok = false;
    const qint64 mebibytes = text.toLongLong(&ok);
    // The ceiling in whole MiB: the largest body in bytes shifted down by 20, so any remainder
    // below one MiB is dropped.
    constexpr qint64 kMost = ServiceLimits::kLargestBodyBytes >> 20;
    if (!ok || mebibytes < 1 || mebibytes > kMost)
        throw UsageError(QStringLiteral("--max-size: \"%1\" is no number of MiB from 1 to %2")
                             .arg(text)
                             .arg(kMost));
    // The result is in bytes: 8 MiB gives 8388608.
    return mebibytes << 20;
}

std::chrono::milliseconds parseDrainLimit(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    const double most = std::chrono::duration<double>(OfficeLimits::kLongestCallTimeLimit).count();
    // The isfinite check turns away NaN, which would pass both range comparisons; the ceiling is
    // the office's longest call limit.
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > most)
        throw UsageError(
            QStringLiteral("--drain-limit: \"%1\" is no number of seconds from 0 to %2")
                .arg(text)
                .arg(most));
    // Rounded to the nearest millisecond: 2.5 gives 2500 ms, and 0.0004 gives 0, which cuts the
    // drain at once.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

QByteArray readToken(const QString& file) {
    QString error;
    // The file is read with a 64 KiB bound given to ReadFileBytes; its error text goes into the
    // usage error.
    const auto bytes = ReadFileBytes(file, 64 * 1024, &error);
    if (!bytes)
        throw UsageError(QStringLiteral("--token-file: %1 cannot be read: %2").arg(file, error));
    // Only the first line counts, trimmed of spaces and a trailing carriage return; an empty file
    // gives an empty token.
    return bytes->split('\n').first().trimmed();
}

// The arguments of the command's options, for its parser.
QStringList conversionArguments(const QCommandLineParser& parser) {
    QStringList arguments;
    // Options go out in kConversionOptions' order, each value of a repeated option as its own
    // pair, so a repeated option reaches the command's parser as often as it was given.
    for (const QString& name : kConversionOptions)
        for (const QString& value : parser.values(name))
            arguments << QStringLiteral("--") + name << value;
    return arguments;
}

void readService(const QCommandLineParser& parser, ServeOptions& options,
                 const QByteArray& tokenFromEnvironment) {
    // setAddress fails on text that is no IP address; without --listen the address stays the
    // loopback default of ServeOptions.
    if (parser.isSet(QStringLiteral("listen")) &&
        !options.address.setAddress(parser.value(QStringLiteral("listen"))))
        throw UsageError(QStringLiteral("--listen: \"%1\" is no IP address")
                             .arg(parser.value(QStringLiteral("listen"))));
    // Without --port the struct's default of 8490 stands.
    if (parser.isSet(QStringLiteral("port")))
        options.port = parsePort(parser.value(QStringLiteral("port")));
    options.queueLength = parser.isSet(QStringLiteral("queue"))
                              ? parseQueue(parser.value(QStringLiteral("queue")))
                              : ServiceLimits::kQueueLength;
    options.bodyBytes = parser.isSet(QStringLiteral("max-size"))
                            ? parseMaxSize(parser.value(QStringLiteral("max-size")))
                            : ServiceLimits::kBodyBytes;
    options.drainLimit = parser.isSet(QStringLiteral("drain-limit"))
                             ? parseDrainLimit(parser.value(QStringLiteral("drain-limit")))
                             : ServiceLimits::kDrainLimit;
    // A token file wins over LARKSPAN_SERVE_TOKEN, whose value is trimmed too.
    options.token = parser.isSet(QStringLiteral("token-file"))
                        ? readToken(parser.value(QStringLiteral("token-file")))
                        : tokenFromEnvironment.trimmed();
    // Anyone who can reach another address could make the offices work.
    if (!options.address.isLoopback() && options.token.isEmpty())
        throw UsageError(QStringLiteral("--listen %1 is reachable from other machines: give a "
                                        "token with --token-file or LARKSPAN_SERVE_TOKEN")
                             .arg(options.address.toString()));
}

}  // namespace

ServeOptions ParseServeOptions(const QStringList& arguments,
                               const QByteArray& tokenFromEnvironment) {
    QCommandLineParser parser;
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    parser.addOption({QStringLiteral("version"), QString()});
    for (const char* name : {"listen", "port", "token-file", "queue", "max-size", "drain-limit"})
        parser.addOption({QLatin1String(name), QString(), QStringLiteral("VALUE")});
    for (const QString& name : kConversionOptions)
        parser.addOption({name == QLatin1String("jobs") ? QStringList{QStringLiteral("j"), name}
                                                        : QStringList{name},
                          QString(), QStringLiteral("VALUE")});
    // QCommandLineParser takes the first element as the program name, so one is put before the
    // arguments; unknown options and missing values fail here.
    if (!parser.parse(QStringList{QStringLiteral("larkspan-serve")} + arguments))
        throw UsageError(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("no path is taken: documents come over HTTP"));
    ServeOptions options;
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    // Help and version return before the conversion and service values are read, so they win even
    // beside a value that would be refused.
    if (options.help || options.version) return options;
    // "-" stands for the document each request brings.
    options.conversion = cli::ParseOptions(conversionArguments(parser) << QStringLiteral("-"));
    // Service options are read after the conversion ones, so a conversion usage error is reported
    // first.
    readService(parser, options, tokenFromEnvironment);
    return options;
}

QString ServeUsageText() {
    // The body size is shown in MiB by shifting the byte default down 20 bits.
    return kUsage.arg(ServiceLimits::kQueueLength)
        .arg(ServiceLimits::kBodyBytes >> 20)
        .arg(std::chrono::seconds(ServiceLimits::kDrainLimit).count());
}

}  // namespace larkspan::serve
