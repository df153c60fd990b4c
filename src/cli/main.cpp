// larkspan-convert: Larkspan's conversion for shells and scripts.
#include <QCoreApplication>
#include <cstdio>

#include "cli/ConvertCommand.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("larkspan-convert"));
    return larkspan::cli::RunConvertCommand(QCoreApplication::arguments().mid(1), stdout, stderr);
}
