#pragma once

#include <vector>

#include "OfficeAutomation.h"

class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace larkspan {

class Clock;
class Dialogs;
class TextProgressBar;
class WindowPointer;

inline const QString kConversionIdentity =
    QStringLiteral("Larkwell2021/08/31.Form1.PushButton2_Click");

// The start button: converts every entry of the file list into a Word 97 file.
class ConversionRun {
public:
    struct Controls {
        QTreeWidget* list;
        QRadioButton* option1;  // results into the folder of text1
        QRadioButton* option2;  // results beside each source
        QLineEdit* text1;
        TextProgressBar* progressBar;
    };

    ConversionRun(Controls controls, WindowPointer& window, Dialogs& dialogs,
                  OfficeAutomation& office, Clock& clock);

    void PushButton2_Click();

    bool IsConverting() const { return isConverting_; }
    // From the first file's hourglass to the end of the run the window keeps the
    // hourglass, whatever another handler sets meanwhile.
    bool holdsHourglass() const { return holdsHourglass_; }

    // The fixed wait after each save, in seconds.
    static constexpr double kSaveWaitSeconds = 2.0;
    // Files in a row for which the office could not be reached before the run stops.
    static constexpr int kUnreachableOfficeFiles = 3;

private:
    class Run;

    Controls c_;
    WindowPointer& window_;
    Dialogs& dialogs_;
    OfficeAutomation& office_;
    Clock& clock_;
    bool isConverting_ = false;
    bool holdsHourglass_ = false;
};

// A converted file whose output lost content: its name and what it lost, briefly.
struct LossyFile {
    QString name;
    QString brief;
};

// "Done." for a run without failures or losses; otherwise it also says how many
// failed, and names the files that lost content. One line says how many were
// reshaped so that the format holds their content. A run stopped because the
// office cannot be started says so, in the office's words.
QString FinalMessage(int failed, int total, const QString& officeFailure = {},
                     const std::vector<LossyFile>& lossy = {}, int reshaped = 0);

}  // namespace larkspan
