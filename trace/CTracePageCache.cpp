#include "trace/CTracePageCache.h"

#include "trace/CTraceFile.h"

#include <algorithm>
#include <cstring>
#include <mutex>

CTracePageCache::CTracePageCache(CTraceFile* file, std::size_t pageSize, std::size_t pageCount)
    : file_(file), pageSize_(std::max<std::size_t>(pageSize, 1)), pageCount_(std::max<std::size_t>(pageCount, 1))
{
}

const CTracePageCache::Page* CTracePageCache::Fetch(std::uint64_t index, std::size_t needed)
{
    auto found = byIndex_.find(index);
    if (found != byIndex_.end()) {
        if (found->second->bytes.size() >= needed) {
            ++stats_.hits;
            pages_.splice(pages_.begin(), pages_, found->second);
            return &pages_.front();
        }
        // A page read at the end of the file before the file grew.
        pages_.erase(found->second);
        byIndex_.erase(found);
    }
    ++stats_.misses;
    std::uint64_t length = 0;
    if (!file_->GetLength(length)) {
        error_ = file_->GetErrorText();
        return nullptr;
    }
    const std::uint64_t start = index * pageSize_;
    if (start >= length || length - start < needed)
        return nullptr;   // past the end: a short read, no text
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(pageSize_, length - start));
    Page page;
    page.index = index;
    page.bytes.resize(size);
    if (!file_->ReadAt(start, page.bytes.data(), size)) {
        error_ = file_->GetErrorText();
        return nullptr;
    }
    if (pages_.size() >= pageCount_) {
        byIndex_.erase(pages_.back().index);
        pages_.pop_back();
    }
    pages_.push_front(std::move(page));
    byIndex_[index] = pages_.begin();
    return &pages_.front();
}

bool CTracePageCache::Read(std::uint64_t offset, void* buffer, std::size_t length)
{
    std::lock_guard<std::recursive_mutex> guard(file_->Mutex());
    error_.clear();
    if (length == 0)
        return true;
    if (offset > UINT64_MAX - length)
        return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint64_t at = offset;
    std::size_t left = length;
    while (left > 0) {
        const std::uint64_t index = at / pageSize_;
        const std::size_t inPage = static_cast<std::size_t>(at % pageSize_);
        const std::size_t take = std::min(left, pageSize_ - inPage);
        const Page* page = Fetch(index, inPage + take);
        if (!page)
            return false;
        std::memcpy(out, page->bytes.data() + inPage, take);
        out += take;
        at += take;
        left -= take;
    }
    return true;
}

bool CTracePageCache::Write(std::uint64_t offset, const void* data, std::size_t length)
{
    std::lock_guard<std::recursive_mutex> guard(file_->Mutex());
    error_.clear();
    if (length == 0)
        return true;
    if (offset > UINT64_MAX - length)
        return false;
    Drop(offset / pageSize_, (offset + length - 1) / pageSize_);
    if (!file_->WriteAt(offset, data, length)) {
        error_ = file_->GetErrorText();
        return false;
    }
    return true;
}

void CTracePageCache::Drop(std::uint64_t firstIndex, std::uint64_t lastIndex)
{
    if (lastIndex - firstIndex >= pages_.size()) {
        for (auto it = pages_.begin(); it != pages_.end();) {
            if (it->index >= firstIndex && it->index <= lastIndex) {
                byIndex_.erase(it->index);
                it = pages_.erase(it);
            } else {
                ++it;
            }
        }
        return;
    }
    for (std::uint64_t i = firstIndex; i <= lastIndex; ++i) {
        auto found = byIndex_.find(i);
        if (found != byIndex_.end()) {
            pages_.erase(found->second);
            byIndex_.erase(found);
        }
    }
}

void CTracePageCache::Invalidate()
{
    std::lock_guard<std::recursive_mutex> guard(file_->Mutex());
    pages_.clear();
    byIndex_.clear();
}

CTracePageCache::Stats CTracePageCache::GetStats() const
{
    std::lock_guard<std::recursive_mutex> guard(file_->Mutex());
    return stats_;
}

void CTracePageCache::ResetStats()
{
    std::lock_guard<std::recursive_mutex> guard(file_->Mutex());
    stats_ = {};
}

std::string CTracePageCache::GetErrorText() const
{
    std::lock_guard<std::recursive_mutex> guard(file_->Mutex());
    return error_;
}
