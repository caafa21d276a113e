/*
 * Carries messages between one host and the link over an endpoint that the derived class creates.
 * The thread's loop connects, offers the peer to the link, then reads one message at a time and
 * hands it over until a read fails; it then tells the link, closes the endpoint and connects
 * again. Writes go straight to the endpoint in the caller's context and take no part in that loop.
 * Stopping needs both a flag, which the loop tests, and an event, which ends blocked endpoint
 * calls.
 */
#include "plugins/framework/ComTransportThread.h"

#include <cstring>

#include "plugins/framework/ComThread.h"
#include "plugins/framework/LinkState.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include "platform/Waitable.h"

#include <cstring>

#include <vector>

namespace sim {

CComTransportThread::CComTransportThread(CComThread* link) : link_(link), peer_(kNoPeer) {}

CComTransportThread::~CComTransportThread() = default;

// The endpoint comes before the base class's Create because Run uses endpoint_ without a null
// check. If it cannot be made, the base Create is not called.
bool CComTransportThread::Create()
{
    return CreateEndpoint() && CAbstractThread::Create();
}

void CComTransportThread::RequestStop()
{
    // The flag goes first: a thread woken by the event tests stop_ next, and with the flag still
    // clear it would take the wake-up for a lost connection and start over.
    stop_.store(true);
    stopEvent_.Set();
}

bool CComTransportThread::Stop(int ms)
{
    RequestStop();
    return CAbstractThread::Stop(ms);
}

void CComTransportThread::OnConnecting() { Trace("Communication connection initiated\n"); }

void CComTransportThread::OnConnected()
{
    Trace("Communication connection established\n");
    // The analyzer learns about the new host as if the host had said so.
    if (HostMessage* m = NewHostMessage(HOST_CMD_ANALYZER_111, 0))
        link_->DispatchHostMessage(this, m);
}

void CComTransportThread::OnDisconnecting() { Trace("Communication connection going down\n"); }

int CComTransportThread::Run()
{
    Trace("Communication transport thread started\n");
    bool connected = false;
    while (!stop_.load()) {
        OnConnecting();
        std::uint32_t peer = kNoPeer;
        const bool ok = endpoint_->ComConnect(&peer);
        // Tested before the result, since a stop also ends a blocked ComConnect.
        if (stop_.load())
            break;
        // A host that the link turns down is closed without OnTransportDisconnected; that call is
        // owed only for an accepted host, which 'connected' records.
        if (!ok || !link_->OnTransportConnected(this, peer)) {
            endpoint_->ComClose();
            continue;
        }
        connected = true;
        peer_.store(peer);
        OnConnected();
        // A failed dispatch keeps the connection, and the message is not touched here after the
        // hand-over either way. Only a null from ReadMessage ends this loop.
        while (HostMessage* m = ReadMessage()) {
            if (!link_->DispatchHostMessage(this, m))
                Trace("Failed to dispatch received host message\n");
        }
        Trace("Failed to read message from host\n");
        if (stop_.load())
            break;
        OnDisconnecting();
        link_->OnTransportDisconnected(this);
        connected = false;
        peer_.store(kNoPeer);
        endpoint_->ComClose();
    }
    // A stop leaves the loop with 'connected' still true, so the link is told here. After an
    // ordinary disconnect the flag is already false, and the link is not told twice.
    if (connected)
        link_->OnTransportDisconnected(this);
    endpoint_->ComClose();
    Trace("Communication transport thread ended\n");
    return 0;
}

// Each failure frees the record and returns null, which makes Run drop the connection. Reading on
// would not work: after a refused length or a partial read, the start of the next message in the
// stream is unknown.
HostMessage* CComTransportThread::ReadMessage()
{
    HostMessage* m = NewHostRecord();
    if (!m)
        return nullptr;
    std::uint8_t header[qb::comm::kHeaderSize];
    if (!endpoint_->ComRead(header, sizeof header)) {
        Trace("Failed to read command header from host\n");
        FreeHostMessage(m);
        return nullptr;
    }
    const qb::comm::MessageHeader h = qb::comm::DecodeHeader(header);
    m->command = h.command;
    m->busType = h.busType;
    m->dataType = h.dataType;
    if (h.command == HOST_CMD_USB_SCAN) {
        Trace("USB scan request received while connected\n");
        FreeHostMessage(m);
        return nullptr;
    }
    Trace("Received from host: cmd %d busType %d length %d\n", h.command, h.busType, static_cast<int>(h.length));
    if (!qb::comm::DeviceTakesPayload(h.command, h.length)) {
        Trace("Length validation failed on host command\n");
        FreeHostMessage(m);
        return nullptr;
    }
    if (h.length == 0)
        return m;
    // A command list longer than any other message: its head's row count
    // must account for the length before anything is allocated.
    std::uint8_t head[qb::comm::kCommandListHeadSize] = {};
    const bool longList = h.length > qb::comm::kDeviceMaxPayload;
    if (longList) {
        std::uint32_t rows = 0;
        if (!endpoint_->ComRead(head, sizeof head)) {
            Trace("Failed to read data from host\n");
            FreeHostMessage(m);
            return nullptr;
        }
        std::memcpy(&rows, head, 4);
        if (qb::comm::CommandListPayloadSize(rows) != h.length) {
            Trace("Length validation failed on host command list (%u rows)\n", rows);
            FreeHostMessage(m);
            return nullptr;
        }
    }
    if (!AllocatePayload(m, h.length)) {
        Trace("Failed to allocate memory for host message data\n");
        // Gives memory up to a second to come free. Waiting on the stop event rather than sleeping
        // lets a stop cut the delay short.
        stopEvent_.Wait(1000);
        if (stop_.load() || !AllocatePayload(m, h.length)) {
            Trace("Failed twice to allocate memory for host message data\n");
            FreeHostMessage(m);
            return nullptr;
        }
    }
    // The head of a long list has already been taken from the stream, so it is copied in and only
    // the rest is read.
    const std::uint32_t skip = longList ? qb::comm::kCommandListHeadSize : 0;
    if (longList)
        std::memcpy(m->payload, head, skip);
    if (!endpoint_->ComRead(m->payload + skip, h.length - skip)) {
        Trace("Failed to read data from host\n");
        FreeHostMessage(m);
        return nullptr;
    }
    return m;
}

bool CComTransportThread::WriteMessage(const HostMessage* m)
{
    if (!HasValidPayload(m))
        return false;
    std::uint8_t header[qb::comm::kHeaderSize];
    qb::comm::EncodeHeader(qb::comm::MessageHeader{m->command, m->busType, m->dataType, m->length}, header);
    if (m->length == 0)
        return endpoint_->ComWrite(header, sizeof header);
    return endpoint_->ComWriteParts(header, sizeof header, m->payload, m->length);
}

bool CComTransportThread::WriteParts(std::uint16_t command, const PayloadPart* parts, std::size_t count)
{
    // Summed in 64 bits so that the parts cannot wrap a 32-bit total. The header's length has 32
    // bits, so a larger sum is refused before anything is sent. A part of size 0 may have a null
    // pointer.
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (parts[i].size && !parts[i].data)
            return false;
        length += parts[i].size;
    }
    if (length > 0xFFFFFFFFu)
        return false;
    std::uint8_t header[qb::comm::kHeaderSize];
    qb::comm::EncodeHeader(qb::comm::MessageHeader{command, 0, 0, static_cast<std::uint32_t>(length)}, header);
    std::vector<PayloadPart> all;
    all.reserve(count + 1);
    // The header becomes the first part, so the whole message goes out in one endpoint call.
    all.push_back(PayloadPart{header, sizeof header});
    all.insert(all.end(), parts, parts + count);
    return endpoint_->ComWriteGathered(all.data(), all.size());
}

} // namespace sim
