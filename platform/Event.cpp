// Manual- and auto-reset events on eventfd.
#include "platform/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace plat {

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset)
{
    fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    if (initiallySet)
        Set();
}

Event::~Event()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::shared_ptr<Event> Event::Create(bool manualReset, bool initiallySet)
{
    return std::make_shared<Event>(manualReset, initiallySet);
}

bool Event::Set()
{
    // The counter is only ever 0 (clear) or small; one read clears it whole,
    // so a second Set racing this one does no harm.
    if (IsSet())
        return true;
    const std::uint64_t one = 1;
    for (;;) {
        if (::write(fd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one))
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool Event::Reset()
{
    std::uint64_t value = 0;
    for (;;) {
        if (::read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            return true;
        if (errno == EAGAIN)
            return true;   // already clear
        if (errno != EINTR)
            return false;
    }
}

bool Event::IsSet() const
{
    pollfd fd{fd_, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&fd, 1, 0);
        if (ready >= 0)
            return ready == 1 && (fd.revents & POLLIN);
        if (errno != EINTR)
            return false;
    }
}

bool Event::Wait(int timeoutMs)
{
    return WaitOne(*this, timeoutMs);
}

bool Event::TryAcquire()
{
    if (manual_)
        return true;
    std::uint64_t value = 0;
    for (;;) {
        if (::read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            return true;
        if (errno != EINTR)
            return false;   // EAGAIN: another waiter took it
    }
}

} // namespace plat
