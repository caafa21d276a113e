// The first bytes a connection sends to a board plug-in's host link, judged
// as the link judges them before it serves the connection: only the key
// message of this start is taken, anything else is refused as soon as its
// header shows it, and a verdict given for a part of the bytes never
// changes as more arrive. The expected verdict is worked out here from the
// wire layout. The first input byte chooses whether the start's key stands
// in the message, so that the accepting path is reached too.

#include "plugins/framework/LinkAccess.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using sim::KeyMessageVerdict;

KeyMessageVerdict Expected(const std::uint8_t* b, std::size_t size, const std::uint8_t* key)
{
    if (size < 8)
        return KeyMessageVerdict::Incomplete;
    // Command 802 little-endian, length 32; bus and data type are not looked at.
    if (b[0] != 0x22 || b[1] != 0x03 || b[4] != 32 || b[5] != 0 || b[6] != 0 || b[7] != 0)
        return KeyMessageVerdict::Refused;
    if (size < 40)
        return KeyMessageVerdict::Incomplete;
    return std::memcmp(b + 8, key, 32) == 0 ? KeyMessageVerdict::Accepted : KeyMessageVerdict::Refused;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool made = sim::MakeLinkKey();
    if (!made)
        std::abort();
    std::uint8_t key[32];
    if (sim::CopyLinkKey(key, sizeof key) != sizeof key)
        std::abort();
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) && bytes.size() >= 40)
        std::memcpy(bytes.data() + 8, key, sizeof key);
    const KeyMessageVerdict whole = sim::JudgeKeyMessage(bytes.data(), bytes.size());
    if (whole != Expected(bytes.data(), bytes.size(), key))
        std::abort();
    for (std::size_t part = 0; part < bytes.size(); ++part) {
        const KeyMessageVerdict early = sim::JudgeKeyMessage(bytes.data(), part);
        if (early != KeyMessageVerdict::Incomplete && early != whole)
            std::abort();
    }
    return 0;
}
