#pragma once
// Drives the main-thread message bus from the Qt event loop: posted messages
// are dispatched when the bus's wake descriptor turns readable, and a
// single-shot timer wakes the loop for the bus's next due timer. A timer set
// on the bus wakes the descriptor, and every dispatch re-arms the Qt timer.

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace plat { class MessageBus; }

namespace uikit {

class MessagePump : public QObject {
    Q_OBJECT
public:
    explicit MessagePump(plat::MessageBus& bus, QObject* parent = nullptr);
    ~MessagePump() override;

    plat::MessageBus& Bus() { return bus_; }
    // Dispatches what is due and re-arms the timer.
    void Pump();

private:
    void Rearm();

    plat::MessageBus& bus_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace uikit
