#pragma once
// One 256-bit sample of the board's trace memory and its bit fields. Bit n
// is bit n mod 8 of byte n / 8. Signals are sampled levels (1 = high).

#include <cstdint>
#include <memory>

namespace sim {

class CKvt715Channels {
public:
    static constexpr int kBytes = 32;

    CKvt715Channels() : image_(std::make_unique<std::uint8_t[]>(kBytes)) {}

    std::uint8_t* Data() { return image_.get(); }
    const std::uint8_t* Data() const { return image_.get(); }
    void Load(const std::uint8_t* sample);

    // Bits first..last (inclusive) as a number: within one byte for fields
    // of up to 8 bits, within one 32-bit word for wider ones; a field that
    // crosses the unit takes its low bits from the lower unit.
    std::uint32_t Bits(int first, int last) const;

    std::uint32_t Command() const { return Bits(164, 167); }
    std::uint32_t Frame() const { return Bits(178, 178); }
    std::uint32_t Irdy() const { return Bits(180, 180); }
    std::uint32_t Devsel() const { return Bits(181, 181); }
    std::uint32_t Trdy() const { return Bits(183, 183); }
    std::uint32_t Stop() const { return Bits(184, 184); }
    std::uint32_t StartFlag() const { return Bits(207, 207); }
    std::uint32_t StatusA() const { return Bits(209, 209); }
    std::uint32_t StatusB() const { return Bits(210, 210); }
    std::uint32_t PciMantissa() const { return Bits(228, 239); }
    std::uint32_t PciExponent() const { return Bits(240, 243); }
    std::uint32_t VmeMantissa() const { return Bits(240, 251); }
    std::uint32_t VmeExponent() const { return Bits(252, 255); }
    std::uint32_t VmeCycleMarker() const { return Bits(173, 174); }
    std::uint32_t VmeLine(int n) const { return Bits(n, n); }   // 134 to 138
    std::uint32_t VmeL139OrL140() const { return Bits(139, 139) | Bits(140, 140); }

private:
    std::unique_ptr<std::uint8_t[]> image_;
};

} // namespace sim
