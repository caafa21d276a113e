/*
 * Runs one read and one write at a time on an opened device, each direction on its own thread, so
 * callers do not block on the socket. InitDriver has to succeed before OpenDevice, which creates
 * both Transfer objects around one shared socket. Read and Write hand a buffer to their Transfer,
 * whose thread moves the bytes, stores the status and sets the caller's event. lock_ guards the
 * driver and device state, and each Transfer has its own mutex for its request and result.
 */
#include "comm/HalvarexUsb.h"

#include "platform/Log.h"
#include "platform/WorkerThread.h"

#include <condition_variable>
#include <cstring>

// One direction of transfers on the opened device, run by its own thread.
class CHalvarexUsb::Transfer {
public:
    Transfer(std::shared_ptr<plat::Socket> device, bool reading) : device_(std::move(device)), reading_(reading)
    {
        stop_ = plat::Event::Create(true, false);
        thread_.Start([this] { return Loop(); }, reading ? "qb-usb-read" : "qb-usb-write");
    }
    // quit_ is set under the mutex so that the thread cannot miss it between testing its condition
    // and going to sleep. stop_ is for a thread inside a socket call, wake_ for an idle one. The
    // join has to finish before the members the thread uses go away.
    ~Transfer()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        stop_->Set();
        wake_.notify_all();
        thread_.Join(plat::kInfinite);
    }

    // Takes one request and queues none: a second is refused until the first has finished. The
    // buffer is not copied, so it has to stay valid until done is set.
    bool Begin(void* buffer, std::uint32_t size, std::shared_ptr<plat::Event> done)
    {
        std::lock_guard lock(mutex_);
        if (busy_ || quit_ || !done)
            return false;
        busy_ = true;
        buffer_ = static_cast<std::uint8_t*>(buffer);
        size_ = size;
        done_ = std::move(done);
        wake_.notify_all();
        return true;
    }

    HalvarexUsbStatus_T Status() const
    {
        std::lock_guard lock(mutex_);
        return status_;
    }

private:
    int Loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || (busy_ && done_); });
            if (quit_)
                return 0;
            std::uint8_t* buffer = buffer_;
            const std::uint32_t size = size_;
            std::shared_ptr<plat::Event> done = std::move(done_);
            // The transfer may wait without limit, so the mutex is released to let Status and
            // Begin answer meanwhile. busy_ stays true and keeps the request fields from being
            // replaced.
            lock.unlock();

            const plat::IoResult r = reading_ ? device_->ReceiveAll(buffer, size, plat::kInfinite, stop_.get())
                                              : device_->SendAll(buffer, size, plat::kInfinite, stop_.get());
            lock.lock();
            // The result is stored and busy_ cleared before the event is set, so a woken caller
            // can read the status and start the next transfer at once. A failed transfer reports 0
            // bytes even if some were moved. A transfer cut short by closing also sets its event.
            status_.failed = r == plat::IoResult::Ok ? 0 : 1;
            status_.transferred = r == plat::IoResult::Ok ? size : 0;
            busy_ = false;
            done->Set();
        }
    }

    std::shared_ptr<plat::Socket> device_;
    bool reading_;
    std::shared_ptr<plat::Event> stop_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool busy_ = false;
    std::uint8_t* buffer_ = nullptr;
    std::uint32_t size_ = 0;
    std::shared_ptr<plat::Event> done_;
    HalvarexUsbStatus_T status_;
    plat::WorkerThread thread_;
};

CHalvarexUsb::CHalvarexUsb(std::unique_ptr<CHalvarexUsbBackend> backend) : backend_(std::move(backend)) {}

CHalvarexUsb::~CHalvarexUsb()
{
    CloseDriver();
}

bool CHalvarexUsb::InitDriver()
{
    std::lock_guard lock(lock_);
    if (initialized_)
        return true;
    initialized_ = backend_ && backend_->Initialize();
    return initialized_;
}

void CHalvarexUsb::CloseDriver()
{
    // CloseDevice locks lock_ itself, and the mutex is not recursive, so this call has to come
    // before the lock is taken.
    CloseDevice();
    std::lock_guard lock(lock_);
    if (initialized_ && backend_)
        backend_->Shutdown();
    initialized_ = false;
}

bool CHalvarexUsb::IsInitialized() const
{
    std::lock_guard lock(lock_);
    return initialized_;
}

bool CHalvarexUsb::OpenDevice(HwSerialNumber_T serialNumber)
{
    std::lock_guard lock(lock_);
    if (!initialized_ || device_)
        return false;
    // initialized_ becomes true only with a backend present, so backend_ needs no test here.
    plat::Socket socket = backend_->OpenDevice(serialNumber.value);
    if (!socket.IsValid())
        return false;
    device_ = std::make_shared<plat::Socket>(std::move(socket));
    reader_ = std::make_unique<Transfer>(device_, true);
    writer_ = std::make_unique<Transfer>(device_, false);
    return true;
}

bool CHalvarexUsb::CloseDevice()
{
    // The members are moved out under the lock and destroyed after it, so joining the threads does
    // not hold up other callers, who already see no device.
    std::unique_ptr<Transfer> reader, writer;
    std::shared_ptr<plat::Socket> device;
    {
        std::lock_guard lock(lock_);
        if (!device_)
            return false;
        device = std::move(device_);
        reader = std::move(reader_);
        writer = std::move(writer_);
    }
    device->ShutdownBoth();
    reader.reset();   // joins; a transfer in progress ends as failed
    writer.reset();
    return true;
}

bool CHalvarexUsb::Read(void* buffer, std::uint32_t size, std::shared_ptr<plat::Event> done)
{
    std::lock_guard lock(lock_);
    if (!reader_ || buffer == nullptr || size == 0)
        return false;
    if (backend_)
        backend_->NoteRead(size);
    return reader_->Begin(buffer, size, std::move(done));
}

bool CHalvarexUsb::GetReadStatus(HalvarexUsbStatus_T& status) const
{
    std::lock_guard lock(lock_);
    // The status lives in the Transfer, so closing the device discards it. While a read runs, this
    // still gives the result of the one before, or zeros if there was none.
    if (!reader_)
        return false;
    status = reader_->Status();
    return true;
}

bool CHalvarexUsb::Write(const void* buffer, std::uint32_t size, std::shared_ptr<plat::Event> done)
{
    std::lock_guard lock(lock_);
    if (!writer_ || buffer == nullptr || size == 0)
        return false;
    // The cast only fits the shared Begin signature; the writer passes the buffer to SendAll.
    return writer_->Begin(const_cast<void*>(buffer), size, std::move(done));
}

bool CHalvarexUsb::GetWriteStatus(HalvarexUsbStatus_T& status) const
{
    std::lock_guard lock(lock_);
    if (!writer_)
        return false;
    status = writer_->Status();
    return true;
}

UsbScanReply_T* CHalvarexUsb::GetDeviceData(std::uint32_t& count)
{
    count = 0;
    std::vector<UsbScanReply_T> list;
    {
        std::lock_guard lock(lock_);
        if (!initialized_)
            return nullptr;
        list = backend_->ListDevices();
    }
    if (list.empty())
        return nullptr;
    auto* data = new UsbScanReply_T[list.size()];
    std::memcpy(data, list.data(), list.size() * sizeof(UsbScanReply_T));
    count = static_cast<std::uint32_t>(list.size());
    return data;
}

void CHalvarexUsb::FreeDeviceDataPtr(UsbScanReply_T* data)
{
    delete[] data;
}
