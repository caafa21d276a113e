#pragma once
// One table of a trace file (the header data list or a filter), read on
// demand: the entries stay in the file and each look-up reads the few it
// needs through the page cache. Entries ascend by first sample; Find is a
// binary search of O(log n) entry reads. CheckOrder streams once over the
// whole table (the worker does that after a file opened) and refuses one
// whose entries do not ascend.

#include "trace/CTracePageCache.h"
#include "trace/TraceFileFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

template <class Entry>
class CTraceTable {
public:
    CTraceTable() = default;
    // count entries of Entry::kSize bytes at offset; pages not owned (null
    // gives an empty table).
    CTraceTable(CTracePageCache* pages, std::uint64_t offset, std::uint32_t count)
        : pages_(pages), offset_(offset), count_(pages ? count : 0)
    {
    }

    std::uint32_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    std::uint64_t GetOffset() const { return offset_; }

    // Entry i; false (entry untouched) outside the table or when the read fails.
    bool GetAt(std::uint32_t i, Entry& entry) const
    {
        if (i >= count_)
            return false;
        std::uint8_t bytes[Entry::kSize];
        if (!pages_->Read(offset_ + std::uint64_t(i) * Entry::kSize, bytes, Entry::kSize))
            return false;
        entry = Entry::FromBytes(bytes);
        return true;
    }

    // Entries [first, first + n) appended to out; false when any cannot be read.
    bool GetRange(std::uint32_t first, std::uint32_t n, std::vector<Entry>& out) const
    {
        if (first > count_ || n > count_ - first)
            return false;
        constexpr std::uint32_t kChunk = 512;
        std::uint8_t bytes[kChunk * Entry::kSize];
        for (std::uint32_t done = 0; done < n;) {
            const std::uint32_t take = n - done < kChunk ? n - done : kChunk;
            if (!pages_->Read(offset_ + std::uint64_t(first + done) * Entry::kSize, bytes, take * Entry::kSize))
                return false;
            for (std::uint32_t k = 0; k < take; ++k)
                out.push_back(Entry::FromBytes(bytes + k * Entry::kSize));
            done += take;
        }
        return true;
    }

    // The last entry whose first sample is <= sample (absolute number):
    // its index, or -1 when there is none or a read fails. Sound only on a
    // table whose order was checked.
    std::int64_t Find(std::uint32_t sample) const
    {
        std::int64_t low = 0, high = static_cast<std::int64_t>(count_) - 1, found = -1;
        while (low <= high) {
            const std::int64_t mid = low + (high - low) / 2;
            Entry e;
            if (!GetAt(static_cast<std::uint32_t>(mid), e))
                return -1;
            if (e.first <= sample) {
                found = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        return found;
    }

    // True when the entry found for sample covers it (first <= sample < first + count).
    bool Covers(std::uint32_t sample, Entry* entry = nullptr) const
    {
        const std::int64_t i = Find(sample);
        Entry e;
        if (i < 0 || !GetAt(static_cast<std::uint32_t>(i), e))
            return false;
        if (std::uint64_t(sample) - e.first >= e.count)
            return false;
        if (entry)
            *entry = e;
        return true;
    }

    // Streams over the table: true when every entry's first sample is above
    // the one before. progress (may be empty) gets the entries checked so
    // far now and then and stops the check by returning false. error gets
    // the file's text for a failed read, kUnsortedTableText for disorder,
    // and stays empty when progress stopped the check.
    bool CheckOrder(std::string& error, const std::function<bool(std::uint32_t)>& progress = {}) const
    {
        error.clear();
        constexpr std::uint32_t kChunk = 4096;
        std::vector<Entry> chunk;
        chunk.reserve(count_ < kChunk ? count_ : kChunk);
        std::uint64_t previous = 0;
        bool any = false;
        for (std::uint32_t done = 0; done < count_;) {
            const std::uint32_t take = count_ - done < kChunk ? count_ - done : kChunk;
            chunk.clear();
            if (!GetRange(done, take, chunk)) {
                error = pages_->GetErrorText();
                if (error.empty())
                    error = tracefile::kTruncatedText;
                return false;
            }
            for (const Entry& e : chunk) {
                if (any && e.first <= previous) {
                    error = tracefile::kUnsortedTableText;
                    return false;
                }
                previous = e.first;
                any = true;
            }
            done += take;
            if (progress && !progress(done))
                return false;
        }
        return true;
    }

private:
    CTracePageCache* pages_ = nullptr;
    std::uint64_t offset_ = 0;
    std::uint32_t count_ = 0;
};

using CHeaderDataTable = CTraceTable<HeaderDataReply_T>;
using CFilterTable = CTraceTable<FilterReply_T>;
