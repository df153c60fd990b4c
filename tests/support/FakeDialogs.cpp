/*
 * Scripts the program's dialogs for tests: each call records what it was asked in a public list,
 * then answers with the front of its own queue, or with an empty or default answer when that queue
 * is empty. Message boxes also run the onMessage hook before answering. errorReports and prompts
 * only read back the recorded messages.
 */
#include "FakeDialogs.h"

#include "platform/ApplicationTitle.h"
#include "platform/Failure.h"

namespace larkspan::test {

int FakeDialogs::messageBox(const QString& prompt, int style, const QString& title) {
    const Message message{prompt, style, title.isEmpty() ? applicationTitle() : title};
    messages.push_back(message);
    // The hook runs after the message is recorded and before an answer is dequeued, so it can read
    // messages and still queue the answer this box returns.
    if (onMessage) onMessage(message);
    if (!messageAnswers.empty()) {
        const int answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // With no queued answer, the low three bits of style pick the button set: a Yes/No box answers
    // No, and every other style answers OK.
    return (style & 0x7) == MsgBox::kYesNo ? MsgBox::kNo : MsgBox::kOk;
}

QString FakeDialogs::inputBox(const QString& prompt, const QString& title,
                              const QString& defaultText) {
    inputs.push_back({prompt, title.isEmpty() ? applicationTitle() : title, defaultText});
    if (inputAnswers.empty()) return {};
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

QString FakeDialogs::openFileDialog(const OpenFileRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return {};
    const std::optional<QString> answer = fileAnswers.front();
    fileAnswers.pop_front();
    // A queued empty optional makes this call throw the overflow failure instead of returning a
    // name.
    if (!answer)
        throw Failure(FailureNumber::kFileDialogOverflow,
                      QStringLiteral("The file name buffer is too small"));
    return *answer;
}

QString FakeDialogs::browseForFolder(const QString& title, const QString& initialFolder) {
    folderRequests.push_back({title, initialFolder});
    if (folderAnswers.empty()) return {};
    QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

void FakeDialogs::openInDesktop(const QString& target) {
    opened << target;
}

std::vector<FakeDialogs::Message> FakeDialogs::errorReports() const {
    std::vector<Message> reports;
    for (const Message& message : messages)
        if (message.title == QLatin1String("Application Error")) reports.push_back(message);
    return reports;
}

QStringList FakeDialogs::prompts() const {
    QStringList list;
    for (const Message& message : messages) list << message.prompt;
    return list;
}

}  // namespace larkspan::test
