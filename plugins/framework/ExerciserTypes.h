#pragma once
// What the exerciser module and its command thread share: the thread
// messages between them, the command thread's states, the status record
// the host reads (511, 538) and the texts of the checks every exerciser
// makes on a request.

#include <cstdint>

namespace sim {

// To the module: wParam result, lParam command code. To the command
// thread: wParam the key code.
constexpr std::uint32_t MSG_EXERCISER_DONE = 0x8004;
// To the module: wParam the interrupt bits.
constexpr std::uint32_t MSG_EXERCISER_INTERRUPT = 0x8005;

enum class CmdThreadState : std::int32_t {
    Busy = 0,
    Ready = 1,
    WaitingForKey = 2,
    AbortRequested = 3,
};

constexpr std::uint32_t kReplyBufferSize = 0x20000;

// The commands the module turns into keys for a waiting command.
constexpr std::uint16_t kKeyRedisplay = 524;
constexpr std::uint16_t kKeyNext = 525;
constexpr std::uint16_t kKeyPrevious = 526;
constexpr std::uint16_t kKeyQuit = 527;
constexpr std::uint16_t kKeyGoTo = 528;
constexpr std::uint16_t kKeyWrite = 529;
constexpr std::uint16_t kKeyRedisplay2 = 530;

// The code the command thread reports when its hardware set-up has ended.
constexpr std::uint16_t kInitHardwareDone = 569;

#pragma pack(push, 1)
struct ExerciserDmaInfo {
    std::uint32_t state = 2;
    std::uint32_t words1to5[5] = {};
    std::uint32_t word7 = 3;
    std::uint32_t word8 = 0;
};

// The exerciser's status record (423 bytes, little-endian).
struct ExerciserInfo_T {
    std::uint32_t busMode = 0;
    std::uint32_t command = 0;
    ExerciserDmaInfo dma[2];
    std::uint8_t options[32] = {};
    std::uint8_t extendedOptions[44] = {};
    std::uint16_t extendedTail = 0;
    std::uint8_t blockA[16] = {};
    std::uint8_t blockB[8] = {};
    std::uint8_t bars[120] = {};
    std::uint8_t targetWindows[44] = {};
    std::uint8_t blockC[32] = {};
    std::uint8_t interruptLines[16] = {};
    std::uint8_t zero[29] = {};
    std::uint32_t userInput = 0;
    std::uint32_t one = 1;
};
#pragma pack(pop)
static_assert(sizeof(ExerciserInfo_T) == 423);

// Texts of the checks this firmware makes on a request (result 10).
inline constexpr const char* kTextRequestTooShort = "ERROR: Request too short!";
inline constexpr const char* kTextOutsideMemory = "ERROR: Address range outside the exerciser memory!";
inline constexpr const char* kTextDataSize = "ERROR: Data size must be 1, 2, 4 or 8!";
inline constexpr const char* kTextTooLong = "ERROR: Data does not fit the reply buffer!";
inline constexpr const char* kTextPattern = "ERROR: Not able to generate test pattern!";
inline constexpr const char* kTextStaging = "ERROR: Data does not fit the staging area!";

} // namespace sim
