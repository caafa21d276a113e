#pragma once
// A job that a trace hands to its cache worker: a save, an export, a search
// or a compare. The worker runs one at a time, once the whole trace is
// there, and deletes it afterwards. Abort may come from any thread; a
// running job checks IsAborted and returns early.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CTraceCacheWorker;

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

    // Whoever ends the job first (the job with its result, a cancel or the
    // trace's end with the aborted message) claims the end; only the one
    // that gets true posts, so a job ends with exactly one message.
    bool ClaimEnd() { return !endClaimed_.exchange(true, std::memory_order_acq_rel); }

    // The percent of done in total (single precision, truncated; 0 for a
    // total of 0), or -1 when nothing is to be posted: above 100, aborted,
    // or the same as the last one posted through lastPosted (program-wide).
    int PercentToPost(std::atomic<int>& lastPosted, std::uint64_t done, std::uint64_t total) const
    {
        int percent = 0;
        if (total != 0)
            percent = static_cast<int>(static_cast<float>(done) / static_cast<float>(total) * 100.0f);
        if (percent > 100 || IsAborted() || lastPosted.exchange(percent) == percent)
            return -1;
        return percent;
    }

    // A search job's results and the index it wrapped at; the worker posts
    // both (the wrap index last) after Run.
    std::vector<std::uint32_t>& Results() { return results_; }
    std::uint32_t GetWrapIndex() const { return wrapIndex_; }
    void SetWrapIndex(std::uint32_t index) { wrapIndex_ = index; }
    // Whether the worker posts the results of a search that was aborted
    // (those found before the abort); the analyzer's searches post none.
    virtual bool PostsResultsWhenAborted() const { return false; }

    // The end of a search, through the worker of its trace:
    // WM_TRACE_SEARCH_ABORTED when aborted, else WM_TRACE_SEARCH_FAILED with
    // the error text (none when empty) when failed, else `message` with
    // `count` in lParam.
    void PostSearchEnd(CTraceCacheWorker& worker, std::uint32_t message, bool failed, const std::string& error,
                       std::size_t count) const;

    // Reads from a trace that may still be loading: read() again, a short
    // wait apart, until it succeeds (1), the job is aborted (0) or the trace
    // cannot give more (-1: its load failed, it ends, or it is complete and
    // still cannot give the record).
    template <class Trace, class Read>
    int ReadWhileLoading(const Trace& trace, Read&& read) const
    {
        while (!read()) {
            if (IsAborted())
                return 0;
            if (trace.IsFailed() || trace.IsComplete() || trace.IsStopRequested())
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 1;
    }

private:
    std::atomic<bool> aborted_{false};
    std::atomic<bool> endClaimed_{false};
    std::vector<std::uint32_t> results_;
    std::uint32_t wrapIndex_ = 0xFFFFFFFFu;   // none: the search did not wrap
};
