// The compliance checker's device list from a configuration scan reply
// (108): walked on a PCI and a PCI-X board. Checks: a refused reply gives
// no devices; every device kept has at most six BARs walked with counts
// that add up, on bus 0.

#include "FuzzSupport.h"

#include "checker/compliance/ComplianceDeviceScan.h"

#include <cstdlib>

using namespace compliance;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    for (bool pcix : {false, true}) {
        std::vector<CompCheckDeviceInfo> devices(1);
        ExerciserPosition own;
        const bool ok = BuildComplianceDeviceList(data, size, pcix, {}, {}, devices, own);
        if (!ok && (!devices.empty() || own.found))
            std::abort();
        for (const CompCheckDeviceInfo& d : devices) {
            if (d.busNo != 0 || d.barCount > 6 || d.ioBars + d.memBars + d.mem64Bars > d.barCount ||
                d.vendorName != "Unknown Vendor" || d.deviceName != "Unknown Device")
                std::abort();
        }
    }
    return 0;
}
