#include "comm/TxThread.h"

#include "comm/ComDevice.h"
#include "comm/HalvarexUsb.h"
#include "comm/RxThread.h"

#include <array>

CTxThread::CTxThread(int linkKind, CComDevice* transport, CHalvarexUsb* usb, std::shared_ptr<plat::Socket> socket)
    : CBasicThread(linkKind == CRxThread::kLinkUsb ? "qb-usb-tx" : "qb-tcp-tx"), linkKind_(linkKind),
      transport_(transport), usb_(usb), socket_(std::move(socket))
{
}

CTxThread::~CTxThread()
{
    StopAndWait();
}

bool CTxThread::Init()
{
    try {
        wakeEvent_ = plat::Event::Create(false, false);
        stateEvent_ = plat::Event::Create(false, false);
        ioEvent_ = plat::Event::Create(false, false);
    } catch (const std::exception&) {
        return false;
    }
    return SetHandle(1, wakeEvent_) && SetHandle(2, stateEvent_) && SetHandle(3, ioEvent_);
}

bool CTxThread::Wake()
{
    if (IsStopRequested() || !wakeEvent_)
        return false;
    std::lock_guard lock(lock_);
    if (!active_)
        return false;
    return wakeEvent_->Set();
}

bool CTxThread::SetActive(bool active, std::shared_ptr<plat::Socket> socket)
{
    if (IsStopRequested())
        return false;
    std::lock_guard lock(lock_);
    if (active_ != active) {
        if (active && linkKind_ == CRxThread::kLinkTcp)
            socket_ = std::move(socket);
        active_ = active;
        changePending_ = true;
        if (stateEvent_)
            stateEvent_->Set();
    }
    return true;
}

void CTxThread::SendError()
{
    if (IsStopRequested())
        return;
    std::lock_guard lock(lock_);
    if (!active_)
        return;
    transport_->OnSendError();
    active_ = false;
    changePending_ = true;
    stateEvent_->Set();
}

CTxThread::WriteResult CTxThread::WriteTcp(plat::Socket& socket, const CMessage& message)
{
    // A peer that stops reading fills the socket; the keep-alive watchdog
    // then declares the link lost, which shuts the socket and ends the wait.
    auto* stop = static_cast<plat::Event*>(GetHandle(0).get());
    const plat::IoResult r = socket.SendAll(message.GetBuffer(), message.GetBufferSize(), plat::kInfinite, stop);
    if (r == plat::IoResult::Ok)
        return WriteResult::Done;
    return r == plat::IoResult::Stopped ? WriteResult::Stopped : WriteResult::Failed;
}

CTxThread::WriteResult CTxThread::WriteUsb(const CMessage& message)
{
    std::uint32_t offset = 0;
    const std::uint32_t size = message.GetBufferSize();
    while (offset < size) {
        if (!usb_ || !usb_->Write(message.GetBuffer() + offset, size - offset, ioEvent_))
            return WriteResult::Failed;
        std::array<plat::Waitable*, 2> table{GetHandle(0).get(), ioEvent_.get()};
        const int r = plat::WaitAny(std::span<plat::Waitable* const>(table), plat::kInfinite);
        if (r != 1 || IsStopRequested())
            return r == 0 || IsStopRequested() ? WriteResult::Stopped : WriteResult::Failed;
        HalvarexUsbStatus_T status;
        if (!usb_->GetWriteStatus(status) || status.failed || status.transferred == 0 ||
            status.transferred > size - offset)
            return WriteResult::Failed;
        offset += status.transferred;
    }
    return WriteResult::Done;
}

int CTxThread::Run()
{
    std::shared_ptr<plat::Socket> socket;
    bool active;
    {
        std::lock_guard lock(lock_);
        socket = socket_;
        active = active_ && !changePending_;
    }

    while (!IsStopRequested()) {
        // Drain the queue; PopSend gives nothing unless the link is up.
        while (active && !IsStopRequested()) {
            std::unique_ptr<CMessage> message(transport_->PopSend());
            if (!message)
                break;
            const WriteResult w = linkKind_ == CRxThread::kLinkTcp
                                      ? (socket ? WriteTcp(*socket, *message) : WriteResult::Failed)
                                      : WriteUsb(*message);
            if (w == WriteResult::Stopped)
                return 0;
            if (w == WriteResult::Failed) {
                SendError();
                active = false;
            }
        }

        std::array<plat::Waitable*, 3> table{GetHandle(0).get(), wakeEvent_.get(), stateEvent_.get()};
        const int r = plat::WaitAny(std::span<plat::Waitable* const>(table), plat::kInfinite);
        if (IsStopRequested() || r == 0)
            break;
        if (r == 2) {
            std::lock_guard lock(lock_);
            if (changePending_) {
                if (active_) {
                    changePending_ = false;
                    socket = socket_;
                    active = true;
                    ioEvent_->Reset();
                } else {
                    active = false;
                }
            }
        }
    }
    return 0;
}
