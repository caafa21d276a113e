#pragma once
// The compliance checker's device list made from the exerciser's
// configuration scan (reply 108): the functions on bus 0 with their BARs
// walked, and the exerciser's own position record.

#include "checker/compliance/ComplianceDevice.h"
#include "checker/compliance/ComplianceScript.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace compliance {

// The exerciser's own record of the scan.
struct ExerciserPosition {
    bool found = false;
    std::uint32_t configAddress = 0;
    std::uint32_t busDevFn = 0;   // bus * 256 + device * 8 + function
    std::uint32_t busNo = 0;
    std::uint32_t deviceNo = 0;
};

// Vendor and device names ("Unknown Vendor", "Unknown Device" when none).
using VendorNameLookup = std::function<std::string(std::uint32_t vendorId)>;
using DeviceNameLookup = std::function<std::string(std::uint32_t vendorId, std::uint32_t deviceId)>;

// Walks the reply. False (and nothing in devices) when the reply is shorter
// than its own record count claims.
bool BuildComplianceDeviceList(const std::uint8_t* payload, std::size_t length, bool pcixBus,
                               const VendorNameLookup& vendorName, const DeviceNameLookup& deviceName,
                               std::vector<CompCheckDeviceInfo>& devices, ExerciserPosition& exerciser);

// The BAR walk of one record: count scan word pairs (six for header type 0,
// two for type 1).
void WalkBars(const std::uint32_t (*words)[2], int count, CompCheckDeviceInfo& device);

// The setup page's tree as built from the items: one node per header and
// test in item order, each under the last header of the levels above.
struct TestTreeNode {
    int item = -1;
    int parent = -1;   // the parent node, -1 for the root
    std::string text;
    bool implemented = false;   // a test with Implemented 1
    bool checked = false;       // an implemented test whose index is in the selection
};
// False, with the nodes made so far, when an item has another type or a
// node would have no parent (no main header first).
bool PlanTestTree(const std::vector<CCompTestItem>& items, const std::vector<int>& selected,
                  std::vector<TestTreeNode>& nodes);

} // namespace compliance
