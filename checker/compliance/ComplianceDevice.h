#pragma once
// One device of the compliance checker's device list (the configuration
// scan's view of a PCI function) and the debugger's view of the executer.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace compliance {

// One base address register of the device. A 64-bit BAR takes two entries;
// the second is marked valid and holds the BAR's 64-bit size.
struct CompCheckBar {
    std::uint32_t raw = 0;        // the register as read; bit 2 a 64-bit memory BAR
    std::uint32_t size = 0;       // 32-bit size
    std::uint32_t kind = 0;       // 1 IO, 2 32-bit memory, 4 64-bit memory
    std::uint32_t is64 = 0;
    std::uint32_t valid = 0;
    std::uint64_t size64 = 0;
    std::uint64_t assigned = 0;   // filled by the run's placement
    std::uint64_t assigned64 = 0;
};

struct CompCheckDeviceInfo {
    std::uint32_t configAddress = 0;   // IDSEL bit and function number
    std::uint32_t vendorId = 0;
    std::string vendorName;
    std::uint32_t deviceId = 0;
    std::string deviceName;
    std::uint32_t busNo = 0;
    std::uint32_t deviceNo = 0;
    std::uint32_t functionNo = 0;
    std::uint32_t devFn = 0;
    std::uint32_t requesterId = 0;
    std::uint32_t ulHeaderType = 0;
    std::uint32_t barCount = 0;
    std::uint32_t barKinds = 0;        // bit 0 IO, bit 1 32-bit memory, bit 2 64-bit memory
    std::uint32_t memBars = 0;
    std::uint32_t mem64Bars = 0;
    std::uint32_t ioBars = 0;
    std::array<CompCheckBar, 6> bars{};
    std::uint64_t expansionRomSize = 0;
};

// What a run takes from the settings page.
struct CompCheckRunSettings {
    std::string reportFolder;
    bool removeOldLogFiles = false;
    bool showHtmlReport = false;
    bool iut64BitDevice = false;
    bool iutCanMaster = false;
    std::uint32_t ioStart = 0;
    std::uint32_t memoryStart = 0;
    std::uint64_t memory64Start = 0;
    std::uint32_t masterCycleCapability = 0;
};

// What the debugger is shown of the executer before a statement: the
// attributes by name, and the pass and fail texts.
struct DebuggerSnapshot {
    std::vector<std::pair<std::string, std::uint64_t>> values;
    std::string passText;
    std::string failText;
};

// The script debugger window as the executer drives it. The window posts
// 0x8210 (a statement to run) and 0x820E (the test is over) to the sheet.
class IComplianceDebugger {
public:
    virtual ~IComplianceDebugger() = default;
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void UpdateVariables(const DebuggerSnapshot& snapshot) = 0;
    virtual void LoadTestSource(const std::string& testName) = 0;
    // The next statement; the window runs it (0x8210) now or at the user's step.
    virtual void OnStatement(const std::string& testName, int index) = 0;
    // A test's result (kinds 2 to 4); the window posts 0x820E when the user goes on.
    virtual void ShowTestStatus(int kind, const std::string& comment, const std::string& testName) = 0;
};

} // namespace compliance
