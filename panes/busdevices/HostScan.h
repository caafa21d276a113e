#pragma once
// The host scan of the bus devices pane: the host exerciser's reader of
// this machine's PCI functions (sysfs, read-only), run into a scan session.

#include "panes/busdevices/ScanSession.h"
#include "plugins/pontalis/HostScan.h"

#include <cstdint>

namespace busdev {

using pontalis::HostResource;
using pontalis::kMaxVpdLength;
using pontalis::kOwnCardDeviceId;
using pontalis::MatchResourceSizes;

class HostScan : public pontalis::HostScan {
public:
    using pontalis::HostScan::HostScan;

    // Runs a host scan into a session (the VPD and extended requests of its
    // functions answered here); false when nothing was found.
    bool Run(ScanSession& session, int fullHeader, std::uint32_t ownSerial, std::uint32_t busKind) const;
};

} // namespace busdev
