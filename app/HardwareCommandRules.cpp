/*
 * Decides, from facts passed in by the caller, whether a hardware command may run, and works out
 * the exerciser image request and the memory status text. EvaluateHardwareCommand returns at the
 * first rule that refuses and asks RunningModule for the self test alone. The compliance start
 * goes through ComplianceRefusal instead, which words its reasons for a message and tests the run
 * states itself. No function keeps state, so they can be called in any order.
 */
#include "app/HardwareCommandRules.h"

#include "platform/Text.h"

#include <cinttypes>

namespace app {

const char* RunningModule(const HardwareCommandFacts& f) {
    if (f.analyzer == 1 || f.analyzer == 2) return "the analyzer is running";
    if (f.statistics == 0 || f.statistics == 1) return "the statistics are running";
    if (f.checker != 2) return "the protocol checker is running";
    if (!f.exerciserIdle) return "an exerciser command is running";
    return nullptr;
}

HardwareCommandState EvaluateHardwareCommand(HardwareCommand command, const HardwareCommandFacts& f) {
    auto no = [](const char* why) { return HardwareCommandState{false, why}; };
    if (!f.connected) return no("no device is connected");
    const bool hostExerciser = (f.capabilityFlags & kHwCapHostExerciser) != 0;
    switch (command) {
    // LinkStatus and Compliance are settled before the host exerciser refusal below, so a host
    // exerciser can still use them.
    case HardwareCommand::LinkStatus:
        if (f.productType <= 5) return no("the board has no PCI Express link");
        return {true, {}};
    case HardwareCommand::Compliance:
        if (f.busType != 0 && f.busType != 1) return no("the compliance checker needs a PCI or PCI-X board");
        return {true, {}};
    default:
        break;
    }
    if (hostExerciser) return no("the host exerciser has no instrument hardware");
    switch (command) {
    case HardwareCommand::ChangeDeviceName:
        if (f.deviceFixed) return no("the device is a fixed device");
        break;
    case HardwareCommand::SelfTest:
        // Debug mode skips the running-module test, so the self test stays enabled while modules
        // run.
        if (f.debugMode) break;
        if (const char* why = RunningModule(f)) return no(why);
        break;
    default:
        break;
    }
    return {true, {}};
}

std::optional<std::string> ComplianceRefusal(const HardwareCommandFacts& f) {
    if (f.analyzer == 1 || f.analyzer == 2) return std::string("Analyzer is running");
    // Only the value 2 passes here, whereas RunningModule objects just to 0 and 1.
    if (f.statistics != 2) return std::string("Statistics are running");
    if (f.checker == 0 || f.checker == 1 || f.checker == 3) return std::string("Protocol Checker is running");
    if (!f.exerciserIdle) return std::string("Exerciser command is running");
    return std::nullopt;
}

std::optional<std::uint32_t> ComplianceExerciserFunction(const HwInfo_T& r) {
    if (r.capabilityFlags & (kHwCapHostExerciser | kHwCapSimulator)) return std::nullopt;
    // No function is requested when the identity already fits the bus, so a PCI-X board with
    // identity 5 gives nullopt.
    if (r.busType == 1 && r.carrierImageIdentity != 5) return 2u;
    if (r.busType == 0 && r.carrierImageIdentity != 3) return 0u;
    return std::nullopt;
}

bool ComplianceImageSuits(const HwInfo_T& r) {
    if (r.busType == 1) return r.carrierImageIdentity == 5;
    if (r.busType == 0) return r.carrierImageIdentity == 3;
    return true;
}

std::uint32_t ComplianceRestoreFunction(std::int32_t carrierImage) {
    switch (carrierImage) {
    case 2: return 4;
    case 3:
    case 4: return 0;
    case 5: return 2;
    case 6: return 5;
    default: return 3;
    }
}

std::string SystemMemoryAllocationText(const WdSystemMemory_T& m) {
    const char* prefix = "System Memory Allocation (PCI address range): ";
    if (m.size == 0) return std::string(prefix) + "None";
    // The end is inclusive: address 0xFFFFF000 with size 0x1000 ends at 0xFFFFFFFF and keeps the
    // 8-digit form, while one more byte switches both numbers to 16 digits. Size 0 has to return
    // earlier because it has no last byte.
    const std::uint64_t end = m.pciAddress + m.size - 1;
    if (end >= (std::uint64_t(1) << 32))
        return prefix + plat::Format("0x%016" PRIX64 " - 0x%016" PRIX64, m.pciAddress, end);
    return prefix + plat::Format("0x%08X - 0x%08X", static_cast<std::uint32_t>(m.pciAddress),
                                 static_cast<std::uint32_t>(end));
}

} // namespace app
