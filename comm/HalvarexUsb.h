// The program's USB driver layer: one object, owned by the communication
// controller, with one opened instrument at a time. Transfers run
// asynchronously: Read and Write start one and signal the given event when
// it has finished; GetReadStatus and GetWriteStatus report its result.
#pragma once

#include "comm/HalvarexUsbBackend.h"
#include "comm/HalvarexUsbTypes.h"

#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CHalvarexUsb {
public:
    // Without a backend the driver cannot be initialised.
    explicit CHalvarexUsb(std::unique_ptr<CHalvarexUsbBackend> backend = nullptr);
    ~CHalvarexUsb();
    CHalvarexUsb(const CHalvarexUsb&) = delete;
    CHalvarexUsb& operator=(const CHalvarexUsb&) = delete;

    bool InitDriver();
    void CloseDriver();
    bool IsInitialized() const;
    bool HasBackend() const { return backend_ != nullptr; }

    bool OpenDevice(HwSerialNumber_T serialNumber);
    bool CloseDevice();

    // false when no device is open or a transfer of that direction runs.
    bool Read(void* buffer, std::uint32_t size, std::shared_ptr<plat::Event> done);
    bool GetReadStatus(HalvarexUsbStatus_T& status) const;
    bool Write(const void* buffer, std::uint32_t size, std::shared_ptr<plat::Event> done);
    bool GetWriteStatus(HalvarexUsbStatus_T& status) const;

    // The attached instruments, or null (count 0). Release with FreeDeviceDataPtr.
    UsbScanReply_T* GetDeviceData(std::uint32_t& count);
    void FreeDeviceDataPtr(UsbScanReply_T* data);

private:
    class Transfer;

    std::unique_ptr<CHalvarexUsbBackend> backend_;
    mutable std::mutex lock_;
    bool initialized_ = false;
    std::shared_ptr<plat::Socket> device_;
    std::unique_ptr<Transfer> reader_;
    std::unique_ptr<Transfer> writer_;
};
