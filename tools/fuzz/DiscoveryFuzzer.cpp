// Feeds one datagram to the two readers of what arrives over UDP: the
// discovery reply (an instrument's identity) and the release datagram
// (another host asking for an instrument, or its answer). A reply that is
// read must keep its name within its 16 bytes and survive the device
// list's archive form unchanged; a release datagram that is read must
// encode back to the same 16 bytes.

#include "FuzzSupport.h"

#include "comm/IPBroadcast.h"
#include "comm/ReleaseDatagram.h"
#include "comm/ScanInfo.h"

#include "platform/Archive.h"

#include <cstdlib>
#include <cstring>

namespace {

void CheckReply(const std::uint8_t* data, std::size_t size)
{
    CScanInfo info;
    if (!CIPBroadcast::ParseReply(data, size, 0x7F000001, info)) return;
    if (size != CIPBroadcast::kReplySize) std::abort();
    if (info.GetName().size() > 16 || info.GetName().find('\0') != std::string::npos) std::abort();
    if (info.GetBusType() > 31 && info.GetBusType() != CScanInfo::kNoBus) std::abort();
    // What the device list shows and stores of it.
    (void)info.GetKindText();
    (void)info.GetInterfaceText();
    (void)info.GetSerialText();
    (void)info.GetDisplayName();
    plat::MemoryStream out;
    {
        plat::Archive ar(out, plat::Archive::Mode::Store);
        info.Serialize(ar);
    }
    CScanInfo back;
    plat::MemoryStream in(out.Bytes());
    plat::Archive ar(in, plat::Archive::Mode::Load);
    back.Serialize(ar);
    if (back.GetName() != info.GetName() || back.GetSerialNumber() != info.GetSerialNumber() ||
        back.GetPort() != info.GetPort() || back.IsHeld() != info.IsHeld() ||
        back.GetHolderAddress() != info.GetHolderAddress() || back.GetBusType() != info.GetBusType() ||
        back.GetIpAddress() != info.GetIpAddress() || in.Remaining() != 0)
        std::abort();
}

void CheckRelease(const std::uint8_t* data, std::size_t size)
{
    const auto datagram = qb::comm::ParseReleaseDatagram(data, size);
    if (!datagram) return;
    if (size != qb::comm::kReleaseDatagramSize || datagram->kind > qb::comm::kReleaseDenied) std::abort();
    std::uint8_t again[qb::comm::kReleaseDatagramSize];
    qb::comm::EncodeReleaseDatagram(*datagram, again);
    if (std::memcmp(again, data, sizeof again) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The receive buffers are larger than either datagram; every length
    // reaches the readers.
    CheckReply(data, size);
    CheckRelease(data, size);
    return 0;
}
