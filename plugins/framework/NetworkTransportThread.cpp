/*
 * Opens the host link's listening socket before the handler becomes the transport's endpoint, so
 * endpoint_ is set only when listening worked; otherwise the reason is kept in error_ and passed
 * to SetLinkStartError.
 */
#include "plugins/framework/NetworkTransportThread.h"

#include "plugins/framework/LinkAccess.h"
#include "plugins/framework/NetworkHandler.h"

#include "platform/Log.h"

namespace sim {

bool CNetworkTransportThread::CreateEndpoint()
{
    auto handler = std::make_unique<CNetworkHandler>(port_, &stopEvent_);
    if (!handler->Listen(&error_)) {
        plat::LogF(plat::LogLevel::Error, "Simulator host link cannot listen on 127.0.0.1:%u: %s",
                   static_cast<unsigned>(port_), error_.c_str());
        SetLinkStartError(error_);
        return false;
    }
    endpoint_ = std::move(handler);
    return true;
}

} // namespace sim
