#pragma once
// A job that a trace hands to its cache worker: a save, an export, a search
// or a compare. The worker runs one at a time, once the whole trace is
// there, and deletes it afterwards. Abort may come from any thread; a
// running job checks IsAborted and returns early.

#include <atomic>
#include <cstdint>
#include <vector>

class CTraceJob {
public:
    CTraceJob() = default;
    virtual ~CTraceJob() = default;
    CTraceJob(const CTraceJob&) = delete;
    CTraceJob& operator=(const CTraceJob&) = delete;

    // Runs on the cache worker under the cache's main lock.
    virtual void Run() = 0;

    void Abort() { aborted_.store(true, std::memory_order_release); }
    bool IsAborted() const { return aborted_.load(std::memory_order_acquire); }

    // A search job's results and the index it wrapped at; the worker posts
    // both (the wrap index last) after Run.
    std::vector<std::uint32_t>& Results() { return results_; }
    std::uint32_t GetWrapIndex() const { return wrapIndex_; }
    void SetWrapIndex(std::uint32_t index) { wrapIndex_ = index; }

private:
    std::atomic<bool> aborted_{false};
    std::vector<std::uint32_t> results_;
    std::uint32_t wrapIndex_ = 0;
};
