#pragma once
// The simulated trace memory of the 25x board: one 24 MB buffer, reserved
// with the analyzer, that holds the five index lists (or the per-sample
// time table) derived from the loaded sample trace, the running times of
// every 1024th sample, and the trace replies built from them. Used on the
// analyzer thread; list replies point into the buffer.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sim {

class CAnalyzerHW;

class CTraceMemory {
public:
    static constexpr std::uint32_t kBufferSize = 0x1800000;
    static constexpr std::uint32_t kPerSampleCapacity = kBufferSize / 8;
    static constexpr std::uint32_t kMaxReply = 0x1400000;   // the host link's payload limit
    enum List : int { kTransactions = 0, kWaits = 1, kIdles = 2, kSplitResponses = 3, kSplitCompletions = 4 };
    static constexpr int kListCount = 5;
    static constexpr std::uint32_t kListOffset[kListCount] = {0, 0x800000, 0xC00000, 0x1000000, 0x1400000};
    static constexpr std::uint32_t kListCapacity[kListCount] = {0xFFFFE, 0x7FFFE, 0x7FFFE, 0x7FFFE, 0x7FFFE};

    explicit CTraceMemory(CAnalyzerHW* hardware) : hardware_(hardware) {}

    // Reserves the buffer; false when the memory is not there.
    bool Reserve();

    // Time of one sample's delta field in time-base units: 0 for the
    // overflow mark (exponent 15, mantissa 4095).
    static std::uint64_t Delta(std::uint32_t exponent, std::uint32_t mantissa, std::uint32_t timeBase);
    static bool IsGap(std::uint32_t exponent, std::uint32_t mantissa) { return exponent == 15 && mantissa == 4095; }

    void BuildIndexLists();
    void BuildPerSampleTable();

    // 301: the 64-byte trace header.
    void TraceHeader(std::uint8_t out[64]) const;
    // 302, 303, 304, 309, 310: the list (or its count word) inside the
    // buffer; null with *length 0 when no list exists (the reply is then
    // one zero word).
    const std::uint8_t* ListReply(int list, std::uint32_t* length) const;
    bool Owns(const void* p) const;

    // 305 and 315 payloads; false when a sample cannot be read (no reply).
    // The sink gives the memory of a payload of the size asked (null: none).
    using PayloadSink = std::function<std::uint8_t*(std::size_t)>;
    bool SampleRange(std::uint32_t first, std::uint32_t last, const PayloadSink& sink) const;
    bool TimedSamples(std::uint32_t first, std::uint32_t last, const PayloadSink& sink) const;
    bool SampleRange(std::uint32_t first, std::uint32_t last, std::vector<std::uint8_t>& out) const;
    bool TimedSamples(std::uint32_t first, std::uint32_t last, std::vector<std::uint8_t>& out) const;

    // Search passes; the simulated comparators match every sample.
    // First hit from start, backward or forward, wrapping when asked.
    bool SearchFirst(std::uint32_t start, bool wrap, bool backward, std::uint32_t* hit) const;
    // Every hit of both passes; *firstPass is -1 when no wrapped pass ran.
    void SearchAll(std::uint32_t start, bool wrap, bool backward, std::vector<std::uint32_t>& hits,
                   std::int32_t* firstPass) const;

    std::uint32_t ListCount(int list) const { return listCount_[list]; }
    bool HasLists() const { return haveLists_; }
    std::uint64_t TriggerTime() const { return triggerTime_; }
    const std::vector<std::uint64_t>& BlockTimes() const { return blockTimes_; }
    std::uint32_t PerSampleCount() const { return perSampleCount_; }
    std::int32_t GapBeforeTrigger() const { return lastGapBeforeTrigger_; }
    std::int32_t GapAfterTrigger() const { return firstGapAfterTrigger_; }

private:
    struct Entry {
        std::uint32_t first = 0;
        std::uint32_t length = 0;
    };
    void Store(int list, const Entry& e);
    void WriteCounts();
    void ResetScan();
    // Range of a sample read request clipped to the trace; count 0 when empty.
    void ClipRange(std::uint32_t& first, std::uint32_t& last, std::uint32_t& count) const;

    CAnalyzerHW* hardware_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint32_t listCount_[kListCount] = {};
    bool haveLists_ = false;
    std::vector<std::uint64_t> blockTimes_;
    std::uint64_t triggerTime_ = 0;
    std::int32_t lastGapBeforeTrigger_ = -1;
    std::int32_t firstGapAfterTrigger_ = -1;
    std::uint32_t perSampleCount_ = 0;
};

} // namespace sim
