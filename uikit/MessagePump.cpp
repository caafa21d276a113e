/*
 * Runs the bus from three triggers that end in the same Pump call: the wake descriptor, the Qt
 * timer and one zero-delay shot queued by the constructor.
 */
#include "uikit/MessagePump.h"

#include "platform/MessageBus.h"

#include <QSocketNotifier>
#include <QTimer>

namespace uikit {

MessagePump::MessagePump(plat::MessageBus& bus, QObject* parent) : QObject(parent), bus_(bus) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &MessagePump::Pump);
    const int fd = bus_.WakeFd();
    // With a negative descriptor notifier_ stays null and only the timers set up here call Pump.
    if (fd >= 0) {
        notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &MessagePump::Pump);
    }
    // Messages posted before the loop ran.
    QTimer::singleShot(0, this, &MessagePump::Pump);
}

MessagePump::~MessagePump() = default;

void MessagePump::Pump() {
    bus_.DispatchPending();
    Rearm();
}

void MessagePump::Rearm() {
    // A negative wait is raised to 0, so -5 fires on the next loop turn.
    if (std::optional<int> ms = bus_.MillisToNextTimer()) timer_->start(std::max(0, *ms));
    else timer_->stop();
}

} // namespace uikit
