#include "plugins/framework/BusModeRegisters.h"

#include "plugins/framework/Trace.h"

namespace sim {

CBusModeRegisters& CBusModeRegisters::Instance()
{
    static CBusModeRegisters instance;
    return instance;
}

bool CBusModeRegisters::Initialise(int busType)
{
    std::lock_guard<std::mutex> lock(lock_);
    register0_ = 0;
    register1_[0] = busType == 1 ? 224 : busType == 2 ? 225 : 0;
    // The bus the carrier runs: its clock follows the bus mode negotiation
    // (bit 1) at the carrier's 66 MHz (frequency index 3, bits 2-4), on PCI
    // in PCI 66 MHz mode and on PCI-X in PCI-X 66 MHz mode (bits 5-7), as the
    // carrier's clock measurement of 15000 ps says.
    register1_[1] = busType == 1 ? 0x2E : busType == 2 ? 0x4E : 0;
    family_ = (busType == 1 || busType == 2) ? 1 : busType == 3 ? 3 : -1;
    clockCode_ = family_ == 3 ? 4 : 0;
    return true;
}

int CBusModeRegisters::Family() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return family_;
}

std::uint8_t CBusModeRegisters::Register(int n, int copy) const
{
    std::lock_guard<std::mutex> lock(lock_);
    if (n == 0)
        return register0_;
    return (copy == 1) ? register1_[1] : register1_[0];
}

void CBusModeRegisters::SetRegister(int n, int copy, std::uint8_t value)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (n == 0)
        register0_ = value;
    else
        register1_[copy == 1 ? 1 : 0] = value;
}

int CBusModeRegisters::FpgaStatus(int n) const
{
    const int status = 1;
    Trace("FPGA %d status: %d (0x%X)\n", n, status, status);
    return status;
}

void CBusModeRegisters::SetBusMode(std::uint32_t m, bool otherFamilyRule)
{
    std::lock_guard<std::mutex> lock(lock_);
    SetBusModeLocked(m, otherFamilyRule);
}

void CBusModeRegisters::SetBusModeLocked(std::uint32_t m, bool otherFamilyRule)
{
    Trace("Set bus mode %d in PLD\n", static_cast<int>(m));
    if (UsesCopy1(family_) && !otherFamilyRule) {
        std::uint8_t bits = 0;
        switch (m) {
        case 1: bits = 0x20; break;
        case 2: bits = family_ == 5 ? 0x60 : 0x40; break;
        case 3: bits = 0x60; break;
        case 4: bits = 0xE0; break;
        default: break;
        }
        register1_[1] = static_cast<std::uint8_t>((register1_[1] & 0x1F) | bits);
    } else {
        std::uint8_t bits = 0;
        switch (m) {
        case 1: bits = 0x40; break;
        case 2: bits = 0x80; break;
        case 4: bits = 0xC0; break;
        default: break;
        }
        register1_[0] = static_cast<std::uint8_t>((register1_[0] & 0x3F) | bits);
    }
}

std::uint32_t CBusModeRegisters::CarrierMode() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return CarrierModeLocked();
}

std::uint32_t CBusModeRegisters::CarrierModeLocked() const
{
    if (UsesCopy1(family_)) {
        switch (register1_[1] & 0xE0) {
        case 0x20: return 1;
        case 0x40: return 2;
        case 0x60: return 3;
        case 0xE0: return 4;
        default: return 0;
        }
    }
    switch (register1_[0] & 0xC0) {
    case 0x40: return 1;
    case 0x80: return 2;
    case 0xC0: return 4;
    default: return 0;
    }
}

void CBusModeRegisters::SetCarrierSelection(std::uint32_t enable, std::uint32_t select)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!UsesCopy1(family_))
        return;
    const std::uint8_t selectBits = (select >= 1 && select <= 5) ? static_cast<std::uint8_t>(4 * select) : 0;
    register1_[1] = static_cast<std::uint8_t>((register1_[1] & 0xE1) | selectBits | (enable ? 0x02 : 0));
}

void CBusModeRegisters::SelectCarrierConfig(int type, std::uint8_t flag)
{
    std::lock_guard<std::mutex> lock(lock_);
    std::uint8_t bits = 0;
    switch (type) {
    case 0: bits = static_cast<std::uint8_t>(0x20 + flag); break;
    case 1: bits = 16; break;
    case 2: bits = 5; break;
    case 3: bits = 4; break;
    case 4: bits = 6; break;
    default: break;
    }
    register1_[0] = static_cast<std::uint8_t>((register1_[0] & 0xC0) | (bits & 0x3F));
    const std::uint32_t mode = CarrierModeLocked();
    if ((type == 1 && mode >= 2 && mode <= 4) || (type == 2 && mode <= 1))
        SetBusModeLocked(static_cast<std::uint32_t>(type), false);
    Trace("Reloading FPGA %d\n", 1);
}

bool CBusModeRegisters::ClockSelectByType(int type)
{
    static const std::uint8_t kCodes[14] = {22, 21, 6, 5, 19, 4, 18, 3, 2, 1, 16, 0, 23, 7};
    const std::uint8_t code = (type >= 0 && type < 14) ? kCodes[type] : 4;
    std::lock_guard<std::mutex> lock(lock_);
    const bool changed = clockCode_ != code;
    clockCode_ = code;
    return changed;
}

std::uint8_t CBusModeRegisters::ClockCode() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return clockCode_;
}

std::uint32_t CBusModeRegisters::ClockPeriodFromCode(std::uint8_t code)
{
    static const std::uint32_t kKilohertz[16] = {25000, 37500, 50000, 62500, 75000, 87500, 100000, 6250,
                                                 33333, 50000, 66666, 83333, 100000, 116666, 133333, 8333};
    const unsigned index = ((code >> 4) & 1) * 8 + (code & 7);
    return 1000000000u / kKilohertz[index];
}

} // namespace sim
