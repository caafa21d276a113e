#include "trace/CTraceCachedInfo.h"

#include <algorithm>

CTraceCachedInfo::CTraceCachedInfo(std::uint32_t sampleCount)
    : sampleCount_(sampleCount),
      state_((static_cast<std::uint64_t>(sampleCount) + kBlockSamples - 1) / kBlockSamples, kNotRequested)
{
}

bool CTraceCachedInfo::GetNextMissingBlock(std::uint32_t& first, std::uint32_t& last)
{
    std::lock_guard<std::mutex> guard(lock_);
    std::int64_t found = kNone;
    if (priority_ != kNone) {
        const std::int64_t p = priority_;
        if (Inside(p) && state_[p] == kNotRequested) {
            priority_ = kNone;
            found = p;
        }
    }
    const std::int64_t count = static_cast<std::int64_t>(state_.size());
    if (found == kNone) {
        for (std::int64_t b = lastRequested_ + 1; b < count; ++b)
            if (state_[b] == kNotRequested) {
                found = b;
                break;
            }
    }
    if (found == kNone) {
        for (std::int64_t b = std::min(lastRequested_, count) - 1; b >= 0; --b)
            if (state_[b] == kNotRequested) {
                found = b;
                break;
            }
    }
    if (found == kNone) {
        allRequested_ = true;
        return false;
    }
    first = static_cast<std::uint32_t>(found * kBlockSamples);
    const std::uint64_t end = static_cast<std::uint64_t>(found) * kBlockSamples + kBlockSamples - 1;
    last = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, sampleCount_ - 1ull));
    return true;
}

bool CTraceCachedInfo::GetBlockRange(std::int64_t block, std::uint32_t& first, std::uint32_t& last) const
{
    if (!Inside(block))
        return false;
    first = static_cast<std::uint32_t>(block * kBlockSamples);
    last = static_cast<std::uint32_t>(block * kBlockSamples + kBlockSamples - 1);
    return true;
}

bool CTraceCachedInfo::GetCutBlockRange(std::int64_t block, std::uint32_t& first, std::uint32_t& last) const
{
    if (!GetBlockRange(block, first, last))
        return false;
    if (last > sampleCount_ - 1)
        last = sampleCount_ - 1;
    return true;
}

void CTraceCachedInfo::MarkRequested(std::int64_t block)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!Inside(block))
        return;
    lastRequested_ = block;
    if (state_[block] == kNotRequested)
        state_[block] = kRequested;
}

bool CTraceCachedInfo::IsRequested(std::int64_t block) const
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!Inside(block))
        return false;
    return allRequested_ || state_[block] != kNotRequested;
}

bool CTraceCachedInfo::MarkCached(std::int64_t block)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!Inside(block) || state_[block] != kRequested)
        return false;
    state_[block] = kCached;
    ++cachedCount_;
    if (wanted_ == block)
        wanted_ = kNone;
    return true;
}

bool CTraceCachedInfo::IsCached(std::int64_t block) const
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!Inside(block))
        return false;
    return cachedCount_ == state_.size() || state_[block] == kCached;
}

bool CTraceCachedInfo::IsComplete() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return cachedCount_ == state_.size();
}

bool CTraceCachedInfo::IsWanted(std::int64_t block) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return wanted_ != kNone && wanted_ == block;
}

void CTraceCachedInfo::SetWanted(std::int64_t block)
{
    std::lock_guard<std::mutex> guard(lock_);
    wanted_ = block;
    priority_ = block;
}

std::uint32_t CTraceCachedInfo::GetCachedCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return cachedCount_;
}

std::int64_t CTraceCachedInfo::GetWantedBlock() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return wanted_;
}

bool CTraceCachedInfo::IsAllRequested() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return allRequested_;
}
