/*
 * Scans the loaded sample trace once and answers trace requests from the result. BuildIndexLists
 * and BuildPerSampleTable are alternatives: both reset the scan state and write to the same buffer
 * from its start, so the later one replaces the earlier. Each walks the samples, adds up their
 * time deltas and notes the trigger time and the gaps around it. SampleRange takes its time from
 * the block times of the first, TimedSamples needs the table of the second. Reserve has to succeed
 * before either build does anything.
 */
#include "plugins/simulator/TraceMemory.h"

#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/Kvt715Channels.h"

#include "comm/DeviceCommands.h"
#include "model/TimeTag.h"

#include <cstring>
#include <new>

namespace sim {

using qb::comm::WriteLe32;

namespace {

// Stores the low word first, so the eight bytes form one little-endian 64-bit value.
void Put64(std::uint8_t* p, std::uint64_t v)
{
    WriteLe32(p, static_cast<std::uint32_t>(v));
    WriteLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// An open run of consecutive samples that meet a condition.
struct Run {
    bool open = false;
    std::uint32_t first = 0;
    std::uint32_t length = 0;
};

} // namespace

bool CTraceMemory::Reserve()
{
    if (buffer_)
        return true;
    // The non-throwing new turns a lack of memory into a null pointer, which the caller sees as
    // false.
    buffer_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
    if (!buffer_)
        return false;
    std::memset(buffer_.get(), 0, kBufferSize);   // commit every page now
    return true;
}

bool CTraceMemory::Owns(const void* p) const
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    return buffer_ && b >= buffer_.get() && b < buffer_.get() + kBufferSize;
}

std::uint64_t CTraceMemory::Delta(std::uint32_t exponent, std::uint32_t mantissa, std::uint32_t timeBase)
{
    if (IsGap(exponent, mantissa))
        return 0;
    // Packs the exponent above the 12-bit mantissa: exponent 2 and mantissa 5 become tag 0x2005.
    return DecodeTimeTag(static_cast<std::uint16_t>(((exponent & 15u) << 12) | (mantissa & 0xFFFu)), timeBase);
}

void CTraceMemory::Store(int list, const Entry& e)
{
    std::uint32_t& n = listCount_[list];
    // A full list drops further entries. The capacity keeps it clear of its neighbour: 4 + 8 *
    // 0xFFFFE bytes is 0x7FFFF4, just below the next list at 0x800000.
    if (n >= kListCapacity[list])
        return;
    // Entries follow the list's count word, so entry 3 of list 1 lies at 0x800000 + 4 + 24 =
    // 0x80001C.
    std::uint8_t* at = buffer_.get() + kListOffset[list] + 4 + 8ull * n;
    WriteLe32(at, e.first);
    WriteLe32(at + 4, e.length);
    ++n;
}

void CTraceMemory::WriteCounts()
{
    for (int list = 0; list < kListCount; ++list)
        WriteLe32(buffer_.get() + kListOffset[list], listCount_[list]);
}

// Leaves haveLists_ alone; each builder sets it to match what it writes.
void CTraceMemory::ResetScan()
{
    for (auto& n : listCount_)
        n = 0;
    blockTimes_.clear();
    lastGapBeforeTrigger_ = -1;
    firstGapAfterTrigger_ = -1;
    triggerTime_ = 0;
    perSampleCount_ = 0;
}

void CTraceMemory::BuildIndexLists()
{
    if (!buffer_)
        return;
    ResetScan();
    haveLists_ = true;
    const CAnalyzerHW& hw = *hardware_;
    const bool vme = hw.busMode == 2;
    const bool pcix = hw.busMode == 1;
    const bool transfer = hw.samplingMode == 0;
    const bool timing = hw.samplingMode == 1;
    const std::uint32_t depth = hw.reader ? hw.depth : 0;
    blockTimes_.reserve(depth / 1024 + 1);

    CKvt715Channels ch;
    std::uint64_t time = 0;
    // Covers activity already under way at sample 0, so what precedes the first start is stored as
    // an entry beginning at 0.
    Entry open{0, 0};
    Run idle, wait, completion, response;
    std::uint32_t lastStart = 0;
    bool armed = false;

    // Extends a run while the condition holds and stores it at the first sample where it fails.
    // Calling it with false after the loop therefore flushes a run that reaches the end of the
    // trace.
    auto track = [this](Run& run, bool on, std::uint32_t p, int list) {
        if (on) {
            if (!run.open)
                run = Run{true, p, 0};
            ++run.length;
        } else if (run.open) {
            Store(list, Entry{run.first, run.length});
            run.open = false;
        }
    };

    for (std::uint32_t p = 0; p < depth; ++p) {
        const std::uint8_t* sample = hw.Sample(p);
        if (!sample)
            break;
        ch.Load(sample);
        // Taken before this sample's own delta is added: entry 1 holds the deltas of samples 1 to
        // 1023.
        if (p % 1024 == 0)
            blockTimes_.push_back(time);
        // The delta of sample 0 has no earlier sample to count from, so time starts at 0.
        if (p >= 1) {
            const std::uint32_t e = vme ? ch.VmeExponent() : ch.PciExponent();
            const std::uint32_t m = vme ? ch.VmeMantissa() : ch.PciMantissa();
            // A gap adds no time. Before the trigger the latest gap wins, from the trigger sample
            // onwards the first one is kept.
            if (IsGap(e, m)) {
                if (p < hw.triggerSample)
                    lastGapBeforeTrigger_ = static_cast<std::int32_t>(p);
                else if (firstGapAfterTrigger_ == -1)
                    firstGapAfterTrigger_ = static_cast<std::int32_t>(p);
            } else {
                time += Delta(e, m, hw.timeBase);
            }
        }
        if (p == hw.triggerSample)
            triggerTime_ = time;

        if (vme) {
            // A zero marker arms the search and a later non-zero one opens a transaction. Timing
            // mode then disarms until the next zero, while other modes stay armed: markers 0, 1, 1
            // give one transaction in timing mode and two otherwise.
            if (ch.VmeCycleMarker() == 0) {
                armed = true;
            } else if (armed) {
                if (p != 0)
                    Store(kTransactions, open);
                open = Entry{p, 0};
                if (timing)
                    armed = false;
            }
            const std::uint32_t either = ch.VmeL139OrL140();
            if (ch.VmeLine(137) == 0 && ch.VmeLine(138) == 1 && either == 1)
                ++open.length;
            const bool quiet = ch.VmeLine(134) && ch.VmeLine(135) && ch.VmeLine(136) && ch.VmeLine(137) &&
                               ch.VmeLine(138) && either;
            track(idle, p >= 1 && quiet, p, kIdles);
            // The PCI signal tests below do not apply to VME samples.
            continue;
        }

        const bool start = ch.StartFlag() != 0;
        const std::uint32_t frame = ch.Frame(), irdy = ch.Irdy(), devsel = ch.Devsel(), trdy = ch.Trdy();
        if (start) {
            if (p != 0)
                Store(kTransactions, open);
            // In transfer mode the start sample itself counts towards the length; otherwise only
            // later samples with devsel, trdy and irdy all low do.
            open = Entry{p, transfer ? 1u : 0u};
        } else if (!devsel && !trdy && !irdy) {
            ++open.length;
        }
        track(idle, frame && irdy && !ch.StatusB(), p, kIdles);
        // A wait is a non-start sample where frame is low with neither side ready, or where
        // exactly one of irdy and trdy is low. PCI-X also excludes samples with StatusA set.
        const bool waiting = !start && (!pcix || !ch.StatusA()) && ((!frame && irdy && trdy) || (irdy != trdy));
        track(wait, waiting, p, kWaits);
        if (pcix) {
            if (completion.open) {
                if (start) {
                    Store(kSplitCompletions, Entry{completion.first, completion.length});
                    completion.open = false;
                } else {
                    ++completion.length;
                }
            } else if (start && ch.Command() == 12) {
                // The length counts from the start sample up to the one before the next start:
                // starts at 10 and 18 give {10, 8}.
                completion = Run{true, p, 1};
            }
            if (response.open) {
                if (start) {
                    Store(kSplitResponses, Entry{response.first, response.length});
                    response.open = false;
                } else {
                    ++response.length;
                }
            } else if (!irdy && devsel && ch.Stop() && !trdy) {
                // The response shows only partway through its transaction, so the run is dated
                // back to the last start: start 10 seen at 14 gives length 5, and it grows until
                // the next start.
                response = Run{true, lastStart, p - lastStart + 1};
            }
        }
        if (start)
            lastStart = p;
    }
    // Nothing closes the runs still open at the end of the trace, so they are stored here. The
    // open transaction is stored unconditionally, which gives an empty trace one entry {0, 0}.
    Store(kTransactions, open);
    track(idle, false, 0, kIdles);
    track(wait, false, 0, kWaits);
    if (completion.open)
        Store(kSplitCompletions, Entry{completion.first, completion.length});
    if (response.open)
        Store(kSplitResponses, Entry{response.first, response.length});
    // Must follow the last Store, since the counts live outside the buffer until now.
    WriteCounts();
}

void CTraceMemory::BuildPerSampleTable()
{
    if (!buffer_)
        return;
    ResetScan();
    // The table starts at offset 0 and overwrites the lists, so ListReply must stop handing them
    // out.
    haveLists_ = false;
    const CAnalyzerHW& hw = *hardware_;
    const bool vme = hw.busMode == 2;
    std::uint32_t depth = hw.reader ? hw.depth : 0;
    if (depth > kPerSampleCapacity)
        depth = kPerSampleCapacity;
    CKvt715Channels ch;
    std::uint64_t time = 0;
    for (std::uint32_t p = 0; p < depth; ++p) {
        const std::uint8_t* sample = hw.Sample(p);
        if (!sample)
            break;
        ch.Load(sample);
        Put64(buffer_.get() + 8ull * p, time);
        ++perSampleCount_;
        if (p >= 1) {
            const std::uint32_t e = vme ? ch.VmeExponent() : ch.PciExponent();
            const std::uint32_t m = vme ? ch.VmeMantissa() : ch.PciMantissa();
            if (IsGap(e, m)) {
                if (p < hw.triggerSample)
                    lastGapBeforeTrigger_ = static_cast<std::int32_t>(p);
                else if (firstGapAfterTrigger_ == -1)
                    firstGapAfterTrigger_ = static_cast<std::int32_t>(p);
            } else {
                // Time base 1 is used here, whereas the index scan uses the hardware's.
                time += Delta(e, m, 1);
            }
        }
        if (p == hw.triggerSample)
            triggerTime_ = time;
    }
}

void CTraceMemory::TraceHeader(std::uint8_t out[64]) const
{
    const CAnalyzerHW& hw = *hardware_;
    std::memset(out, 0, 64);
    WriteLe32(out + 0, 0);
    WriteLe32(out + 4, 2);
    WriteLe32(out + 8, hw.busMode);
    WriteLe32(out + 12, 32);
    WriteLe32(out + 16, hw.depth);
    WriteLe32(out + 20, hw.triggerSample);
    // With no gap found, -1 goes out as 0xFFFFFFFF.
    WriteLe32(out + 24, static_cast<std::uint32_t>(lastGapBeforeTrigger_));
    WriteLe32(out + 28, static_cast<std::uint32_t>(firstGapAfterTrigger_));
    WriteLe32(out + 32, hw.timeBase);
    WriteLe32(out + 36, hw.samplingMode);
    WriteLe32(out + 40, hw.extraWord);
}

const std::uint8_t* CTraceMemory::ListReply(int list, std::uint32_t* length) const
{
    *length = 0;
    if (!buffer_ || !haveLists_ || list < 0 || list >= kListCount)
        return nullptr;
    const std::uint32_t state = hardware_->runState;
    // In other run states only the count word is sent. A whole list of 3 entries takes 4 + 24 = 28
    // bytes.
    const bool whole = state == 2 || state == 3 || state == 4;
    *length = whole ? 4 + 8 * listCount_[list] : 4;
    return buffer_.get() + kListOffset[list];
}

void CTraceMemory::ClipRange(std::uint32_t& first, std::uint32_t& last, std::uint32_t& count) const
{
    const std::uint32_t depth = hardware_->reader ? hardware_->depth : 0;
    count = 0;
    // A first equal to depth passes this test but ends with count 0 below, because last is cut to
    // depth - 1.
    if (depth == 0 || first > depth) {
        first = last = 0;
        return;
    }
    if (last >= depth)
        last = depth - 1;
    if (last < first)
        return;
    count = last - first + 1;
}

namespace {
// The sink keeps a reference, so the vector must outlive it; each call replaces the vector's
// contents.
CTraceMemory::PayloadSink VectorSink(std::vector<std::uint8_t>& out)
{
    return [&out](std::size_t size) {
        out.assign(size, 0);
        return out.data();
    };
}
} // namespace

bool CTraceMemory::SampleRange(std::uint32_t first, std::uint32_t last, std::vector<std::uint8_t>& out) const
{
    return SampleRange(first, last, VectorSink(out));
}

bool CTraceMemory::TimedSamples(std::uint32_t first, std::uint32_t last, std::vector<std::uint8_t>& out) const
{
    return TimedSamples(first, last, VectorSink(out));
}

bool CTraceMemory::SampleRange(std::uint32_t first, std::uint32_t last, const PayloadSink& sink) const
{
    std::uint32_t count = 0;
    ClipRange(first, last, count);
    const std::uint32_t width = hardware_->sampleWidth;
    if (count && width && static_cast<std::uint64_t>(count) * width > kMaxReply - 16) {
        // The host link carries at most kMaxReply bytes: the range ends earlier.
        count = (kMaxReply - 16) / width;
        last = first + count - 1;
    }
    std::uint64_t time = 0;
    // This is the time of the 1024-sample block, not of first itself: first 3000 takes the entry
    // of sample 2048. Blocks earlier than the trigger wrap to the two's complement of a negative
    // time. After a per-sample build there are no block times and it stays 0.
    if (first / 1024 < blockTimes_.size())
        time = blockTimes_[first / 1024] - triggerTime_;
    std::uint8_t* out = sink(16 + static_cast<std::size_t>(count) * width);
    if (!out)
        return false;
    Put64(out, time);
    WriteLe32(out + 8, first);
    WriteLe32(out + 12, last);
    // Straight from the loaded records into the reply, a run at a time.
    return hardware_->CopySamples(first, count, out + 16);
}

bool CTraceMemory::TimedSamples(std::uint32_t first, std::uint32_t last, const PayloadSink& sink) const
{
    std::uint32_t count = 0;
    ClipRange(first, last, count);
    const std::uint32_t table = perSampleCount_;
    std::uint32_t n = 0;
    // An index list build resets the table count to 0, so the reply is then just the 16-byte head.
    if (table == 0 || first >= table) {
        first = last = 0;
    } else {
        if (last >= table)
            last = table - 1;
        n = count && last >= first ? last - first + 1 : 0;
    }
    const std::uint32_t width = hardware_->sampleWidth;
    // Each record is 8 time bytes plus the sample; with a width of 24 at most 655359 records fit.
    if (n && static_cast<std::uint64_t>(n) * (8 + width) > kMaxReply - 16) {
        n = (kMaxReply - 16) / (8 + width);
        last = first + n - 1;
    }
    std::uint8_t* out = sink(16 + static_cast<std::size_t>(n) * (8 + width));
    if (!out)
        return false;
    // The head's time is 0 because each record carries its own, relative to the trigger.
    Put64(out, 0);
    WriteLe32(out + 8, first);
    WriteLe32(out + 12, last);
    std::uint8_t* at = out + 16;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* sample = hardware_->Sample(first + i);
        if (!sample)
            return false;
        const std::uint8_t* entry = buffer_.get() + 8ull * (first + i);
        const std::uint64_t t = qb::comm::ReadLe32(entry) | (std::uint64_t(qb::comm::ReadLe32(entry + 4)) << 32);
        Put64(at, t - triggerTime_);
        std::memcpy(at + 8, sample, width);
        at += 8 + width;
    }
    return true;
}

bool CTraceMemory::SearchFirst(std::uint32_t start, bool wrap, bool backward, std::uint32_t* hit) const
{
    const std::uint32_t depth = hardware_->reader ? hardware_->depth : 0;
    *hit = 0;
    if (depth == 0)
        return false;
    // Every probe matches: the first probed sample of the first pass that
    // probes anything is the hit.
    if (backward || start < depth) {
        *hit = start;
        return true;
    }
    if (wrap) {
        *hit = 0;   // forward from beyond the end: the wrapped pass begins at 0
        return true;
    }
    return false;
}

void CTraceMemory::SearchAll(std::uint32_t start, bool wrap, bool backward, std::vector<std::uint32_t>& hits,
                             std::int32_t* firstPass) const
{
    hits.clear();
    *firstPass = -1;
    const std::uint32_t depth = hardware_->reader ? hardware_->depth : 0;
    if (depth == 0)
        return;
    // Leaves 12 bytes of the largest reply free; hits beyond the cap are dropped without notice.
    const std::size_t cap = (kMaxReply - 12) / 4;
    auto add = [&](std::uint32_t p) {
        if (hits.size() < cap)
            hits.push_back(p);
    };
    if (!backward) {
        for (std::uint64_t p = start; p < depth; ++p)
            add(static_cast<std::uint32_t>(p));
        // Records how many hits precede the wrapped pass. With depth 10 and start 7, hits 7, 8, 9
        // give 3, then 0 to 6 follow.
        if (wrap) {
            *firstPass = static_cast<std::int32_t>(hits.size());
            for (std::uint32_t p = 0; p < start && p < depth; ++p)
                add(p);
        }
    } else {
        const std::uint32_t from = start < depth ? start : depth - 1;
        // The signed index lets the loop end after sample 0.
        for (std::int64_t p = from; p >= 0; --p)
            add(static_cast<std::uint32_t>(p));
        if (wrap) {
            *firstPass = static_cast<std::int32_t>(hits.size());
            // Stops above start so no sample is hit twice: depth 10 and start 3 give 3 to 0, then
            // 9 to 4. A start beyond the trace leaves this pass empty.
            for (std::int64_t p = static_cast<std::int64_t>(depth) - 1; p > static_cast<std::int64_t>(start); --p)
                add(static_cast<std::uint32_t>(p));
        }
    }
}

} // namespace sim
