// Compares a source's PDF with its Word file's PDF page by page, as
// --compare-pages does, and prints the figures as one line of JSON.
// Usage: larkspan_pages_compare SOURCE.pdf OUTPUT.pdf
#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>

#include "conversion/pages/PageComparison.h"
#include "platform/Failure.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: larkspan_pages_compare SOURCE.pdf OUTPUT.pdf\n");
        return 2;
    }
    try {
        const QByteArray figures =
            QJsonDocument(larkspan::ComparePdfPages(arguments[1], arguments[2]).toJson())
                .toJson(QJsonDocument::Compact);
        std::printf("%s\n", figures.constData());
    } catch (const larkspan::Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.description().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
