// Receive thread of a device link: reads headers and payloads into the
// link's framing (CRxFraming), which checks each header before anything is
// allocated for its payload, and hands every complete message to the
// transport.
//
// Over TCP a read returns what has arrived, so the header and the payload
// are accumulated across reads; only a closed or failed socket breaks the
// link. Over USB each driver read moves exactly the bytes asked for, at
// most 51 200 per read.
#pragma once

#include "comm/LinkThread.h"
#include "comm/Message.h"
#include "comm/RxFraming.h"

#include "platform/Socket.h"

#include <cstdint>
#include <memory>

class CRxThread : public CLinkThread, private CRxFraming::Sink {
public:
    static constexpr std::uint32_t kUsbReadPiece = 51200;
    static constexpr std::uint32_t kLargePayload = CRxFraming::kLargePayload;

    // TCP: socket is the connection; USB: usb is the driver layer.
    CRxThread(int linkKind, CComDevice* transport, CHalvarexUsb* usb, std::shared_ptr<plat::Socket> socket);
    ~CRxThread() override;

    // The text posted for a header that fails the check.
    static std::string HeaderCorruptText(const qb::comm::MessageHeader& header);

protected:
    bool Init() override;
    int Run() override;
    void ReportFailure() override;

private:
    bool ReadAvailableTcp(plat::Socket& socket);   // false on a receive error
    bool StartUsbRead();
    bool CompleteUsbRead();

    // CRxFraming::Sink
    void Deliver(CMessage* message) override;
    void HeaderCorrupt(const qb::comm::MessageHeader& header) override;
    void LargePayload() override;

    std::shared_ptr<plat::Event> ioEvent_;

    // Progress of the message being read (worker only).
    CRxFraming framing_{*this};
    std::uint32_t usbPending_ = 0;   // bytes of the USB read in flight, 0 when none
};
