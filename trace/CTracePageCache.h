#pragma once
// A bounded cache of file pages in front of a trace file, for the reads of
// the views: samples and tables stay in the file and come in by positioned
// reads of whole pages, the least recently used page making room.
//
// The owner serialises the calls (the cache's file lock) and drops the pages
// that a write touches (Invalidate), so a page never shows stale bytes.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class CTracePageCache {
public:
    // Reads exactly length bytes at a position; false on any failure.
    using Reader = std::function<bool(std::uint64_t position, void* buffer, std::uint32_t length)>;

    static constexpr std::uint32_t kDefaultPageSize = 64 * 1024;
    static constexpr std::uint32_t kDefaultPageCount = 64;

    explicit CTracePageCache(Reader reader, std::uint32_t pageSize = kDefaultPageSize,
                             std::uint32_t pageCount = kDefaultPageCount);

    // The end of the readable bytes (the file size or the layout's end);
    // reads past it fail. Changing it drops the pages.
    void SetLimit(std::uint64_t limit);
    std::uint64_t GetLimit() const { return limit_; }

    // Copies length bytes at position; false when they pass the limit or a
    // page cannot be read.
    bool Read(std::uint64_t position, void* buffer, std::uint32_t length);
    // Drops every page that overlaps [position, position + length).
    void Invalidate(std::uint64_t position, std::uint64_t length);
    void Clear();

    std::uint64_t GetHits() const { return hits_; }
    std::uint64_t GetMisses() const { return misses_; }
    std::uint32_t GetPageSize() const { return pageSize_; }
    std::uint32_t GetPageCount() const { return pageCount_; }
    std::size_t GetResidentPages() const { return pages_.size(); }

private:
    struct Page {
        std::uint64_t index = 0;
        std::vector<std::uint8_t> bytes;
    };
    using PageList = std::list<Page>;

    const std::uint8_t* PageBytes(std::uint64_t index, std::uint32_t& available);

    Reader reader_;
    std::uint32_t pageSize_;
    std::uint32_t pageCount_;
    std::uint64_t limit_ = 0;
    PageList lru_;   // most recently used first
    std::unordered_map<std::uint64_t, PageList::iterator> pages_;
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
};
