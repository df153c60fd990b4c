#pragma once

#include <QPointer>
#include <QWidget>

#include "Dialogs.h"

namespace larkspan {

// The real prompts: Qt's message, input, file and folder dialogs, and the desktop's
// own handler for web addresses and folders.
class QtDialogs : public Dialogs {
public:
    void setOwner(QWidget* owner) { owner_ = owner; }

    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFileDialog(const OpenFileRequest& request) override;
    QString browseForFolder(const QString& title, const QString& initialFolder) override;
    void openInDesktop(const QString& target) override;

    // "a|*.x;*.y|b|*.*" as Qt name filters: "a (*.x *.y)", "b (*)".
    static QStringList qtNameFilters(const QString& filter);
    // Carriage returns as the line breaks Qt shows.
    static QString displayText(const QString& prompt);

private:
    QWidget* dialogParent() const;

    QPointer<QWidget> owner_;
};

}  // namespace larkspan
