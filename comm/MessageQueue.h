// First-in first-out queue of device messages between threads.
//
// A growable ring of message pointers for one producer side and one consumer
// side working at the same time: pushes take only the producer lock unless
// the ring is full, pops take only the consumer lock unless they shrink a
// drained ring. The ring doubles when full and falls back to 1024 slots once
// drained; a push or pop never allocates otherwise. The queue owns the
// messages it holds. Lock order is always producer, then consumer.
#pragma once

#include "comm/Message.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

class CMessageQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 1024;

    // capacity 0 is taken as 1.
    explicit CMessageQueue(std::size_t capacity = kDefaultCapacity);
    ~CMessageQueue();   // closes and deletes the queued messages
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    // false (the caller keeps the message) when closed, the message is null
    // or the ring cannot grow; otherwise the queue owns it.
    bool Push(CMessage* message);
    // The oldest message, handed over to the caller; false when empty or closed.
    bool Pop(CMessage*& message);
    // Deletes every queued message and empties the queue.
    void Clear();
    // Refuses every later operation and deletes the queued messages.
    void Close();

    bool IsClosed() const { return closed_.load(std::memory_order_acquire); }
    bool IsEmpty() const;
    std::size_t Capacity() const;
    std::size_t Count() const;

private:
    using Ring = std::unique_ptr<CMessage*[]>;

    static Ring AllocateRing(std::size_t slots);
    bool Grow();                 // both locks held
    void ShrinkToDefault();      // both locks held, queue empty
    void DeleteQueued();         // both locks held

    mutable std::mutex producerLock_;
    mutable std::mutex consumerLock_;
    Ring ring_;
    std::size_t capacity_ = 0;
    std::atomic<std::size_t> writeIndex_{0};
    std::atomic<std::size_t> readIndex_{0};
    std::atomic<bool> closed_{false};
};
