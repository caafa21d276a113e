#pragma once
// The optional outside IPMI decoder library: opened by absolute path only
// (never a search path), its entry "AdvancedIpmiDataDecode" looked up by
// name; a library without the entry is given up again. The entry gets the
// transaction's words, their count, a zeroed 1024-byte text buffer and a
// result preset to -1; the buffer is followed by a guard area, and the text
// is taken up to 1023 characters whatever the library wrote.

#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <string>

namespace logs {

inline constexpr const char* kIpmiDecoderEntry = "AdvancedIpmiDataDecode";
inline constexpr const char* kIpmiDecoderFileName = "libIpmiDecoder.so";
inline constexpr std::size_t kIpmiDecodeTextBytes = 1024;

class CIpmiDecoderLibrary {
public:
    using Entry = int (*)(const std::uint16_t* words, std::uint32_t count, char* text, std::int32_t* result);

    // False (nothing loaded) when the path is not absolute, the library
    // cannot be opened or lacks the entry.
    bool Load(const std::string& absolutePath);
    void Unload();
    bool IsLoaded() const { return entry_ != nullptr; }
    const std::string& Error() const { return error_; }

    // Calls the entry; returns the result, the text in text.
    int Decode(const std::uint16_t* words, std::uint32_t count, std::string& text) const;

private:
    plat::DynamicLibrary library_;
    Entry entry_ = nullptr;
    std::string error_;
};

} // namespace logs
