#include "QtDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "ApplicationTitle.h"
#include "Failure.h"
#include "Paths.h"

namespace larkspan {
namespace {
QString titleOrApplication(const QString& title) {
    return title.isEmpty() ? applicationTitle() : title;
}

// Room the title bar takes beside its text: the window icon and the close button.
constexpr int kTitleBarExtras = 120;

// Qt sizes a message box by its text and buttons alone, so a short text cuts the
// title; a spacer as wide as the title bar needs keeps it whole.
void fitTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The folder of a picked file, without a "/" at its end unless it is the root.
QString folderOf(const QString& file) {
    QString folder = ExtractFolder(file);
    if (folder.size() > 1) folder.chop(1);
    return folder;
}
}  // namespace

QString QtDialogs::displayText(const QString& prompt) {
    QString text = prompt;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QStringList QtDialogs::qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // "*.*" means every file here, names without a dot included.
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        QString text = parts[i];
        // Qt reads the patterns from the text's own parentheses, separated by blanks.
        static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
        text.remove(trailingPatterns);
        filters << text + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

QWidget* QtDialogs::dialogParent() const {
    // Before the window shows, a box over it would open at its unplaced corner; a box
    // without a parent opens in the middle of the screen.
    return owner_ && owner_->isVisible() ? owner_.data() : nullptr;
}

int QtDialogs::messageBox(const QString& prompt, int style, const QString& title) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(titleOrApplication(title));
    box.setText(displayText(prompt));
    box.setTextFormat(Qt::PlainText);
    if ((style & 0x70) == MsgBox::kExclamation) box.setIcon(QMessageBox::Warning);
    fitTitle(box);
    if ((style & 0x7) == MsgBox::kYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MsgBox::kYes : MsgBox::kNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgBox::kOk;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(dialogParent(), titleOrApplication(title), displayText(prompt),
                              QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QString QtDialogs::openFileDialog(const OpenFileRequest& request) {
    QFileDialog dialog(owner_, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = qtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.first());
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    if (files.size() == 1) return files.first();
    // Several files of one folder come back as the folder and the bare names; files
    // picked in several folders (typed, or through recent places) as "" and each
    // whole path. NUL-separated both.
    const QString folder = folderOf(files.first());
    const bool oneFolder = std::all_of(
        files.begin(), files.end(), [&](const QString& file) { return folderOf(file) == folder; });
    QString result = oneFolder ? folder : QString();
    for (const QString& file : files)
        result += QChar(u'\0') + (oneFolder ? ExtractFileName(file) : file);
    return result;
}

QString QtDialogs::browseForFolder(const QString& title, const QString& initialFolder) {
    // Qt would open a missing folder's nearest parent; the picker starts at its default.
    const QString start = IsFolder(initialFolder) ? initialFolder : QString();
    QString folder = QFileDialog::getExistingDirectory(
        owner_, title, start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

void QtDialogs::openInDesktop(const QString& target) {
    const QUrl url =
        target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    QDesktopServices::openUrl(url);
}

}  // namespace larkspan
