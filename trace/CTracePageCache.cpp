#include "trace/CTracePageCache.h"

#include <algorithm>
#include <cstring>

CTracePageCache::CTracePageCache(Reader reader, std::uint32_t pageSize, std::uint32_t pageCount)
    : reader_(std::move(reader)), pageSize_(pageSize ? pageSize : kDefaultPageSize),
      pageCount_(pageCount ? pageCount : 1)
{
}

void CTracePageCache::SetLimit(std::uint64_t limit)
{
    if (limit != limit_)
        Clear();
    limit_ = limit;
}

const std::uint8_t* CTracePageCache::PageBytes(std::uint64_t index, std::uint32_t& available)
{
    if (auto it = pages_.find(index); it != pages_.end()) {
        ++hits_;
        lru_.splice(lru_.begin(), lru_, it->second);
        available = static_cast<std::uint32_t>(it->second->bytes.size());
        return it->second->bytes.data();
    }
    ++misses_;
    const std::uint64_t start = index * pageSize_;
    if (start >= limit_)
        return nullptr;
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(pageSize_, limit_ - start));
    Page page;
    page.index = index;
    // Reuse the oldest page's buffer when the cache is full.
    if (pages_.size() >= pageCount_) {
        Page& oldest = lru_.back();
        pages_.erase(oldest.index);
        page.bytes.swap(oldest.bytes);
        lru_.pop_back();
    }
    page.bytes.resize(length);
    if (!reader_ || !reader_(start, page.bytes.data(), length))
        return nullptr;
    lru_.push_front(std::move(page));
    pages_[index] = lru_.begin();
    available = length;
    return lru_.front().bytes.data();
}

bool CTracePageCache::Read(std::uint64_t position, void* buffer, std::uint32_t length)
{
    if (length == 0)
        return position <= limit_;
    if (position > limit_ || length > limit_ - position)
        return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        const std::uint64_t index = position / pageSize_;
        const auto offset = static_cast<std::uint32_t>(position % pageSize_);
        std::uint32_t available = 0;
        const std::uint8_t* bytes = PageBytes(index, available);
        if (!bytes || available <= offset)
            return false;
        const std::uint32_t n = std::min(length, available - offset);
        std::memcpy(out, bytes + offset, n);
        out += n;
        position += n;
        length -= n;
    }
    return true;
}

void CTracePageCache::Invalidate(std::uint64_t position, std::uint64_t length)
{
    if (length == 0 || pages_.empty())
        return;
    const std::uint64_t firstPage = position / pageSize_;
    const std::uint64_t lastPage = (position + length - 1) / pageSize_;
    if (lastPage - firstPage + 1 > pages_.size()) {
        for (auto it = lru_.begin(); it != lru_.end();) {
            if (it->index >= firstPage && it->index <= lastPage) {
                pages_.erase(it->index);
                it = lru_.erase(it);
            } else {
                ++it;
            }
        }
        return;
    }
    for (std::uint64_t p = firstPage; p <= lastPage; ++p)
        if (auto it = pages_.find(p); it != pages_.end()) {
            lru_.erase(it->second);
            pages_.erase(it);
        }
}

void CTracePageCache::Clear()
{
    pages_.clear();
    lru_.clear();
}
