#pragma once

#include <QTemporaryDir>
#include <memory>

#include "app/Form1.h"
#include "filelist/FileList.h"
#include "filelist/FileListView.h"
#include "support/TestEnvironment.h"

namespace larkspan::test {

// The list's entry texts, first to last.
inline QStringList rows(const QTreeWidget* list) {
    QStringList texts;
    for (int i = 1; i <= ListCount(list); ++i) texts << ListEntryText(list, i);
    return texts;
}

// A main window with fake prompts, office, clock and random, an empty program
// folder and an empty settings store.
struct Form1Harness {
    ScopedSettings settings;
    QTemporaryDir programDir;
    QTemporaryDir home;
    FakeDialogs dialogs;
    FakeOffice office;
    FakeClock clock;
    FakeRandom random;
    int endedWith = -1;
    std::unique_ptr<Form1> form;

    Form1Harness() {
        // The desktop folder follows HOME.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    }

    Form1& make() {
        form =
            std::make_unique<Form1>(Form1Services{dialogs, office, clock, random, programDir.path(),
                                                  [this](int code) { endedWith = code; }});
        return *form;
    }

    Form1& load() {
        make().Form_Load();
        return *form;
    }

    QString desktop() const { return home.path() + QStringLiteral("/Desktop/"); }
};

}  // namespace larkspan::test
