/*
 * Passes CMessage pointers between threads through a ring with a write and a read position. Equal
 * positions mean empty, so one slot stays spare, and a push that would make them equal has to grow
 * the ring. Push works under the producer lock and Pop under the consumer lock, with the atomic
 * positions handing slots across. After construction the ring and its capacity are replaced only
 * under both locks, so holding either one is enough to read them.
 */
#include "comm/MessageQueue.h"

#include <new>

// Returns a null ring instead of throwing when memory is short. The slots are nulled here because
// new[] leaves plain pointers uninitialised.
CMessageQueue::Ring CMessageQueue::AllocateRing(std::size_t slots)
{
    Ring ring(new (std::nothrow) CMessage*[slots]);
    if (ring) {
        for (std::size_t i = 0; i < slots; ++i)
            ring[i] = nullptr;
    }
    return ring;
}

CMessageQueue::CMessageQueue(std::size_t capacity)
{
    if (capacity == 0)
        capacity = 1;
    ring_ = AllocateRing(capacity);
    // Capacity 0 records that no ring exists: Push tries the allocation again, and Pop reports the
    // queue as empty.
    capacity_ = ring_ ? capacity : 0;
}

CMessageQueue::~CMessageQueue()
{
    Close();
}

bool CMessageQueue::Push(CMessage* message)
{
    if (message == nullptr || IsClosed())
        return false;

    std::lock_guard producer(producerLock_);
    // Tested again under the lock: Close sets the flag before it waits for this lock, so a push
    // that passes here finishes before Close deletes the contents.
    if (IsClosed())
        return false;

    if (capacity_ == 0) {
        // The first ring could not be allocated; try again now.
        std::lock_guard consumer(consumerLock_);
        ring_ = AllocateRing(kDefaultCapacity);
        if (!ring_)
            return false;
        capacity_ = kDefaultCapacity;
        writeIndex_.store(0, std::memory_order_relaxed);
        readIndex_.store(0, std::memory_order_relaxed);
    }

    const std::size_t write = writeIndex_.load(std::memory_order_relaxed);
    std::size_t next = write + 1;
    if (next == capacity_)
        next = 0;

    // With 1024 slots, 1023 messages fit: the next push has write 1023 and next 0, which equals a
    // read position of 0, and goes on to grow. The release store comes after the slot is filled,
    // so Pop finds the pointer there once it sees the new position.
    if (next != readIndex_.load(std::memory_order_acquire)) {
        ring_[write] = message;
        writeIndex_.store(next, std::memory_order_release);
        return true;
    }

    // Full: the consumer must hold still while the ring grows.
    std::lock_guard consumer(consumerLock_);
    ring_[write] = message;
    // Pop may have freed a slot before the consumer lock was taken, so the test is repeated and
    // growth avoided.
    if (next != readIndex_.load(std::memory_order_acquire)) {
        writeIndex_.store(next, std::memory_order_release);
        return true;
    }
    if (!Grow()) {
        // Out of memory: the message stays with the caller, nothing changed.
        ring_[write] = nullptr;
        return false;
    }
    return true;
}

bool CMessageQueue::Grow()
{
    // Every slot is in use: the oldest at the read index, the newest at the
    // write index (just stored). Lay them out oldest first in a ring of
    // twice the size.
    const std::size_t oldCapacity = capacity_;
    const std::size_t newCapacity = oldCapacity * 2;
    Ring bigger = AllocateRing(newCapacity);
    if (!bigger)
        return false;
    const std::size_t read = readIndex_.load(std::memory_order_relaxed);
    std::size_t out = 0;
    // With 4 slots, read 2 and write 1, slots 2, 3, 0, 1 move to 0 to 3, and write becomes 4 of 8.
    for (std::size_t i = read; i < oldCapacity; ++i)
        bigger[out++] = ring_[i];
    for (std::size_t i = 0; i < read; ++i)
        bigger[out++] = ring_[i];
    ring_ = std::move(bigger);
    capacity_ = newCapacity;
    readIndex_.store(0, std::memory_order_relaxed);
    writeIndex_.store(oldCapacity, std::memory_order_release);
    return true;
}

bool CMessageQueue::Pop(CMessage*& message)
{
    if (IsClosed())
        return false;
    {
        std::lock_guard consumer(consumerLock_);
        if (IsClosed() || capacity_ == 0)
            return false;
        const std::size_t read = readIndex_.load(std::memory_order_relaxed);
        if (read != writeIndex_.load(std::memory_order_acquire)) {
            message = ring_[read];
            ring_[read] = nullptr;
            std::size_t next = read + 1;
            if (next == capacity_)
                next = 0;
            readIndex_.store(next, std::memory_order_release);
            return true;
        }
        if (capacity_ <= kDefaultCapacity)
            return false;
    }
    // Drained after a burst: give the memory back.
    std::lock_guard producer(producerLock_);
    std::lock_guard consumer(consumerLock_);
    // The consumer lock was dropped to keep the lock order, so a push may have come in between;
    // the ring is replaced only if it is still large and empty.
    if (!IsClosed() && capacity_ > kDefaultCapacity &&
        readIndex_.load(std::memory_order_relaxed) == writeIndex_.load(std::memory_order_relaxed))
        ShrinkToDefault();
    return false;
}

void CMessageQueue::ShrinkToDefault()
{
    Ring smaller = AllocateRing(kDefaultCapacity);
    if (!smaller)
        return;   // keep the large ring; it still works
    ring_ = std::move(smaller);
    capacity_ = kDefaultCapacity;
    readIndex_.store(0, std::memory_order_relaxed);
    writeIndex_.store(0, std::memory_order_release);
}

void CMessageQueue::DeleteQueued()
{
    if (capacity_ == 0)
        return;
    std::size_t read = readIndex_.load(std::memory_order_relaxed);
    const std::size_t write = writeIndex_.load(std::memory_order_relaxed);
    while (read != write) {
        // The queue owns what it holds: every entry is deleted, also one
        // whose header fields would fail the receive check.
        delete ring_[read];
        ring_[read] = nullptr;
        if (++read == capacity_)
            read = 0;
    }
    readIndex_.store(0, std::memory_order_relaxed);
    writeIndex_.store(0, std::memory_order_release);
}

void CMessageQueue::Clear()
{
    if (IsClosed())
        return;
    std::lock_guard producer(producerLock_);
    std::lock_guard consumer(consumerLock_);
    if (IsClosed())
        return;
    DeleteQueued();
    if (capacity_ > kDefaultCapacity)
        ShrinkToDefault();
}

void CMessageQueue::Close()
{
    closed_.store(true, std::memory_order_release);
    std::lock_guard producer(producerLock_);
    std::lock_guard consumer(consumerLock_);
    DeleteQueued();
}

bool CMessageQueue::IsEmpty() const
{
    return readIndex_.load(std::memory_order_acquire) == writeIndex_.load(std::memory_order_acquire);
}

std::size_t CMessageQueue::Capacity() const
{
    std::lock_guard producer(producerLock_);
    return capacity_;
}

std::size_t CMessageQueue::Count() const
{
    std::lock_guard producer(producerLock_);
    std::lock_guard consumer(consumerLock_);
    const std::size_t read = readIndex_.load(std::memory_order_relaxed);
    const std::size_t write = writeIndex_.load(std::memory_order_relaxed);
    // Wrapped case: capacity 8, read 6 and write 1 give 8 - 6 + 1 = 3 messages.
    return write >= read ? write - read : capacity_ - read + write;
}
