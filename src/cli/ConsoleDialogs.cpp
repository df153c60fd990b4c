/*
 * Implements the dialog seam for the console: message boxes are printed, and every other prompt
 * returns empty or does nothing.
 */
#include "ConsoleDialogs.h"

#include <QByteArray>

namespace larkspan::cli {

int ConsoleDialogs::messageBox(const QString& prompt, int style, const QString&) {
    QString text = prompt;
    // Both CR LF pairs and lone carriage returns become newlines, so the prompts' line breaks
    // print as plain lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QByteArray bytes = "larkspan-convert: " + text.trimmed().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out_);
    std::fflush(out_);
    // A yes/no question is always answered No; any other style gets OK.
    return (style & MsgBox::kYesNo) == MsgBox::kYesNo ? MsgBox::kNo : MsgBox::kOk;
}

QString ConsoleDialogs::inputBox(const QString&, const QString&, const QString&) {
    return {};
}

QString ConsoleDialogs::openFileDialog(const OpenFileRequest&) {
    return {};
}

QString ConsoleDialogs::browseForFolder(const QString&, const QString&) {
    return {};
}

void ConsoleDialogs::openInDesktop(const QString&) {}

}  // namespace larkspan::cli
