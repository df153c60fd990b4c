// larkspan-serve: Larkspan's conversion as a long-running HTTP service.
#include <QCoreApplication>
#include <cstdio>

#include "ConversionService.h"
#include "cli/OfficePool.h"
#include "cli/StopSignals.h"
#include "conversion/WorkFolder.h"
#include "platform/Paths.h"

namespace {

using namespace larkspan;

// Flushes at once so a line reaches a pipe or log before the service blocks in the pool.
void say(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

int runService(const serve::ServeOptions& options) {
    // What the requests bring and get is kept here only while they are answered.
    const WorkFolder work(QStringLiteral("serve"));
    if (!work.problem().isEmpty()) {
        say(stderr, QStringLiteral("larkspan-serve: %1\n").arg(work.problem()));
        return 1;
    }
    serve::ConversionService service(options, work.path());
    QString error;
    // start returns 0 on failure. The failure message shows the port asked for; the line printed
    // on success shows the port actually bound, which tells the real port when 0 was asked.
    const quint16 port = service.start(&error);
    if (port == 0) {
        say(stderr, QStringLiteral("larkspan-serve: %1 port %2: %3\n")
                        .arg(options.address.toString())
                        .arg(options.port)
                        .arg(error));
        return 1;
    }
    say(stdout, QStringLiteral("larkspan-serve: listening on %1 port %2\n")
                    .arg(options.address.toString())
                    .arg(port));
    // stop is created only after listening succeeds, and the hook given to the pool asks it
    // whether a stop was requested.
    const cli::StopSignals stop;
    const cli::Options& conversion = options.conversion;
    cli::OfficePool pool(conversion.jobs, conversion.timeout, *conversion.format);
    pool.setMemoryLimit(conversion.memoryLimit);
    pool.setQuietLimit(conversion.quietLimit);
    pool.setReadBack(conversion.readBack);
    pool.setReadBackInOffice(conversion.readBackInOffice);
    pool.setFailOnLoss(conversion.failOnLoss);
    pool.setReshape(conversion.reshape);
    // run returns only when the pool ends, either after a stop or when no office could be started,
    // and the exit code below tells the two apart.
    pool.run(service.records(), service.hooks([&] { return stop.stopRequested(); }));
    // Whatever is still open gets its answer before the service and work folder go out of scope.
    service.endAll();
    // Asked to stop: a clean end. Else no office could be started.
    if (stop.stopRequested()) return 0;
    say(stderr, QStringLiteral("larkspan-serve: no office could be started\n"));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("larkspan-serve"));
    QStringList arguments;
    // Arguments are turned into QStrings with PathFromNative, skipping the program name.
    for (int i = 1; i < argc; ++i) arguments << PathFromNative(argv[i]);
    serve::ServeOptions options;
    try {
        options = serve::ParseServeOptions(arguments, qgetenv("LARKSPAN_SERVE_TOKEN"));
    } catch (const cli::UsageError& error) {
        say(stderr, QStringLiteral("larkspan-serve: %1\nTry 'larkspan-serve --help' for more "
                                   "information.\n")
                        .arg(error.message()));
        // Usage errors end with 2, apart from the 1 of a failure to serve.
        return 2;
    }
    // Help and version print on standard output and end with 0 without starting anything.
    if (options.help) {
        say(stdout, serve::ServeUsageText());
        return 0;
    }
    if (options.version) {
        say(stdout, QStringLiteral("larkspan-serve %1\n").arg(QStringLiteral(LARKSPAN_VERSION)));
        return 0;
    }
    return runService(options);
}
