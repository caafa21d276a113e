// Feeds one HOST_CMD_HW_OPTIONS payload to its reader and, when read, takes
// the network page from it and writes it back unchanged. Only 76 bytes are
// read; the record written back keeps every byte from offset 32 on and the
// three addresses, and equals the received one when no change is seen.

#include "FuzzSupport.h"

#include "comm/HwOptionsRules.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto record = hwoptions::ReadHwOptions(data, size);
    if (!record) {
        if (size == hwoptions::kHwOptionsSize) std::abort();
        return 0;
    }
    const hwoptions::Network page = hwoptions::ReadNetwork(*record);
    const hwoptions::HwOptions out = hwoptions::ApplyNetwork(*record, page);
    if (std::memcmp(out.bytes.data() + 32, data + 32, hwoptions::kHwOptionsSize - 32) != 0) std::abort();
    for (std::size_t at : {4u, 12u, 20u})
        if (std::memcmp(out.bytes.data() + at, data + at, 4) != 0) std::abort();
    if (!hwoptions::NetworkChanged(*record, page) && out.bytes != record->bytes) std::abort();
    (void)hwoptions::IpChangedText(page.staticAddressing);
    return 0;
}
