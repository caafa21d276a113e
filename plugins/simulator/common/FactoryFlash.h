#pragma once
// The simulated board's flash as it leaves the factory: the images of the
// program's firmware folder (as qb-firmwaregen writes them) for the board's
// image set, so that the checksums a board reports before any upload are
// those an upload of that folder leaves.

#include <cstdint>

namespace sim {

// Fills every flash destination of the image set of a board of this
// product type and these capability flags that holds nothing yet; main
// images carry the given firmware version.
void LoadFactoryFlash(std::int32_t productType, std::uint32_t capabilityFlags, std::uint16_t versionMajor,
                      std::uint16_t versionMinor);

} // namespace sim
