#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <chrono>

#include "cli/Options.h"

namespace larkspan::serve {

struct ServeOptions {
    // The command's own: format, reshape, verify, on-loss, jobs and the office's limits.
    cli::Options conversion;
    QHostAddress address = QHostAddress::LocalHost;
    // 0: any free port (said on standard output once listening).
    quint16 port = 8490;
    // Asked of every request but /health when set; needed off the loopback.
    QByteArray token;
    int queueLength = 0;
    qint64 bodyBytes = 0;
    // Told to stop, how long the conversions it took may go on; 0: none.
    std::chrono::milliseconds drainLimit{0};
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name; the token is read from
// --token-file or LARKSPAN_SERVE_TOKEN. Throws cli::UsageError.
ServeOptions ParseServeOptions(const QStringList& arguments,
                               const QByteArray& tokenFromEnvironment);

QString ServeUsageText();

}  // namespace larkspan::serve
