#include "HeldInputFilter.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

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

bool pressesButtons(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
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
    if (event == handingOn_) return false;
    if (watched->isWindowType() && isRepeatOfAHeldKey(event)) return true;
    if (depth_ == 0 || !watched->isWindowType() || !isUserInput(event->type())) return false;
    QWidget* modal = QApplication::activeModalWidget();
    held_.push_back({qobject_cast<QWindow*>(watched), modal, modal != nullptr, wait_,
                     std::unique_ptr<QEvent>(event->clone())});
    return true;
}

// The window system repeats a held key as a release and a press of the same
// time; Qt marks the pair as a repeat only when both have arrived together, so
// the time tells the rest. A time of 0 is an event sent with no time at all.
bool HeldInputFilter::isRepeatOfAHeldKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!pressesButtons(key->key())) return false;
    if (event->type() == QEvent::KeyRelease) {
        releasedKey_ = key->key();
        releasedAt_ = key->timestamp();
        return false;
    }
    return key->isAutoRepeat() ||
           (key->timestamp() != 0 && key->key() == releasedKey_ && key->timestamp() == releasedAt_);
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
        // A click may open a box whose loop runs inside this send.
        const QEvent* outer = std::exchange(handingOn_, item.event.get());
        QCoreApplication::sendEvent(item.window, item.event.get());
        handingOn_ = outer;
    }
}

}  // namespace larkspan
