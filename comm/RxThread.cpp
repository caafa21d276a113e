#include "comm/RxThread.h"

#include "comm/ComDevice.h"
#include "comm/HalvarexUsb.h"

#include "platform/Log.h"
#include "platform/Text.h"

#include <array>

CRxThread::CRxThread(int linkKind, CComDevice* transport, CHalvarexUsb* usb, std::shared_ptr<plat::Socket> socket)
    : CLinkThread(linkKind == kLinkUsb ? "qb-usb-rx" : "qb-tcp-rx", linkKind, transport, usb, std::move(socket))
{
}

CRxThread::~CRxThread()
{
    StopAndWait();
}

std::string CRxThread::HeaderCorruptText(const qb::comm::MessageHeader& h)
{
    return plat::Format("Rx Header corrupt: Cmd: 0x%x, BusType: 0x%x, DataType: 0x%x, Length: %u",
                        static_cast<unsigned>(h.command), static_cast<unsigned>(h.busType),
                        static_cast<unsigned>(h.dataType), h.length);
}

bool CRxThread::Init()
{
    try {
        // USB: auto-reset completion event of the driver reads. TCP waits
        // on the socket itself; the slot keeps the table layout.
        ioEvent_ = plat::Event::Create(linkKind_ != kLinkUsb, false);
        stateEvent_ = plat::Event::Create(false, false);
    } catch (const std::exception&) {
        return false;
    }
    return SetHandle(1, ioEvent_) && SetHandle(2, stateEvent_);
}

void CRxThread::ResetProgress()
{
    message_.reset();
    headerGot_ = 0;
    payloadGot_ = 0;
}

void CRxThread::ReportFailure()
{
    transport_->OnReceiveError();
}

bool CRxThread::HeaderDone()
{
    const qb::comm::MessageHeader h = qb::comm::DecodeHeader(header_);
    if (!qb::comm::IsValidHeader(h)) {
        transport_->PostText(HeaderCorruptText(h), 2);
        return false;
    }
    if (h.length > kLargePayload)
        transport_->OnLargePayload();
    try {
        message_ = std::make_unique<CMessage>(h.command, h.busType, h.length, nullptr, 0);
    } catch (const CMessageError& e) {
        plat::Log(plat::LogLevel::Error, e.what());
        return false;
    }
    message_->SetDataType(h.dataType);
    payloadGot_ = 0;
    if (h.length == 0)
        DeliverCurrent();
    return true;
}

void CRxThread::DeliverCurrent()
{
    transport_->Deliver(message_.release());
    headerGot_ = 0;
    payloadGot_ = 0;
}

bool CRxThread::ReadAvailableTcp(plat::Socket& socket)
{
    // Take what has arrived, a bounded number of reads at a time, so that
    // stop and pause requests are seen between them.
    for (int reads = 0; reads < 64; ++reads) {
        std::uint8_t* target;
        std::size_t want;
        if (headerGot_ < qb::comm::kHeaderSize) {
            target = header_ + headerGot_;
            want = qb::comm::kHeaderSize - headerGot_;
        } else {
            target = message_->GetPayload() + payloadGot_;
            want = message_->GetPayloadLength() - payloadGot_;
        }
        std::size_t got = 0;
        const plat::IoResult r = socket.Receive(target, want, &got, 0);
        if (r == plat::IoResult::Timeout)
            return true;
        if (r != plat::IoResult::Ok)
            return false;
        if (headerGot_ < qb::comm::kHeaderSize) {
            headerGot_ += static_cast<std::uint32_t>(got);
            if (headerGot_ == qb::comm::kHeaderSize && !HeaderDone())
                return false;
        } else {
            payloadGot_ += static_cast<std::uint32_t>(got);
            if (payloadGot_ == message_->GetPayloadLength())
                DeliverCurrent();
        }
    }
    return true;
}

bool CRxThread::StartUsbRead()
{
    std::uint8_t* target;
    std::uint32_t want;
    if (headerGot_ < qb::comm::kHeaderSize) {
        headerGot_ = 0;
        target = header_;
        want = qb::comm::kHeaderSize;
    } else {
        const std::uint32_t left = message_->GetPayloadLength() - payloadGot_;
        target = message_->GetPayload() + payloadGot_;
        want = left < kUsbReadPiece ? left : kUsbReadPiece;
    }
    if (!usb_ || !usb_->Read(target, want, ioEvent_))
        return false;
    usbPending_ = want;
    return true;
}

bool CRxThread::CompleteUsbRead()
{
    HalvarexUsbStatus_T status;
    const std::uint32_t asked = usbPending_;
    usbPending_ = 0;
    if (!usb_ || !usb_->GetReadStatus(status) || status.failed || status.transferred == 0 ||
        status.transferred > asked)
        return false;
    if (headerGot_ < qb::comm::kHeaderSize) {
        if (status.transferred != qb::comm::kHeaderSize)
            return false;
        headerGot_ = qb::comm::kHeaderSize;
        return HeaderDone();
    }
    payloadGot_ += status.transferred;
    if (payloadGot_ == message_->GetPayloadLength())
        DeliverCurrent();
    return true;
}

int CRxThread::Run()
{
    std::shared_ptr<plat::Socket> socket;
    bool active = CurrentState(socket);
    ResetProgress();

    while (!IsStopRequested()) {
        if (active && linkKind_ == kLinkUsb && usbPending_ == 0 && !StartUsbRead()) {
            LinkFailed();
            active = false;
        }

        int r;
        if (active && linkKind_ == kLinkTcp && socket) {
            plat::FdWaitable readable(socket->Fd());
            std::array<plat::Waitable*, 3> table{GetHandle(0).get(), &readable, stateEvent_.get()};
            r = plat::WaitAny(std::span<plat::Waitable* const>(table), plat::kInfinite);
        } else {
            r = WaitTable(plat::kInfinite);
        }
        if (IsStopRequested() || r == 0)
            break;

        if (r == 1 && active) {
            const bool ok = linkKind_ == kLinkTcp ? ReadAvailableTcp(*socket) : CompleteUsbRead();
            if (!ok) {
                LinkFailed();
                active = false;
            }
        } else if (r == 2) {
            // A paused thread forgets its partial message; a resumed one
            // starts on a fresh header.
            active = TakeStateChange(socket, ioEvent_.get());
        }
        if (!active) {
            // Nothing is read while paused; a USB read still in flight ends
            // with the closed device and its completion is dropped.
            ResetProgress();
            usbPending_ = 0;
        }
    }
    ResetProgress();
    return 0;
}
