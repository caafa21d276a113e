/*
 * Holds one image per flash destination in a process-wide instance; Seed and Commit fill them and
 * Checksums reads them, all under one lock.
 */
#include "plugins/framework/SimulatedFlash.h"

#include <zlib.h>

namespace sim {
namespace {

struct ChipRange {
    std::uint32_t first;
    std::uint32_t last;
};
// Inclusive ranges that cover each destination once; the position is the chip's index in the
// checksum array.
constexpr ChipRange kChips[CSimulatedFlash::kFlashChips] = {{0, 1}, {8, 11}, {2, 7}};

} // namespace

CSimulatedFlash& CSimulatedFlash::Instance()
{
    static CSimulatedFlash flash;
    return flash;
}

void CSimulatedFlash::Commit(std::uint32_t destination, const std::uint8_t* image, std::uint32_t size)
{
    if (!IsFlashDestination(destination))
        return;
    // Copied before locking and swapped in, so neither the copying nor the release of the old
    // image happens under the lock.
    std::vector<std::uint8_t> copy(image, image + size);
    std::lock_guard<std::mutex> lock(lock_);
    images_[destination].swap(copy);
}

void CSimulatedFlash::Seed(std::uint32_t destination, std::vector<std::uint8_t> image)
{
    if (!IsFlashDestination(destination))
        return;
    std::lock_guard<std::mutex> lock(lock_);
    // An empty image counts as nothing held, so a commit of size 0 does not keep a later seed out.
    if (images_[destination].empty())
        images_[destination].swap(image);
}

std::array<std::uint32_t, CSimulatedFlash::kFlashChips> CSimulatedFlash::Checksums() const
{
    std::array<std::uint32_t, kFlashChips> sums{};
    std::lock_guard<std::mutex> lock(lock_);
    for (int chip = 0; chip < kFlashChips; ++chip) {
        uLong crc = crc32(0L, Z_NULL, 0);
        bool any = false;
        for (std::uint32_t d = kChips[chip].first; d <= kChips[chip].last; ++d) {
            const std::vector<std::uint8_t>& image = images_[d];
            if (image.empty())
                continue;
            any = true;
            // Passing the running value on gives the same CRC as one pass over the images joined
            // together.
            crc = crc32_z(crc, image.data(), image.size());
        }
        sums[chip] = any ? static_cast<std::uint32_t>(crc) : 0;
    }
    return sums;
}

} // namespace sim
