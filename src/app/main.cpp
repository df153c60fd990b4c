#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "Form1.h"
#include "HeldInputFilter.h"
#include "conversion/TemporaryJournal.h"
#include "conversion/office/LibreOfficeAutomation.h"
#include "conversion/office/OfficeSourceUrl.h"
#include "platform/Clock.h"
#include "platform/QtDialogs.h"

namespace {

// Without a display Qt would abort with a long message of its own.
bool hasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The window ends at once, without static destructors: what they would remove
// goes here.
[[noreturn]] void endAtOnce(int code) {
    larkspan::RemoveSourceLinks();
    larkspan::TemporaryJournal::forThisProgram().release();
    std::_Exit(code);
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

    // Closing the window ends the program at once, also while an office call is waited for.
    larkspan::HeldInputFilter heldInput;
    larkspan::QtDialogs dialogs;
    larkspan::LibreOfficeAutomation office;
    larkspan::SystemClock clock;
    larkspan::SystemRandom random;
    larkspan::Form1 form(larkspan::Form1Services{dialogs, office, clock, random,
                                                 QCoreApplication::applicationDirPath(),
                                                 [](int code) { endAtOnce(code); }});
    dialogs.setOwner(&form);
    form.Form_Load();
    form.show();
    return QApplication::exec();
}
