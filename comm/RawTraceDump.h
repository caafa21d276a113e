#pragma once
// PROBLEMDUMPTRACE.RTS: the instrument's raw trace memory as it answers
// HOST_CMD_READ_RAW_TRACE (41), byte for byte. The header reply begins with
// "Raw Trace Memor"; its 32-bit words at 72 and 100 are the sizes of the two
// trace parts, the word at 104 the header bytes beyond the first 256 and the
// word at 108 the size of one data block. Then come the blocks in order, the
// last holding what is left of the two sizes' sum.
//
// The reply is outside input: the header is refused when it does not hold
// the 256 + N bytes it announces, when a trace is announced with a block
// size of 0 or above the largest device message; a block shorter than the
// bytes it has to carry is refused. The last block keeps its exact bytes
// (a size that is no multiple of 4 loses nothing).

#include <cstdint>
#include <optional>
#include <string>

namespace qb::comm {

inline constexpr const char* kRawTraceFileName = "PROBLEMDUMPTRACE.RTS";
inline constexpr std::uint32_t kRawTraceHeaderRequest = 0xFFFFFFFF;
inline constexpr std::uint64_t kRawTraceAskAbove = 0xA00000;   // bytes: the size question

struct RawTraceHeader {
    std::uint64_t traceSize = 0;     // words 72 + 100
    std::uint32_t headerLength = 0;  // 256 + word 104
    std::uint32_t blockSize = 0;     // word 108
};

// True when the payload begins with "Raw Trace Memor".
bool IsRawTraceHeader(const std::uint8_t* payload, std::uint32_t length);
// The header's sizes, or nothing (and *error set) when it is refused.
std::optional<RawTraceHeader> ReadRawTraceHeader(const std::uint8_t* payload, std::uint32_t length,
                                                 std::string* error = nullptr);

// Writes one raw trace file: Begin with the header reply, then a block for
// every further reply until Remaining() is 0.
class CRawTraceDump {
public:
    CRawTraceDump() = default;
    CRawTraceDump(const CRawTraceDump&) = delete;
    CRawTraceDump& operator=(const CRawTraceDump&) = delete;
    ~CRawTraceDump();

    // Creates the file anew (0600) and writes the header bytes; false (no
    // file) when it cannot.
    bool Begin(const std::string& path, const RawTraceHeader& header, const std::uint8_t* payload);
    enum class Block { More, Done, Refused };
    // Appends the next block: the smaller of the block size and the bytes
    // still to come. Refused (nothing written) for a payload shorter than
    // that, before Begin, after the last block or on a write error.
    Block AddBlock(const std::uint8_t* payload, std::uint32_t length, std::string* error = nullptr);
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    std::uint32_t NextBlock() const { return nextBlock_; }
    std::uint64_t Remaining() const { return remaining_; }
    std::uint64_t Written() const { return written_; }
    std::uint64_t Expected() const { return expected_; }
    int Percent() const;   // written of expected, 0 to 100

private:
    int fd_ = -1;
    std::uint32_t blockSize_ = 0;
    std::uint32_t nextBlock_ = 0;
    std::uint64_t remaining_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t expected_ = 0;
};

} // namespace qb::comm
