#pragma once

#include <QString>

class QLineEdit;
class QRadioButton;
class QWidget;

namespace larkspan {

class Dialogs;

// Keeps the output option buttons, the folder box and their settings in step.
class OutputOptions {
public:
    struct Controls {
        QRadioButton* option1;  // results into the folder of text1
        QRadioButton* option2;  // results beside each source
        QWidget* frame4;        // holds text1 and its browse button
        QLineEdit* text1;
    };

    OutputOptions(Controls controls, Dialogs& dialogs);

    void Option1_Click();
    void Option2_Click();
    void Text1_Change();
    // The browse button: the chosen folder goes into text1 with a trailing "/".
    void PushButton4_Click();

    // Program-side changes that fire the handlers as a user's change would, but
    // let a failure reach the caller's numbered step.
    void setOption(QRadioButton* option, bool selected);
    void setFolderText(const QString& text);

private:
    void saveOptionsAndEnableFolder();

    Controls c_;
    Dialogs& dialogs_;
    // The folder the browse button offers first; empty until its first click.
    QString lastFolderDot_;
};

}  // namespace larkspan
