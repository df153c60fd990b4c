#include "HeldInputFilter.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace larkspan {
namespace {

const QEvent::Type kHandOn = static_cast<QEvent::Type>(QEvent::registerEventType());

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

bool isKey(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

}  // namespace

HeldInputFilter::HeldInputFilter() {
    qApp->installEventFilter(this);
    SetUserInputHold(this);
}

HeldInputFilter::~HeldInputFilter() {
    SetUserInputHold(nullptr);
}

void HeldInputFilter::release() {
    if (--depth_ > 0 || held_.empty() || handOnPosted_) return;
    handOnPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(kHandOn));
}

// Input reaches a window first; the window hands it to its widgets.
bool HeldInputFilter::eventFilter(QObject* watched, QEvent* event) {
    if (depth_ == 0 || !watched->isWindowType() || !isUserInput(event->type())) return false;
    held_.push_back({qobject_cast<QWindow*>(watched), std::unique_ptr<QEvent>(event->clone())});
    return true;
}

bool HeldInputFilter::event(QEvent* event) {
    if (event->type() != kHandOn) return QObject::event(event);
    handOnPosted_ = false;
    // Handed on inside another wait, it is held on until that one is over.
    if (depth_ == 0) handOn();
    return true;
}

void HeldInputFilter::handOn() {
    std::vector<Held> held;
    held.swap(held_);
    for (Held& item : held) {
        QWindow* target = item.window;
        const QWidget* modal = QApplication::activeModalWidget();
        if (isKey(item.event->type())) {
            if (modal)
                target = modal->windowHandle();
            else if (QGuiApplication::focusWindow())
                target = QGuiApplication::focusWindow();
        } else if (modal && modal->windowHandle() != target) {
            continue;
        }
        if (!target) continue;
        QCoreApplication::sendEvent(target, item.event.get());
    }
}

}  // namespace larkspan
