#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace larkspan::cli {

// Turns SIGINT, SIGTERM and SIGHUP into a request to stop that the batch notices
// between two steps, waking the event loop. A second signal ends the program at
// once; its offices go with it (they die with the thread that started them).
class StopSignals : public QObject {
    Q_OBJECT
public:
    StopSignals();
    ~StopSignals() override;

    bool stopRequested() const;
    // The signal that asked for the stop; 0 when none did.
    int signalNumber() const;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace larkspan::cli
