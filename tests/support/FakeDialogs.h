#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"

namespace larkspan::test {

// Scripted answers for every prompt; records what was shown.
class FakeDialogs : public Dialogs {
public:
    struct Message {
        QString prompt;
        int style;
        QString title;
    };

    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFileDialog(const OpenFileRequest& request) override;
    QString browseForFolder(const QString& title, const QString& initialFolder) override;
    void openInDesktop(const QString& target) override;

    // Answers are taken in order; when none is queued, a box answers OK or No.
    std::deque<int> messageAnswers;
    std::deque<QString> inputAnswers;
    // An answer without a value stands for the dialog's overflow failure.
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<QString> folderAnswers;
    // Runs while a message box is "open", before it answers.
    std::function<void(const Message&)> onMessage;

    std::vector<Message> messages;
    struct Input {
        QString prompt, title, defaultText;
    };
    std::vector<Input> inputs;
    std::vector<OpenFileRequest> fileRequests;
    struct FolderRequest {
        QString title, initialFolder;
    };
    std::vector<FolderRequest> folderRequests;
    QStringList opened;

    // The messages shown with the error report's title.
    std::vector<Message> errorReports() const;
    QStringList prompts() const;
};

}  // namespace larkspan::test
