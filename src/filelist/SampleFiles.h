#pragma once

#include <QString>

class QTreeWidget;

namespace larkspan {

class Dialogs;

// The example documents in the "Samples" folder beside the program. Their paths
// are recorded once, scrambled, in the "Snapshot" setting; "Load Sample/Example
// Files" adds the recorded files that still exist and are not listed yet.
class SampleFiles {
public:
    struct Controls {
        QTreeWidget* listView1;
    };

    SampleFiles(Controls controls, Dialogs& dialogs, QString programFolder);

    // Stores the scrambled list of every file in the Samples folder. Throws Failure.
    void RecordSampleFiles();
    // Throws Failure; the entries added before it stay.
    void LoadSampleFiles(QTreeWidget* list);
    void PushButton9_Click();

private:
    QString samplesFolder() const;

    Controls c_;
    Dialogs& dialogs_;
    QString programFolder_;
};

}  // namespace larkspan
