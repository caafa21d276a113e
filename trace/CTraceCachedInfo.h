#pragma once
// The bookkeeping of a running download: which blocks of 1024 samples are
// requested and which are cached, the block a view waits for and the block
// that goes next. Every operation takes the index's own lock, so views
// (through ReadSample) and the cache worker share it.

#include <cstdint>
#include <mutex>
#include <vector>

class CTraceCachedInfo {
public:
    static constexpr std::uint32_t kBlockSamples = 1024;
    static constexpr std::int64_t kNone = -1;

    explicit CTraceCachedInfo(std::uint32_t sampleCount);
    virtual ~CTraceCachedInfo() = default;

    // The block to request next (the caller marks it requested): the
    // priority block when it is set, inside the index and not yet requested;
    // otherwise the first one not requested above the last requested block,
    // then below it, searching downward. The range is cut to the samples.
    // None left: all-requested is set and the result is false.
    bool GetNextMissingBlock(std::uint32_t& first, std::uint32_t& last);
    // The full range of a block (not cut); false outside the index.
    bool GetBlockRange(std::int64_t block, std::uint32_t& first, std::uint32_t& last) const;
    // The range of a block cut to the samples; false outside the index.
    bool GetCutBlockRange(std::int64_t block, std::uint32_t& first, std::uint32_t& last) const;

    void MarkRequested(std::int64_t block);
    bool IsRequested(std::int64_t block) const;
    // Only a requested block becomes cached; clears the wanted block when
    // it is this one. false when the block was not waiting for its reply.
    bool MarkCached(std::int64_t block);
    bool IsCached(std::int64_t block) const;
    bool IsComplete() const;
    bool IsWanted(std::int64_t block) const;
    void SetWanted(std::int64_t block);   // wanted = priority = block
    static std::int64_t BlockOf(std::uint32_t sample) { return sample / kBlockSamples; }

    std::uint32_t GetSampleCount() const { return sampleCount_; }
    std::uint32_t GetBlockCount() const { return static_cast<std::uint32_t>(state_.size()); }
    std::uint32_t GetCachedCount() const;
    std::int64_t GetWantedBlock() const;
    bool IsAllRequested() const;

private:
    enum : std::uint8_t { kNotRequested = 0, kRequested = 1, kCached = 2 };
    bool Inside(std::int64_t block) const { return block >= 0 && block < static_cast<std::int64_t>(state_.size()); }

    const std::uint32_t sampleCount_;
    std::int64_t wanted_ = kNone;
    std::uint32_t cachedCount_ = 0;
    bool allRequested_ = false;
    std::int64_t lastRequested_ = kNone;
    std::int64_t priority_ = kNone;
    mutable std::mutex lock_;
    std::vector<std::uint8_t> state_;
};
