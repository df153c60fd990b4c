/*
 * Paints the window and its text-bearing option controls, then hands a skin file to the skin
 * engine, but only when that file under the program folder is a plain file. The colours come from
 * the application palette's active button face and button text, read before the engine loads
 * anything. A Failure while reading the file's attributes counts as "not plain", so then nothing
 * is painted or loaded. After painting, the engine gets the file, its apply options and auto-apply
 * switches, and finally the window's native handle.
 */
#include "ApplySkin.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include "SkinFramework.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// Both the check and the load in ApplySkin build the path here, so they always name the same file.
QString skinFilePath(const QString& programFolder) {
    return NormalizeBackslashes(programFolder + QStringLiteral("/x/o.cjs"));
}

bool isPlainFile(const QString& path) {
    try {
        // A file with any one of these three attributes fails the test. For example, a hidden file
        // yields a non-zero mask and returns false.
        constexpr int kNotPlain = Attribute::kHidden | Attribute::kSystem | Attribute::kDirectory;
        return (FileAttributes(path) & kNotPlain) == 0;
    } catch (const Failure&) {
        return false;
    }
}

// From the list Form1 passes in, only Frame3, Frame4, Option1 and Option2 pass this test. The file
// list, progress bar, push buttons and line edit keep their own colours.
bool takesFaceColour(const QWidget* control) {
    return qobject_cast<const QRadioButton*>(control) || qobject_cast<const QCheckBox*>(control) ||
           qobject_cast<const QGroupBox*>(control) || qobject_cast<const QLabel*>(control);
}

// The theme's face colour comes with the theme's text colour for it: the window's
// own text colours belong to its white design background.
void paint(QWidget* widget, const QColor& face, const QColor& text) {
    QPalette palette = widget->palette();
    // Option buttons fill with their Button role, frames and the window with Window.
    palette.setColor(widget->backgroundRole(), face);
    palette.setColor(widget->foregroundRole(), text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

void ApplySkin(SkinFramework& skinFramework1, QWidget* form1, const QList<QWidget*>& controls,
               const QString& programFolder) {
    if (!isPlainFile(skinFilePath(programFolder))) return;
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    paint(form1, face, text);
    for (QWidget* control : controls)
        if (takesFaceColour(control)) paint(control, face, text);

    skinFramework1.invoke(SkinFramework::kLoadSkin, {skinFilePath(programFolder), QString()});
    // Reading the options first and OR-ing in bit 1 keeps whatever option bits the engine already
    // had set.
    const int options = skinFramework1.property(SkinFramework::kApplyOptions).toInt();
    skinFramework1.setProperty(SkinFramework::kApplyOptions, options | 1);
    skinFramework1.setProperty(SkinFramework::kAutoApplyNewWindows, true);
    skinFramework1.setProperty(SkinFramework::kAutoApplyNewThreads, true);
    // winId() gives the window a native handle if it has none yet. The handle travels as an
    // unsigned 64-bit integer inside the QVariant.
    skinFramework1.invoke(SkinFramework::kApplyWindow,
                          {QVariant::fromValue(static_cast<qulonglong>(form1->winId()))});
}

}  // namespace larkspan
