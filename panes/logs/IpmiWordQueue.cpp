/*
 * Hands words from one thread to another in order, with each method holding the mutex for its
 * whole body. When room runs short, Push keeps the front of the batch and counts the rest as
 * dropped.
 */
#include "panes/logs/IpmiWordQueue.h"

#include <algorithm>
#include <utility>

namespace logs {

bool CIpmiWordQueue::Push(const std::vector<std::uint16_t>& words)
{
    std::lock_guard lock(mutex_);
    const std::size_t room = cap_ > words_.size() ? cap_ - words_.size() : 0;
    const std::size_t n = std::min(room, words.size());
    words_.insert(words_.end(), words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n));
    dropped_ += words.size() - n;
    return n > 0;
}

std::vector<std::uint16_t> CIpmiWordQueue::Take(std::size_t max)
{
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(max, words_.size());
    std::vector<std::uint16_t> out(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(n));
    words_.erase(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::uint64_t CIpmiWordQueue::TakeDropped()
{
    std::lock_guard lock(mutex_);
    // Reading and zeroing under one lock means no drop is lost or reported twice.
    return std::exchange(dropped_, 0);
}

void CIpmiWordQueue::Clear()
{
    std::lock_guard lock(mutex_);
    // The dropped count survives, so TakeDropped still reports earlier losses.
    words_.clear();
}

std::size_t CIpmiWordQueue::Size() const
{
    std::lock_guard lock(mutex_);
    return words_.size();
}

} // namespace logs
