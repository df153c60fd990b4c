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

}  // namespace

HeldInputFilter::HeldInputFilter() {
    qApp->installEventFilter(this);
    SetUserInputHold(this);
}

HeldInputFilter::~HeldInputFilter() {
    SetUserInputHold(nullptr);
}

void HeldInputFilter::hold() {
    if (depth_++ == 0) ++wait_;
}

void HeldInputFilter::release() {
    if (--depth_ > 0 || held_.empty() || handOnPosted_) return;
    handOnPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(kHandOn));
}

// Input reaches a window first; the window hands it to its widgets.
bool HeldInputFilter::eventFilter(QObject* watched, QEvent* event) {
    if (depth_ == 0 || !watched->isWindowType() || !isUserInput(event->type())) return false;
    QWidget* modal = QApplication::activeModalWidget();
    held_.push_back({qobject_cast<QWindow*>(watched), modal, modal != nullptr, wait_,
                     std::unique_ptr<QEvent>(event->clone())});
    return true;
}

bool HeldInputFilter::event(QEvent* event) {
    if (event->type() != kHandOn) return QObject::event(event);
    handOnPosted_ = false;
    // Inside another wait it has missed its chance: that wait's end drops it.
    if (depth_ == 0) handOn();
    return true;
}

// Input held in an earlier wait missed its chance; input held before a box
// opened, or for a box that has closed, was not meant for what is open now.
bool HeldInputFilter::isStillMeantFor(const Held& item) const {
    if (item.wait != wait_ || !item.window || !item.window->isVisible()) return false;
    const QWidget* modal = QApplication::activeModalWidget();
    if (item.underModal != (modal != nullptr) || (item.underModal && item.modal != modal))
        return false;
    return !modal || modal->windowHandle() == item.window;
}

void HeldInputFilter::handOn() {
    std::vector<Held> held;
    held.swap(held_);
    for (Held& item : held) {
        if (!isStillMeantFor(item)) continue;
        QCoreApplication::sendEvent(item.window, item.event.get());
    }
}

}  // namespace larkspan
