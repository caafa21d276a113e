// Counting semaphore on a semaphore-mode eventfd with a maximum count.
#include "platform/Event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace plat {

Semaphore::Semaphore(unsigned initialCount, unsigned maxCount) : max_(maxCount)
{
    if (maxCount == 0 || initialCount > maxCount)
        throw std::invalid_argument("semaphore: initial count must be at most the maximum, maximum at least 1");
    fd_ = ::eventfd(initialCount, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    // count_ is raised before the descriptor's counter and lowered after it, so it is never the
    // smaller of the two.
    count_.store(initialCount);
}

Semaphore::~Semaphore()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::shared_ptr<Semaphore> Semaphore::Create(unsigned initialCount, unsigned maxCount)
{
    return std::make_shared<Semaphore>(initialCount, maxCount);
}

bool Semaphore::Release(unsigned count)
{
    if (count == 0)
        return false;
    // Reserve the room first, so the descriptor's counter never passes max_.
    unsigned current = count_.load();
    // With max_ 5 and current 3, a count of 3 is refused because 3 > 5 - 3. count > max_ is tested
    // first so that the subtraction cannot wrap. A failed exchange reloads current.
    do {
        if (count > max_ || current > max_ - count)
            return false;
    } while (!count_.compare_exchange_weak(current, current + count));

    const std::uint64_t value = count;
    for (;;) {
        if (::write(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            return true;
        if (errno != EINTR) {
            // Nothing was added to the descriptor, so the reserved room is given back.
            count_.fetch_sub(count);
            return false;
        }
    }
}

bool Semaphore::Wait(int timeoutMs)
{
    return WaitOne(*this, timeoutMs);
}

bool Semaphore::TryAcquire()
{
    std::uint64_t value = 0;
    for (;;) {
        // In semaphore mode one read takes one unit; at zero the non-blocking read fails and the
        // result is false.
        if (::read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            count_.fetch_sub(1);
            return true;
        }
        if (errno != EINTR)
            return false;
    }
}

} // namespace plat
