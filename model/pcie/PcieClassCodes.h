#pragma once
// PCI class codes (base class, sub-class, programming interface) and their
// texts, as the configuration-register tooltips show them.

#include <cstddef>
#include <cstdint>

namespace pcie {

struct ClassCode {
    std::uint8_t baseClass;
    std::uint8_t subClass;
    std::uint8_t interface;
    std::uint32_t anyInterface;   // non-zero: the entry fits every interface
    std::uint32_t icon;           // image of the device tree
    const char* baseText;
    const char* subText;
    const char* interfaceText;
};

// The entry of a class code; "Unknown" / "Device Does Not Fit in a Defined
// Class" for a code that no entry fits.
const ClassCode& FindClassCode(std::uint8_t baseClass, std::uint8_t subClass, std::uint8_t interface);
std::size_t ClassCodeCount();

} // namespace pcie
