// Records exchanged with the USB driver layer.
#pragma once

#include <cstdint>

struct HwSerialNumber_T {
    std::uint32_t value = 0;
};

// Result of the last finished transfer.
struct HalvarexUsbStatus_T {
    std::uint32_t failed = 0;        // non-zero on failure
    std::uint32_t transferred = 0;   // bytes moved
};

// One record of the driver's device list (44 bytes).
struct UsbScanReply_T {
    std::uint32_t serialNumber = 0;
    char name[16] = {};                  // zero-padded; not always terminated
    std::uint32_t holderAddress = 0;     // network byte order; meaningful when held
    std::uint32_t flags = 0;             // bit 0 held by a host; bits 1-5 bus type
    std::uint8_t reserved[15] = {};
    std::uint8_t format = 0;             // bus type bits valid only when 1 or 2
};
static_assert(sizeof(UsbScanReply_T) == 44, "device list record is 44 bytes");
