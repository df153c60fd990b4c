// larkspan-convert: Larkspan's conversion for shells and scripts.
#include <QCoreApplication>
#include <cstdio>

#include "cli/ConvertCommand.h"
#include "platform/Paths.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("larkspan-convert"));
    // Qt's own arguments lose bytes that are not UTF-8, and file names may hold them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << larkspan::PathFromNative(argv[i]);
    return larkspan::cli::RunConvertCommand(arguments, stdout, stderr);
}
