#pragma once
// The bus-mode registers of the board's programmable logic (process-wide,
// under the bus-mode lock): register 0, register 1 in two copies, the
// clock-select code and the bus family.

#include <cstdint>
#include <mutex>

namespace sim {

class CBusModeRegisters {
public:
    static CBusModeRegisters& Instance();

    // From the bus type: 1 PCI, 2 PCI-X, 3 VME.
    bool Initialise(int busType);

    int Family() const;   // 1 for bus type 1 or 2, 3 for bus type 3, else -1
    std::uint8_t Register(int n, int copy) const;
    void SetRegister(int n, int copy, std::uint8_t value);

    bool FpgaPresent(int n) const { return n == 0 || n == 1; }
    int FpgaStatus(int n) const;   // 1: configured

    // Bus mode m into the carrier's register; otherFamilyRule applies the
    // rule of the families other than 1 and 5 whatever the family is.
    void SetBusMode(std::uint32_t m, bool otherFamilyRule = false);
    std::uint32_t CarrierMode() const;
    void SetCarrierSelection(std::uint32_t enable, std::uint32_t select);
    void SelectCarrierConfig(int type, std::uint8_t flag);

    // Clock select by type; true when the code changed.
    bool ClockSelectByType(int type);
    std::uint8_t ClockCode() const;
    static std::uint32_t ClockPeriodFromCode(std::uint8_t code);   // picoseconds

private:
    static bool UsesCopy1(int family) { return family == 1 || family == 5; }
    void SetBusModeLocked(std::uint32_t m, bool otherFamilyRule);
    std::uint32_t CarrierModeLocked() const;

    mutable std::mutex lock_;
    std::uint8_t register0_ = 0;
    std::uint8_t register1_[2] = {0, 0};
    std::uint8_t clockCode_ = 0;
    int family_ = -1;
};

} // namespace sim
