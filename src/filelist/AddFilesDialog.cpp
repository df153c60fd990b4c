#include "AddFilesDialog.h"

#include <QStringList>

#include "FileList.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/StepTrap.h"

namespace larkspan {
namespace {

const QString kIdentity = QStringLiteral("Larkwell2021/08/31.Form1.PushButton3_Click");
// Read-only box ticked, several files, explorer style, long names.
constexpr int kDialogFlags = 0x280201;
const QString kTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString kFilter = QStringLiteral(
    "Writer Documents (*.odt;*.ott;*.sxw;*.stw)|*.odt;*.ott;*.sxw;*.stw|All Files (*.*)|*.*");
const QString kTooManyFiles = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

}  // namespace

AddFilesDialog::AddFilesDialog(Controls controls, Dialogs& dialogs)
    : c_(controls), dialogs_(dialogs) {}

// Steps are numbered from 100 by twos in the order the handler runs them.
void AddFilesDialog::PushButton3_Click() {
    StepTrap trap(dialogs_, kIdentity);
    // The one failure that is not reported: the selection did not fit the dialog.
    trap.setInterceptor([this](const Failure& failure) {
        if (failure.number() != FailureNumber::kFileDialogOverflow) return false;
        dialogs_.messageBox(kTooManyFiles, MsgBox::kOkOnly);
        return true;
    });

    QString picked;
    trap.step(100, [&] {
        OpenFileRequest request;
        request.fileName = QString();
        request.flags = kDialogFlags;
        request.title = kTitle;
        request.filter = kFilter;
        picked = dialogs_.openFileDialog(request);
    });
    if (trap.ended()) return;
    if (trap.test(102, [&] { return picked.isEmpty(); })) return;

    QStringList parts;
    trap.step(104, [&] { parts = picked.split(QChar(u'\0')); });
    if (trap.test(106, [&] { return parts.size() <= 1; })) {
        // One file comes back as its full path, exactly as the dialog gave it.
        trap.step(108, [&] { AddListEntry(c_.listView1, picked); });
        return;
    }
    // No folder first: the files came from several folders, each with its whole path.
    const bool wholePaths = parts[0].isEmpty();
    for (qsizetype i = 1; i < parts.size(); ++i)
        trap.step(110, [&] {
            AddListEntry(c_.listView1,
                         wholePaths ? parts[i] : NormalizeBackslashes(parts[0] + u'/' + parts[i]));
        });
}

}  // namespace larkspan
