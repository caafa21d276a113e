/*
 * Binds one function of a shared library and calls it with a scratch buffer. Load sets the entry
 * pointer that Decode tests, so without a successful Load, or after Unload, Decode gives -1 and
 * empty text.
 */
#include "panes/logs/IpmiDecoderLibrary.h"

#include <cstring>
#include <vector>

namespace logs {

namespace {
// Room behind the text buffer for a library that writes past its end.
constexpr std::size_t kGuardBytes = 64 * 1024;
}

bool CIpmiDecoderLibrary::Load(const std::string& path)
{
    // The library held before is given up first, so a failed load leaves none in use.
    Unload();
    if (path.empty() || path.front() != '/') {
        error_ = "not an absolute path";
        return false;
    }
    if (!library_.Load(path)) {
        error_ = library_.Error();
        return false;
    }
    entry_ = library_.Function<Entry>(kIpmiDecoderEntry);
    if (!entry_) {
        error_ = std::string("no entry ") + kIpmiDecoderEntry;
        library_.Unload();
        return false;
    }
    error_.clear();
    return true;
}

void CIpmiDecoderLibrary::Unload()
{
    // Cleared along with the library, because the pointer leads into its mapped code.
    entry_ = nullptr;
    library_.Unload();
}

int CIpmiDecoderLibrary::Decode(const std::uint16_t* words, std::uint32_t count, std::string& text) const
{
    text.clear();
    if (!entry_) return -1;
    std::vector<char> buffer(kIpmiDecodeTextBytes + kGuardBytes, '\0');
    std::int32_t result = -1;
    entry_(words, count, buffer.data(), &result);
    buffer[kIpmiDecodeTextBytes - 1] = '\0';
    text.assign(buffer.data(), ::strnlen(buffer.data(), kIpmiDecodeTextBytes - 1));
    return result;
}

} // namespace logs
