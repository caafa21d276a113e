#pragma once
// The text that scrolls across the display until a host identifies itself:
// the PC's address and the link's port, the board name, the bus and the
// clock, with the first three characters repeated at the end so that a
// four-character window can run across the end.

#include <array>
#include <cstdint>
#include <string>

namespace sim {

class CBoardPlatform;

class CStatusScroller {
public:
    static constexpr int kSegments = 8;
    static constexpr std::uint8_t kNoSegment = 255;
    static constexpr std::size_t kCapacity = 255;

    explicit CStatusScroller(CBoardPlatform* platform) : platform_(platform) {}

    bool Initialise();
    // true when the PC's address changed.
    bool ReadAddress();
    void Build();
    // The text from the current position on; the position advances by one.
    std::string NextWindow();
    void RestartAtSegment();
    void RestartAtBeginning() { position_ = 0; }

    const std::string& Text() const { return text_; }
    std::size_t Position() const { return position_; }
    std::uint8_t SegmentStart(int n) const { return segments_[n]; }
    const std::string& Address() const { return address_; }
    bool FixedAddress() const { return fixedAddress_; }

private:
    CBoardPlatform* platform_;
    std::string text_;
    std::string address_;
    bool fixedAddress_ = false;
    std::size_t position_ = 0;
    std::array<std::uint8_t, kSegments> segments_{};
};

} // namespace sim
