#include "comm/RxThread.h"

#include "comm/ComDevice.h"
#include "comm/HalvarexUsb.h"

#include "platform/Text.h"

#include <array>
#include <span>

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

void CRxThread::ReportFailure()
{
    transport_->OnReceiveError();
}

void CRxThread::Deliver(CMessage* message)
{
    transport_->Deliver(message);
}

void CRxThread::HeaderCorrupt(const qb::comm::MessageHeader& header)
{
    transport_->PostText(HeaderCorruptText(header), 2);
}

void CRxThread::LargePayload()
{
    transport_->OnLargePayload();
}

bool CRxThread::ReadAvailableTcp(plat::Socket& socket)
{
    // Take what has arrived, a bounded number of reads at a time, so that
    // stop and pause requests are seen between them.
    for (int reads = 0; reads < 64; ++reads) {
        const std::span<std::uint8_t> target = framing_.Target();
        std::size_t got = 0;
        const plat::IoResult r = socket.Receive(target.data(), target.size(), &got, 0);
        if (r == plat::IoResult::Timeout)
            return true;
        if (r != plat::IoResult::Ok)
            return false;
        if (!framing_.Received(got))
            return false;
    }
    return true;
}

bool CRxThread::StartUsbRead()
{
    // Each driver read moves exactly the bytes asked for: the whole header,
    // or the next piece of the payload.
    if (framing_.InHeader())
        framing_.Reset();
    const std::span<std::uint8_t> target = framing_.Target();
    const std::uint32_t want = target.size() < kUsbReadPiece ? static_cast<std::uint32_t>(target.size()) : kUsbReadPiece;
    if (!usb_ || !usb_->Read(target.data(), want, ioEvent_))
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
    if (framing_.InHeader() && status.transferred != qb::comm::kHeaderSize)
        return false;
    return framing_.Received(status.transferred);
}

int CRxThread::Run()
{
    std::shared_ptr<plat::Socket> socket;
    bool active = CurrentState(socket);
    framing_.Reset();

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
            framing_.Reset();
            usbPending_ = 0;
        }
    }
    framing_.Reset();
    return 0;
}
