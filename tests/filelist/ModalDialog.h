#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace larkspan::test {

// Answers the next modal dialog of type D once it is open: setting the dialog up may
// run the event loop before it shows, so a one-off call could come too early.
template <typename D>
void whenModalOpens(const std::function<void(D*)>& act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
        // A dialog the test failed to close must fail the test, not hang it.
        QTimer::singleShot(15000, dialog, [dialog] {
            if (dialog->isVisible()) dialog->reject();
        });
    });
    poll->start();
}

}  // namespace larkspan::test
