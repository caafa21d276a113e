#pragma once
// A bounded cache of fixed-size pages over one CTraceFile: what the views,
// the tables and the workers read of a trace goes through it, so a trace of
// any size is read with positioned reads and never mapped (a mapping of a
// file cut short by another program turns into SIGBUS). Records and table
// entries are small; a page holds many of them, so sequential reads hit.
//
// The cache is guarded by the file's own recursive lock (CTraceFile::Lock):
// holding that lock around several reads keeps them consistent, and the
// lock order stays that of the file.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class CTraceFile;

class CTracePageCache {
public:
    static constexpr std::size_t kDefaultPageSize = 64 * 1024;
    static constexpr std::size_t kDefaultPageCount = 64;   // 4 MiB

    struct Stats {
        std::uint64_t hits = 0;     // page look-ups served from memory
        std::uint64_t misses = 0;   // page look-ups that read the file
    };

    // The file is not owned and must outlive the cache. pageSize and
    // pageCount are at least 1.
    explicit CTracePageCache(CTraceFile* file, std::size_t pageSize = kDefaultPageSize,
                             std::size_t pageCount = kDefaultPageCount);
    CTracePageCache(const CTracePageCache&) = delete;
    CTracePageCache& operator=(const CTracePageCache&) = delete;

    // Copies length bytes at offset. False when they reach past the end of
    // the file (empty error text) or a read fails (the file's error text).
    bool Read(std::uint64_t offset, void* buffer, std::size_t length);
    // Writes through to the file; cached pages of the range are dropped.
    bool Write(std::uint64_t offset, const void* data, std::size_t length);
    // Drops every cached page (after the file changed behind the cache).
    void Invalidate();

    Stats GetStats() const;
    void ResetStats();
    std::size_t GetPageSize() const { return pageSize_; }
    std::size_t GetPageCount() const { return pageCount_; }
    CTraceFile* GetFile() const { return file_; }
    std::string GetErrorText() const;

private:
    struct Page {
        std::uint64_t index = 0;
        std::vector<std::uint8_t> bytes;   // shorter than a page at the end of the file
    };
    // The page, read when missing; null (error text set) when it cannot be read.
    const Page* Fetch(std::uint64_t index, std::size_t needed);
    void Drop(std::uint64_t firstIndex, std::uint64_t lastIndex);

    CTraceFile* file_;
    std::size_t pageSize_;
    std::size_t pageCount_;
    std::list<Page> pages_;   // most recently used first
    std::unordered_map<std::uint64_t, std::list<Page>::iterator> byIndex_;
    Stats stats_;
    std::string error_;
};
