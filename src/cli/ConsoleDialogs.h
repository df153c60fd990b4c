#pragma once

#include <cstdio>

#include "platform/Dialogs.h"

namespace larkspan::cli {

// The prompt seam for a program without a window: messages (such as the scan's
// error reports) are written to a stream; no question is ever answered with yes.
class ConsoleDialogs : public Dialogs {
public:
    explicit ConsoleDialogs(std::FILE* out) : out_(out) {}

    int messageBox(const QString& prompt, int style, const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFileDialog(const OpenFileRequest& request) override;
    QString browseForFolder(const QString& title, const QString& initialFolder) override;
    void openInDesktop(const QString& target) override;

private:
    std::FILE* out_;
};

}  // namespace larkspan::cli
