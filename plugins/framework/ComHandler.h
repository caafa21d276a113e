#pragma once
// A host link endpoint: connects one host at a time and moves bytes.

#include "plugins/framework/HostMessage.h"

#include <cstddef>
#include <cstdint>

namespace sim {

class IComHandler {
public:
    virtual ~IComHandler() = default;
    // Blocks until a host is connected (or the transport stops); *peerOut the
    // host's IPv4 address (host order), kNoPeer on failure.
    virtual bool ComConnect(std::uint32_t* peerOut) = 0;
    // Closes the connection and the listening socket (transport thread only).
    virtual void ComClose() = 0;
    // Ends the current connection from any thread; the transport's pending
    // read then fails and the transport closes the endpoint itself.
    virtual void ComShutdown() = 0;
    // true only when exactly count bytes were transferred.
    virtual bool ComRead(void* buffer, std::uint32_t count) = 0;
    virtual bool ComWrite(const void* data, std::uint32_t count) = 0;
    // A message head and its payload, in this order and with no other
    // write between them; an endpoint may hand both to the link at once.
    virtual bool ComWriteParts(const void* head, std::uint32_t headCount, const void* data, std::uint32_t count)
    {
        const PayloadPart parts[2] = {{head, headCount}, {data, count}};
        return ComWriteGathered(parts, 2);
    }
    // Any number of pieces, in this order and with no other write between them.
    virtual bool ComWriteGathered(const PayloadPart* parts, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            if (!ComWrite(parts[i].data, parts[i].size))
                return false;
        return true;
    }
};

} // namespace sim
