// What the USB driver layer needs from the machinery below it: driver
// start and stop, the list of attached instruments, and a byte stream to
// one opened instrument. No real USB backend exists in this build; the
// simulated backend serves the tests.
#pragma once

#include "comm/HalvarexUsbTypes.h"

#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CHalvarexUsbBackend {
public:
    virtual ~CHalvarexUsbBackend() = default;

    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual std::vector<UsbScanReply_T> ListDevices() = 0;
    // The host end of the instrument's byte stream, or an invalid socket.
    virtual plat::Socket OpenDevice(std::uint32_t serialNumber) = 0;
    // Called when a read of size bytes is started (for diagnostics).
    virtual void NoteRead(std::size_t size) {}
};
