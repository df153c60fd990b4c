/*
 * Implements a skin object driven by dispatch ids on top of Qt style sheets. invoke, property and
 * setProperty switch on the id and throw a Failure for any other id. LoadSkin only stores the path
 * and section, and the file is read only when ApplyWindow runs, so a missing or broken file shows
 * up at apply time. Before the window is touched, the sheet passes two checks: a scan for
 * unbalanced braces, comments and strings, then a trial parse on a throwaway widget with Qt's
 * warnings captured.
 */
#include "SkinFramework.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QWidget>

#include "platform/Failure.h"

namespace larkspan {
namespace {

Failure noSuchMember() {
    return Failure(FailureNumber::kNotSupported,
                   QStringLiteral("Object doesn't support this property or method"));
}

// The count must match exactly, so LoadSkin with one or three arguments fails here before any
// member changes.
void expectArguments(const QVariantList& arguments, qsizetype count) {
    if (arguments.size() != count)
        throw Failure(FailureNumber::kWrongArguments,
                      QStringLiteral("Wrong number of arguments or invalid property assignment"));
}

Failure notAStyleSheet(const QString& path, const QString& why) {
    return Failure(FailureNumber::kAutomationError,
                   QStringLiteral("The skin file %1 is not a style sheet: %2").arg(path, why));
}

QString readSkinFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        // A dangling symbolic link does not exist as a file but is still a link, so it is reported
        // as an access error rather than as not found.
        if (!info.exists() && !info.isSymLink())
            throw Failure(FailureNumber::kFileNotFound, QStringLiteral("File not found: ") + path);
        throw Failure(
            FailureNumber::kPathFileAccessError,
            QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is reported in the same form as a failed open.
    if (file.error() != QFileDevice::NoError)
        throw Failure(
            FailureNumber::kPathFileAccessError,
            QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    // Decoding is strict: one invalid byte sequence sets hasError and the whole file is rejected,
    // rather than kept with replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) throw notAStyleSheet(path, QStringLiteral("it is not UTF-8 text"));
    return text;
}

// Qt's own parser only warns, and only once a widget is polished; an unclosed
// block or comment it may even take in part. So the structure is checked here.
QString structureProblem(const QString& sheet) {
    int depth = 0;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const QChar c = sheet[i];
        if (c == u'/' && i + 1 < sheet.size() && sheet[i + 1] == u'*') {
            const qsizetype end = sheet.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) return QStringLiteral("a comment is not closed");
            i = end + 1;
        } else if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            // A string ends at its matching quote, and a backslash skips the next character so an
            // escaped quote does not close it; a newline reached first counts as an unclosed
            // string.
            while (j < sheet.size() && sheet[j] != c && sheet[j] != u'\n')
                j += sheet[j] == u'\\' ? 2 : 1;
            if (j >= sheet.size() || sheet[j] != c) return QStringLiteral("a string is not closed");
            i = j;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            // This fails at the first close with no open before it, so "}{" is rejected even
            // though its counts balance.
            if (--depth < 0) return QStringLiteral("a \"}\" has no \"{\"");
        }
    }
    // An empty string means that no problem was found.
    return depth == 0 ? QString() : QStringLiteral("a \"{\" is not closed");
}

// Collects Qt's style sheet parse warnings while it is installed.
class ParseWarnings {
public:
    // active_ and previous_ are static, so only one collector can be installed at a time, and the
    // static handler reaches it through them.
    ParseWarnings() {
        active_ = this;
        previous_ = qInstallMessageHandler(&ParseWarnings::handle);
    }
    ~ParseWarnings() {
        // Restores the handler saved at construction, so messages after the probe reach it again.
        qInstallMessageHandler(previous_);
        active_ = nullptr;
    }
    ParseWarnings(const ParseWarnings&) = delete;
    ParseWarnings& operator=(const ParseWarnings&) = delete;

    QStringList messages;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // Only parse warnings are kept; every other message goes to the handler that was installed
        // before, if there was one.
        if (active_ && message.contains(QLatin1String("Could not parse"))) {
            active_->messages << message;
            return;
        }
        if (previous_) previous_(type, context, message);
    }
    static inline ParseWarnings* active_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
};

// Lets Qt parse the sheet on a widget of no consequence.
QString qtParseProblem(const QString& sheet) {
    ParseWarnings warnings;
    // A fresh widget that is never shown takes the sheet, so Qt parses it without touching the
    // real window.
    QWidget probe;
    probe.setStyleSheet(sheet);
    // Qt parses the sheet only when a widget is polished, so this forces the warnings to appear
    // while the collector is installed.
    probe.ensurePolished();
    return warnings.messages.isEmpty() ? QString() : QStringLiteral("Qt cannot parse it");
}

}  // namespace

QVariant SkinFramework::invoke(int dispid, const QVariantList& arguments) {
    switch (dispid) {
        case kLoadSkin:
            expectArguments(arguments, 2);
            skinPath_ = arguments[0].toString();
            iniSection_ = arguments[1].toString();
            return {};
        case kApplyWindow:
            expectArguments(arguments, 1);
            applyWindow(arguments[0]);
            return {};
        default:
            throw noSuchMember();
    }
}

QVariant SkinFramework::property(int dispid) const {
    switch (dispid) {
        case kApplyOptions:
            return applyOptions_;
        case kAutoApplyNewWindows:
            return autoApplyNewWindows_;
        case kAutoApplyNewThreads:
            return autoApplyNewThreads_;
        default:
            throw noSuchMember();
    }
}

void SkinFramework::setProperty(int dispid, const QVariant& value) {
    switch (dispid) {
        case kApplyOptions:
            // QVariant::toInt gives 0 for a value that is not a number, so such a value clears
            // every flag.
            applyOptions_ = value.toInt();
            return;
        case kAutoApplyNewWindows:
            autoApplyNewWindows_ = value.toBool();
            return;
        case kAutoApplyNewThreads:
            autoApplyNewThreads_ = value.toBool();
            return;
        default:
            throw noSuchMember();
    }
}

void SkinFramework::applyWindow(const QVariant& windowId) const {
    bool isNumber = false;
    // The id must convert to an unsigned number; any value that does not gives no window, and the
    // call fails.
    const qulonglong id = windowId.toULongLong(&isNumber);
    // QWidget::find returns null for an id that no widget of this process owns.
    QWidget* window = isNumber ? QWidget::find(static_cast<WId>(id)) : nullptr;
    if (!window)
        throw Failure(FailureNumber::kInvalidArgument,
                      QStringLiteral("Invalid procedure call or argument: no such window"));
    // No skin loaded: nothing to apply.
    if (skinPath_.isEmpty()) return;
    // The file is read again on every ApplyWindow, so edits made to it between calls take effect.
    const QString sheet = readSkinFile(skinPath_);
    QString problem = structureProblem(sheet);
    // Qt's parse runs only when the structure scan passed, so the problem reported is the first
    // one found.
    if (problem.isEmpty()) problem = qtParseProblem(sheet);
    if (!problem.isEmpty()) throw notAStyleSheet(skinPath_, problem);
    // A plain widget paints a style sheet background only when asked to.
    window->setAttribute(Qt::WA_StyledBackground);
    window->setStyleSheet(sheet);
}

}  // namespace larkspan
