/*
 * Keeps two output radio buttons, the folder line edit and the stored settings in step. A user's
 * change reaches its handler through RunUntrapped, and each handler writes the setting; the folder
 * frame is enabled only while option1 is checked. setOption and setFolderText block the widgets'
 * signals and call the same handlers directly, so a program-side change saves exactly as a user's
 * would. PushButton4_Click runs as numbered StepTrap steps.
 */
#include "OutputOptions.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "platform/FolderPicker.h"
#include "platform/StepTrap.h"
#include "platform/Untrapped.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace larkspan {

OutputOptions::OutputOptions(Controls controls, Dialogs& dialogs)
    : c_(controls), dialogs_(dialogs) {
    // Only the button that becomes checked runs a handler; the other button's unchecking is
    // ignored, so a switch saves once.
    QObject::connect(c_.option1, &QRadioButton::toggled, c_.option1, [this](bool checked) {
        if (checked)
            RunUntrapped(dialogs_, QStringLiteral("Larkwell2021/08/31.Form1.Option1_Click"),
                         [this] { Option1_Click(); });
    });
    QObject::connect(c_.option2, &QRadioButton::toggled, c_.option2, [this](bool checked) {
        if (checked)
            RunUntrapped(dialogs_, QStringLiteral("Larkwell2021/08/31.Form1.Option2_Click"),
                         [this] { Option2_Click(); });
    });
    // Every edit, keystroke by keystroke, writes the folder setting.
    QObject::connect(c_.text1, &QLineEdit::textChanged, c_.text1, [this] {
        RunUntrapped(dialogs_, QStringLiteral("Larkwell2021/08/31.Form1.Text1_Change"),
                     [this] { Text1_Change(); });
    });
}

void OutputOptions::Option1_Click() {
    saveOptionsAndEnableFolder();
}

void OutputOptions::Option2_Click() {
    saveOptionsAndEnableFolder();
}

void OutputOptions::saveOptionsAndEnableFolder() {
    WriteSetting(settings::kAppName, settings::kSection, settings::kOption1,
                 FromBoolean(c_.option1->isChecked()));
    WriteSetting(settings::kAppName, settings::kSection, settings::kOption2,
                 FromBoolean(c_.option2->isChecked()));
    c_.frame4->setEnabled(c_.option1->isChecked());
}

void OutputOptions::Text1_Change() {
    WriteSetting(settings::kAppName, settings::kSection, settings::kText1, c_.text1->text());
}

void OutputOptions::PushButton4_Click() {
    StepTrap trap(dialogs_, QStringLiteral("Larkwell2021/08/31.Form1.PushButton4_Click"));
    QString chosen;
    // The last folder is reread from settings on every click, so the browser opens where the
    // previous choice was made.
    trap.step(100, [&] {
        lastFolderDot_ = ReadSetting(settings::kAppName, settings::kSection,
                                     settings::kLastFolderDot, QString());
        chosen = BrowseForFolder(dialogs_, QStringLiteral("Please select folder:"), lastFolderDot_);
    });
    // An empty choice returns before anything is stored or the box changes.
    if (trap.test(102, [&] { return chosen.isEmpty(); })) return;
    trap.step(104, [&] {
        lastFolderDot_ = chosen;
        WriteSetting(settings::kAppName, settings::kSection, settings::kLastFolderDot, chosen);
    });
    // The root already ends in its separator.
    if (trap.test(104, [&] { return !chosen.endsWith(u'/'); }))
        trap.step(106, [&] { setFolderText(chosen + u'/'); });
    else
        trap.step(108, [&] { setFolderText(chosen); });
}

void OutputOptions::setOption(QRadioButton* option, bool selected) {
    if (!selected) {
        // An exclusive button refuses to be cleared directly; clearing raises nothing.
        const QSignalBlocker blocker(option);
        // Lifting exclusivity for a moment is what lets the button end up unchecked, so that
        // neither button is selected.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
        return;
    }
    {
        // Both buttons are blocked, because checking one unchecks the other and either signal
        // would otherwise run the handler through RunUntrapped.
        const QSignalBlocker blocker1(c_.option1);
        const QSignalBlocker blocker2(c_.option2);
        option->setChecked(true);
    }
    // Selecting raises the button's click handler even when it was selected already.
    if (option == c_.option1)
        Option1_Click();
    else
        Option2_Click();
}

void OutputOptions::setFolderText(const QString& text) {
    // Unchanged text writes nothing and calls no handler.
    if (c_.text1->text() == text) return;
    {
        const QSignalBlocker blocker(c_.text1);
        c_.text1->setText(text);
    }
    // The handler is called by hand because the blocked signal did not run it.
    Text1_Change();
}

}  // namespace larkspan
