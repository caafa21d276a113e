/*
 * Small helpers that find the name folder, look up class codes and write region sizes as text.
 */
#include "panes/busdevices/DeviceNames.h"

#include "platform/Files.h"
#include "platform/Text.h"

namespace busdev {

std::string DefaultNameFolder() { return plat::JoinPath(plat::ProgramFolder(), "Data/"); }

// Takes the bytes in the order of registers 09h, 0Ah and 0Bh and turns them round for the lookup,
// which wants the base class first.
const pcie::ClassCode& FindClassEntry(std::uint8_t interface, std::uint8_t subClass, std::uint8_t baseClass) {
    return pcie::FindClassCode(baseClass, subClass, interface);
}

std::string FormatRegionSize(std::uint64_t sizing) {
    // The loop below ends only at a set bit, so zero must leave here.
    if (sizing == 0) return {};
    int bit = 0;
    while (!(sizing & (std::uint64_t{1} << bit))) ++bit;
    static const char* const kUnits[] = {"Bytes", "KBytes", "MBytes", "GBytes", "TBytes", "PBytes", "XBytes"};
    const int unit = bit / 10 > 6 ? 6 : bit / 10;
    return plat::Format("%d %s", 1 << (bit - 10 * unit), kUnits[unit]);
}

float PowerOf(float x, int n) {
    if (n == 2) return x * x;
    float r = 1.0f;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

} // namespace busdev
