#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace larkspan {

class SkinFramework;

// When x/o.cjs beside the program is a plain, visible file, the window and its
// option buttons, check boxes, frames and labels take the system's button-face
// colour, and the skin engine is given the file and the window. Without the file
// nothing changes. Throws Failure; the colours set before a failure stay.
void ApplySkin(SkinFramework& skinFramework1, QWidget* form1, const QList<QWidget*>& controls,
               const QString& programFolder);

}  // namespace larkspan
