#include "Form1.h"
#include "conversion/office/LibreOfficeAutomation.h"
#include "platform/Clock.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt would abort with a long message of its own.
bool hasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!hasDisplay()) {
        std::fputs("larkspan: no display found (DISPLAY and WAYLAND_DISPLAY are unset)\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QIcon icon;
    for (const char* size : {"32", "48", "128", "256"})
        icon.addFile(QStringLiteral(":/icons/larkspan-%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);

    larkspan::QtDialogs dialogs;
    larkspan::LibreOfficeAutomation office;
    larkspan::SystemClock clock;
    larkspan::SystemRandom random;
    larkspan::Form1 form(larkspan::Form1Services{dialogs, office, clock, random,
                                                 QCoreApplication::applicationDirPath(),
                                                 [](int code) { std::_Exit(code); }});
    dialogs.setOwner(&form);
    form.Form_Load();
    form.show();
    return QApplication::exec();
}
