/*
 * A function-local static holds the title, returned by copy and replaced by the setter.
 */
#include "ApplicationTitle.h"

namespace larkspan {
namespace {
QString& storedTitle() {
    static QString title;
    return title;
}
}  // namespace

QString applicationTitle() {
    return storedTitle();
}

void setApplicationTitle(const QString& title) {
    storedTitle() = title;
}

}  // namespace larkspan
