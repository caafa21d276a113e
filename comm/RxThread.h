// Receive thread of a device link: reads headers and payloads, checks each
// header before anything is allocated for its payload, and hands every
// complete message to the transport.
//
// Over TCP a read returns what has arrived, so the header and the payload
// are accumulated across reads; only a closed or failed socket breaks the
// link. Over USB each driver read moves exactly the bytes asked for, at
// most 51 200 per read.
#pragma once

#include "comm/LinkThread.h"
#include "comm/Message.h"

#include "platform/Socket.h"

#include <cstdint>
#include <memory>

class CRxThread : public CLinkThread {
public:
    static constexpr std::uint32_t kUsbReadPiece = 51200;
    static constexpr std::uint32_t kLargePayload = 0x100000;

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
    void ResetProgress();
    bool ReadAvailableTcp(plat::Socket& socket);   // false on a receive error
    bool StartUsbRead();
    bool CompleteUsbRead();
    bool HeaderDone();                             // false on a receive error
    void DeliverCurrent();

    std::shared_ptr<plat::Event> ioEvent_;

    // Progress of the message being read (worker only).
    std::uint8_t header_[qb::comm::kHeaderSize] = {};
    std::uint32_t headerGot_ = 0;
    std::unique_ptr<CMessage> message_;
    std::uint32_t payloadGot_ = 0;
    std::uint32_t usbPending_ = 0;   // bytes of the USB read in flight, 0 when none
};
