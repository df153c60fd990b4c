#pragma once

#include <QString>

namespace larkspan {

// The title that message and input boxes show when they are given none.
QString applicationTitle();
void setApplicationTitle(const QString& title);

}  // namespace larkspan
