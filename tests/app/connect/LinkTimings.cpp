// The end-to-end cases search the loopback only, where the simulators
// answer within milliseconds: the program's discovery requests go out
// closer together than its half second, so that a search ends in under a
// second instead of two. Every other link timing is the program's own.

#include "app/ui/MainFrame.h"
#include "comm/CommConfig.h"

namespace {

struct CloserDiscoveryRequests {
    CloserDiscoveryRequests()
    {
        CMainFrame::SetLinkConfigForTesting([](CommConfig& link) { link.discoveryRetryMs = 200; });
    }
} closerDiscoveryRequests;

} // namespace
