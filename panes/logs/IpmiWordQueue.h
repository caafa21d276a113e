#pragma once
// The IPMI log's word queue between the thread that receives the data
// replies and the GUI thread that decodes them. Bounded: beyond the cap the
// words are dropped and counted, and the reader learns the count once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace logs {

class CIpmiWordQueue {
public:
    static constexpr std::size_t kDefaultCap = 16u * 1024u * 1024u;

    explicit CIpmiWordQueue(std::size_t cap = kDefaultCap) : cap_(cap) {}

    // Appends the words that fit; true when anything was appended.
    bool Push(const std::vector<std::uint16_t>& words);
    // Up to max words from the front.
    std::vector<std::uint16_t> Take(std::size_t max);
    // Words dropped since the last call.
    std::uint64_t TakeDropped();
    void Clear();
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::uint16_t> words_;
    std::size_t cap_;
    std::uint64_t dropped_ = 0;
};

} // namespace logs
