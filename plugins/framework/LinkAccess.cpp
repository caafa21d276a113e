#include "plugins/framework/LinkAccess.h"

#include "comm/DeviceCommands.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace sim {
namespace {

std::mutex g_lock;
std::uint8_t g_key[qb::comm::kLinkKeySize] = {};
bool g_haveKey = false;
std::string g_startError;

bool FillRandom(std::uint8_t* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool MakeLinkKey()
{
    std::uint8_t key[qb::comm::kLinkKeySize];
    const bool ok = FillRandom(key, sizeof key);
    std::lock_guard<std::mutex> lock(g_lock);
    if (ok)
        std::memcpy(g_key, key, sizeof key);
    else
        std::memset(g_key, 0, sizeof g_key);
    g_haveKey = ok;
    std::memset(key, 0, sizeof key);
    return ok;
}

void ForgetLinkKey()
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::memset(g_key, 0, sizeof g_key);
    g_haveKey = false;
}

bool HasLinkKey()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_haveKey;
}

std::uint32_t CopyLinkKey(std::uint8_t* out, std::uint32_t size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_haveKey || !out || size < sizeof g_key)
        return 0;
    std::memcpy(out, g_key, sizeof g_key);
    return static_cast<std::uint32_t>(sizeof g_key);
}

bool IsLinkKey(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_haveKey || !data || size != sizeof g_key)
        return false;
    // Every byte is looked at, whatever the first difference: the time
    // taken tells a guesser nothing about how much of the key was right.
    unsigned difference = 0;
    for (std::size_t i = 0; i < sizeof g_key; ++i)
        difference |= static_cast<unsigned>(data[i] ^ g_key[i]);
    return difference == 0;
}

static_assert(kKeyMessageSize == qb::comm::kHeaderSize + qb::comm::kLinkKeySize);

KeyMessageVerdict JudgeKeyMessage(const std::uint8_t* bytes, std::size_t size)
{
    if (size < qb::comm::kHeaderSize)
        return KeyMessageVerdict::Incomplete;
    const qb::comm::MessageHeader h = qb::comm::DecodeHeader(bytes);
    if (h.command != HOST_CMD_LINK_KEY || h.length != qb::comm::kLinkKeySize)
        return KeyMessageVerdict::Refused;
    if (size < kKeyMessageSize)
        return KeyMessageVerdict::Incomplete;
    return IsLinkKey(bytes + qb::comm::kHeaderSize, qb::comm::kLinkKeySize) ? KeyMessageVerdict::Accepted
                                                                            : KeyMessageVerdict::Refused;
}

void SetLinkStartError(std::string text)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_startError = std::move(text);
}

std::string LinkStartError()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_startError;
}

std::uint32_t CopyLinkStartError(char* out, std::uint32_t size)
{
    if (!out || size == 0)
        return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    const std::size_t length = g_startError.size() < size - 1 ? g_startError.size() : size - 1;
    std::memcpy(out, g_startError.data(), length);
    out[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

} // namespace sim
