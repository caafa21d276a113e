// The datagrams the firmware watchdog and its TFTP sender read: boot
// requests, release datagrams, TFTP acknowledgements and the start
// command's answer. Each parser runs on a heap copy of exactly the
// datagram's size, so a read past its end shows; an accepted boot request
// must have been exactly 64 bytes with one of the two name prefixes.

#include "FuzzSupport.h"

#include "comm/BootRequest.h"
#include "comm/ReleaseDatagram.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> copy(size ? new std::uint8_t[size] : nullptr);
    if (copy) std::memcpy(copy.get(), data, size);
    const std::uint8_t* p = copy.get();
    if (const auto request = qb::comm::ParseBootRequest(p, size)) {
        if (size != qb::comm::kBootRequestSize) std::abort();
        if (std::memcmp(p + 37, "SAM_", 4) != 0 && std::memcmp(p + 37, "XMC_", 4) != 0) std::abort();
        if (request->generation != (p[37] == 'X' ? 1 : 0)) std::abort();
        if ((p[54] & 0x40) == 0) std::abort();
    }
    if (qb::comm::ParseReleaseDatagram(p, size) && size != qb::comm::kReleaseDatagramSize) std::abort();
    if (qb::comm::ParseTftpAck(p, size) && size != 4) std::abort();
    if (qb::comm::IsEdbgStartAnswer(p, size) && size != 8) std::abort();
    return 0;
}
