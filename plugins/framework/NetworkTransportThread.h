#pragma once
// The TCP transport of the host link.

#include "plugins/framework/ComTransportThread.h"

#include <string>

namespace sim {

class CNetworkTransportThread : public CComTransportThread {
public:
    CNetworkTransportThread(CComThread* link, std::uint16_t port) : CComTransportThread(link), port_(port) {}
    const char* GetName() const override { return "NetworkTransportThread"; }

    // Opens the listening socket at once, so that a port that is taken
    // fails the start instead of being retried.
    bool CreateEndpoint() override;
    const std::string& Error() const { return error_; }

private:
    std::uint16_t port_;
    std::string error_;
};

} // namespace sim
