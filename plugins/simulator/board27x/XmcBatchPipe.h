#pragma once
// Batches made on a thread of their own and taken in order by one consumer,
// through a ring of a few slots: the thread fills the next slots while the
// consumer reads the one before, and waits when all of them are full. When
// no thread can be started, the consumer fills each batch itself as it asks
// for it (the same batches, in the same order).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace sim {

// Tests only: bit n set makes the nth pipe started from now on (counting
// from 0) find no thread to start, as when the system has none to give;
// each start uses up one bit.
inline std::atomic<std::uint32_t> xmcPipeStartFailures{0};

template <typename Batch, std::size_t Slots = 4>
class XmcBatchPipe {
public:
    XmcBatchPipe() = default;
    XmcBatchPipe(const XmcBatchPipe&) = delete;
    XmcBatchPipe& operator=(const XmcBatchPipe&) = delete;
    ~XmcBatchPipe() { Stop(); }

    // Starts the thread: fill(batch, quit) fills one batch and is true while
    // more follow (the batch it filled when false is still handed over). It
    // should look at quit now and then and give up when it is set.
    using Fill = std::function<bool(Batch&, const std::atomic<bool>&)>;
    void Start(Fill fill)
    {
        fill_ = std::move(fill);
        try {
            const std::uint32_t failures = xmcPipeStartFailures.load();
            if (failures) {
                xmcPipeStartFailures.store(failures >> 1);
                if (failures & 1)
                    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            thread_ = std::thread([this] { Produce(); });
        } catch (const std::system_error&) {
            onCaller_ = true;
        }
    }

    // The next batch, once it is filled (the one taken before is given back);
    // null after the last.
    Batch* Next()
    {
        if (onCaller_) {
            if (finished_ || !fill_)
                return nullptr;
            finished_ = !fill_(slots_[0], quit_);
            return &slots_[0];
        }
        if (holding_) {
            freed_.fetch_add(1, std::memory_order_release);
            freed_.notify_one();
            holding_ = false;
        }
        if (finished_ || !thread_.joinable())
            return nullptr;
        for (std::uint64_t p = produced_.load(std::memory_order_acquire); p <= taken_;
             p = produced_.load(std::memory_order_acquire))
            produced_.wait(p, std::memory_order_acquire);
        const std::size_t slot = static_cast<std::size_t>(taken_ % Slots);
        ++taken_;
        holding_ = true;
        finished_ = last_[slot];
        return &slots_[slot];
    }

    // Ends the thread (an unfinished batch is dropped).
    void Stop()
    {
        if (!thread_.joinable())
            return;
        quit_.store(true);
        freed_.fetch_add(Slots, std::memory_order_release);
        freed_.notify_all();
        thread_.join();
    }

private:
    void Produce()
    {
        for (std::uint64_t k = 0;; ++k) {
            for (std::uint64_t f = freed_.load(std::memory_order_acquire); k - f >= Slots;
                 f = freed_.load(std::memory_order_acquire)) {
                if (quit_.load())
                    return;
                freed_.wait(f, std::memory_order_acquire);
            }
            if (quit_.load())
                return;
            const std::size_t slot = static_cast<std::size_t>(k % Slots);
            const bool more = fill_(slots_[slot], quit_);
            if (quit_.load())
                return;
            last_[slot] = !more;
            produced_.store(k + 1, std::memory_order_release);
            produced_.notify_one();
            if (!more)
                return;
        }
    }

    std::array<Batch, Slots> slots_{};
    std::array<bool, Slots> last_{};   // the batch of the slot is the last one
    std::atomic<std::uint64_t> produced_{0};   // batches handed over
    std::atomic<std::uint64_t> freed_{0};      // batches given back
    std::atomic<bool> quit_{false};
    // The consumer's side.
    std::uint64_t taken_ = 0;
    bool holding_ = false;
    bool finished_ = false;
    bool onCaller_ = false;   // no thread: Next fills the batches
    Fill fill_;
    std::thread thread_;
};

} // namespace sim
