#pragma once

#include <QString>

namespace larkspan {

// Message box style values and answers, as the prompts of the program name them.
namespace MsgBox {
inline constexpr int kOkOnly = 0;
inline constexpr int kYesNo = 4;
inline constexpr int kExclamation = 48;
inline constexpr int kOk = 1;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace MsgBox

struct OpenFileRequest {
    QString fileName;  // preset name; empty so that Cancel gives the empty name
    int flags = 0;
    QString title;
    // "text|patterns|text|patterns", patterns separated by ";", the first entry selected.
    QString filter;
};

// Every prompt the program shows goes through this seam. The real one uses Qt's
// dialogs; tests script the answers and record the prompts.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An empty title means the application title. Answers MsgBox::kOk/kYes/kNo.
    virtual int messageBox(const QString& prompt, int style, const QString& title = {}) = 0;

    // The empty string on cancel.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    // Nothing picked: "". One file: its full path. Several of one folder: the
    // folder, then each name; several of different folders: "", then each whole
    // path; the parts separated by NUL characters. Throws Failure(kFileDialogOverflow) when the
    // selection does not fit the dialog's result.
    virtual QString openFileDialog(const OpenFileRequest& request) = 0;

    // Folders only; "" on cancel; "/" for the root, no trailing "/" otherwise.
    virtual QString browseForFolder(const QString& title, const QString& initialFolder) = 0;

    // Opens a web address or a local folder with the desktop's own handler.
    virtual void openInDesktop(const QString& target) = 0;
};

}  // namespace larkspan
