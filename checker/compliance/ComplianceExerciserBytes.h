/*
 * Converts between the executer's values and the exerciser's byte format. PayloadWriter grows a
 * request field by field, while PutLe32 and GetLe32 work at fixed offsets inside the option
 * blocks. The word and code functions let a saved block be written out as an optx line and read in
 * again, so both halves of a pair have to change together.
 */
#pragma once
// The byte layout of the exerciser requests and option blocks the
// compliance executer sends and keeps (little-endian on the wire).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compliance {

struct PayloadWriter {
    std::vector<std::uint8_t> bytes;
    void U8(std::uint8_t v) { bytes.push_back(v); }
    // Low byte first whatever the host: 0x12345678 is appended as 78 56 34 12.
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Neither this nor GetLe32 knows the block's length, so offset + 4 must lie within it.
inline void PutLe32(std::uint8_t* at, std::size_t offset, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t GetLe32(const std::uint8_t* at, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | at[offset + static_cast<std::size_t>(i)];
    return v;
}

// The option block (514): eight words.
inline constexpr std::size_t kOptLatency = 0, kOptSerr = 4, kOptParity = 8, kOptBusWidth = 12,
                             kOptIgnoreLatency = 16, kOptMasterRetry = 28;
// The extended option block (564), 46 bytes, packed.
inline constexpr std::size_t kExtRetryEnable = 0, kExtRetryDelay = 4, kExtDecodeSpeed = 8, kExtWaitStates = 9,
                             kExtTargetTerm = 10, kExtForceSplitError = 14, kExtSplitErrorIndex = 18,
                             kExtNextAdbDelay = 22, kExtPar = 26, kExtPar64 = 30, kExtPerr = 34, kExtSerr = 38,
                             kExtLocalMemory = 42;

// The extended options an "optx 0" sends.
inline void SetDefaultExtOptions(std::array<std::uint8_t, 46>& block)
{
    // Cleared first, so fields not set below go out as 0, which is SPRESP for the target term and
    // NONE for the parities.
    block.fill(0);
    PutLe32(block.data(), kExtRetryEnable, 1);
    block[kExtDecodeSpeed] = 3;
    block[kExtWaitStates] = 4;
    PutLe32(block.data(), kExtNextAdbDelay, 1);
}

// The words of "optx" and their codes; -1 for a word that is none.
inline int DecodeSpeedFromWord(const std::string& w)
{
    if (w == "3" || w == "B") return 3;
    if (w == "4" || w == "C") return 4;
    if (w == "5") return 5;
    if (w == "6" || w == "SUB") return 6;
    if (w == "7") return 7;
    return -1;
}
// Gives one word for each code: 3 comes back as B even if it was read from the word 3, and so does
// an unknown code.
inline const char* DecodeSpeedWord(int code)
{
    switch (code) {
    case 4: return "C";
    case 5: return "5";
    case 6: return "SUB";
    case 7: return "7";
    default: return "B";
    }
}
// A word's index is its code, so the order is part of the format.
inline constexpr const char* kTargetTermWords[] = {"SPRESP", "DATA", "TABORT", "SDTAPHD", "RETRY", "DNXTADB"};
inline int TargetTermFromWord(const std::string& w)
{
    for (int i = 0; i < 6; ++i)
        if (w == kTargetTermWords[i])
            return i;
    return -1;
}
// The code is the forced bit plus one, which leaves 0 for NONE.
inline int ParFromWord(const std::string& w)
{
    if (w == "NONE") return 0;
    if (w == "0") return 1;
    if (w == "1") return 2;
    return -1;
}
inline const char* ParWord(std::uint32_t code) { return code == 1 ? "0" : code == 2 ? "1" : "NONE"; }

} // namespace compliance
