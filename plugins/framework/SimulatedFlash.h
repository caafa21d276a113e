#pragma once
// The images of the simulated flash: each flash destination (0 to 11)
// holds its factory image from the board's first start and then the last
// image the host committed, for as long as the library is loaded, across
// stops and starts. HOST_CMD_CREATE_CHECKSUMS answers a CRC-32 per flash
// chip over the images of its destinations.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

class CSimulatedFlash {
public:
    static constexpr std::uint32_t kDestinations = 12;
    static constexpr int kFlashChips = 3;

    static CSimulatedFlash& Instance();

    static bool IsFlashDestination(std::uint32_t destination) { return destination < kDestinations; }
    // Replaces the destination's image (other destinations are not kept).
    void Commit(std::uint32_t destination, const std::uint8_t* image, std::uint32_t size);
    // The factory image of a destination that holds nothing yet (an image
    // the host committed stays).
    void Seed(std::uint32_t destination, std::vector<std::uint8_t> image);
    // Per chip (destinations 0-1, 8-11, 2-7) the zlib CRC-32 of its images
    // in destination order; 0 while none of them holds an image.
    std::array<std::uint32_t, kFlashChips> Checksums() const;

private:
    mutable std::mutex lock_;
    std::array<std::vector<std::uint8_t>, kDestinations> images_;
};

} // namespace sim
