#pragma once
// The rules behind the Tools > Hardware commands of the main frame: which
// command is enabled and why not, the compliance checker's start checks and
// the exerciser function it requests, and the status line of a host memory
// allocation. Pure functions of the facts the frame gathers.

#include "comm/HwInfo.h"
#include "comm/WdSystemMemory.h"

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct HardwareCommandFacts {
    bool connected = false;
    std::uint32_t capabilityFlags = 0;
    std::int32_t productType = 0;
    std::int32_t busType = 5;
    bool debugMode = false;
    int analyzer = 0;            // run states as the frame keeps them
    int statistics = 2;
    int checker = 2;
    bool exerciserIdle = true;   // true without an exerciser document
    bool deviceFixed = false;    // the current device is a fixed one
};

enum class HardwareCommand { Options, Info, ChangeDeviceName, Checksums, SelfTest, Reset, LinkStatus, Compliance };

struct HardwareCommandState {
    bool enabled = false;
    std::string reason;   // why not, when disabled
};

// Why not every module is halted (analyzer neither 1 nor 2, statistics
// neither 0 nor 1, protocol checker 2, exerciser idle); null when all are.
const char* RunningModule(const HardwareCommandFacts& facts);

HardwareCommandState EvaluateHardwareCommand(HardwareCommand command, const HardwareCommandFacts& facts);

// The compliance checker's start checks in order: the first reason that
// stops it ("Analyzer is running", ...), nullopt when it may start.
std::optional<std::string> ComplianceRefusal(const HardwareCommandFacts& facts);
inline constexpr const char* kComplianceCaption = "Compliance Checker";
inline constexpr const char* kComplianceRefusalPrefix = "Unable to start Compliance Checker\r\n";

// The exerciser function the compliance start requests (HOST_CMD_CONTROL_28):
// 2 on PCI-X without the E2 exerciser image, 0 on PCI without the PCI image,
// nullopt otherwise and for plug-in boards.
std::optional<std::uint32_t> ComplianceExerciserFunction(const HwInfo_T& record);

// With the check flag, the compliance run needs the exerciser image of its
// bus: E2 (5) on PCI-X, PCI (3) on PCI; other buses are not checked.
bool ComplianceImageSuits(const HwInfo_T& record);
inline constexpr const char* kComplianceImageRefusal = "Failed to load valid exerciser image";
// The exerciser function (HOST_CMD_CONTROL_28) that loads the carrier image
// of this identity again after the run: 2 -> 4, 3 and 4 -> 0, 5 -> 2, 6 -> 5, else 3.
std::uint32_t ComplianceRestoreFunction(std::int32_t carrierImage);

// "System Memory Allocation (PCI address range): ..." of an allocation.
std::string SystemMemoryAllocationText(const WdSystemMemory_T& memory);

} // namespace app
