#pragma once
// The simulated board variant with the AMC active adapter. The XMC board
// reports no adapter unless the simulator's setting says one is fitted:
// the dword "AmcActiveAdapter" = 1 under "Software\Trelax\Halvarexsim27x"
// in the user's settings file, read at each start of the simulator. With
// the adapter the board record names adapter type 3, and the adapter's
// IPMI controller captures the management bus of a simulated AMC module:
// its geographic address and present signals in the status word, the
// ENABLE# event and the IPMB-L requests of the carrier with the module's
// responses in the IPMI ring of FPGA 0.

#include <cstdint>

namespace sim {

class CXmcFpga;

inline constexpr const char* kXmcSimulatorSettingsKey = "Software\\Trelax\\Halvarexsim27x";
inline constexpr const char* kAmcActiveAdapterValue = "AmcActiveAdapter";
inline constexpr std::int32_t kAmcActiveAdapterType = 3;
inline constexpr std::int32_t kNoAdapterType = -1;

// Reads the setting (at start, while no board runs); fitted when it is 1.
void ReadAmcAdapterSetting();
bool AmcAdapterFitted();
// The adapter type of the board record: 3 with the adapter, else -1.
std::int32_t XmcAdapterType();

// The adapter's IPMI controller on FPGA 0. It runs on the analyzer's thread:
// each step of the IPMI poll moves the simulated bus on by one poll period.
class CXmcIpmiController {
public:
    // The module in site 1 of the carrier: GA pins U, G, P; both present
    // signals low. The carrier's controller is at 20h, the module's at 72h.
    static constexpr std::uint8_t kGaPins = 0x21;
    static constexpr std::uint8_t kCarrierAddress = 0x20;
    static constexpr std::uint8_t kModuleAddress = 0x72;
    // Poll steps from one request of the carrier to the next.
    static constexpr std::uint32_t kStepsPerRequest = 4;

    explicit CXmcIpmiController(CXmcFpga& fpga);

    // A new log: the bus script begins again (the module is enabled, then
    // the carrier asks for its device identity and its sensor readings).
    void Restart();
    void Step();

private:
    void Write(const std::uint16_t* words, std::size_t count);
    void Transaction(std::uint8_t address, const std::uint8_t* bytes, std::size_t count);
    void Exchange(std::uint8_t netFn, std::uint8_t command, const std::uint8_t* request, std::size_t requestBytes,
                  const std::uint8_t* response, std::size_t responseBytes);

    CXmcFpga& fpga_;
    std::uint32_t position_ = 0;
    std::uint32_t steps_ = 0;
    std::uint32_t requests_ = 0;
    std::uint8_t sequence_ = 0;
};

} // namespace sim
