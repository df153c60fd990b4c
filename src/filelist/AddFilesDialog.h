#pragma once

class QTreeWidget;

namespace larkspan {

class Dialogs;

// "Add Writer File(s)": the files picked in the open-file dialog become entries.
class AddFilesDialog {
public:
    struct Controls {
        QTreeWidget* listView1;
    };

    AddFilesDialog(Controls controls, Dialogs& dialogs);

    void PushButton3_Click();

private:
    Controls c_;
    Dialogs& dialogs_;
};

}  // namespace larkspan
