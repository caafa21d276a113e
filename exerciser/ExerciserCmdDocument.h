#pragma once
// What the exerciser command parser asks of its document: the script state
// and the exerciser's state block (the host exerciser's memory target size,
// the current option values that opt and optx take as defaults). The
// exerciser document answers it; tests pass a fake. GUI thread only.

#include <cstdint>
#include <span>

// Offsets into the 423-byte exerciser state block that the parser reads.
inline constexpr std::size_t kExerStateBlockSize = 423;
inline constexpr std::size_t kExerStateLatencyTimer = 72;
inline constexpr std::size_t kExerStateSerr = 76;
inline constexpr std::size_t kExerStateParity = 80;
inline constexpr std::size_t kExerStateBusWidth = 84;
inline constexpr std::size_t kExerStateIgnoreInitLatency = 88;
inline constexpr std::size_t kExerStateSplitResponse = 96;
inline constexpr std::size_t kExerStateMasterRetry = 100;
inline constexpr std::size_t kExerStateRetryEnable = 104;
inline constexpr std::size_t kExerStateRetryDelay = 108;
inline constexpr std::size_t kExerStateDecodeSpeed = 112;       // u8
inline constexpr std::size_t kExerStateWaitStates = 113;        // u8
inline constexpr std::size_t kExerStateTargetTerm = 114;
inline constexpr std::size_t kExerStateSplitErrEnabled = 118;
inline constexpr std::size_t kExerStateSplitErrValue = 122;
inline constexpr std::size_t kExerStateNextAdbDelay = 126;
inline constexpr std::size_t kExerStateForcePar = 130;
inline constexpr std::size_t kExerStateForcePar64 = 134;
inline constexpr std::size_t kExerStatePerr = 138;
inline constexpr std::size_t kExerStateSerrAssert = 142;
inline constexpr std::size_t kExerStateVmeBusLevel = 150;
inline constexpr std::size_t kExerStateVmeBbsyRelease = 154;
inline constexpr std::size_t kExerStateVme2esstSpeed = 158;
inline constexpr std::size_t kExerStateVmeFairness = 162;
inline constexpr std::size_t kExerStateVmeArbitration = 166;
inline constexpr std::size_t kExerStateVmeTimeout = 170;
inline constexpr std::size_t kExerStateMemoryTargetSize = 306;  // size word of the memory target at 294

class IExerciserCmdDocument {
public:
    virtual ~IExerciserCmdDocument() = default;
    virtual bool IsScriptRunning() const = 0;
    virtual bool IsVerifyingScript() const = 0;
    virtual bool IsRecordingScript() const = 0;
    virtual bool IsScriptLoaded() const = 0;
    // The state block as the exerciser sent it (423 bytes); a shorter or
    // empty block reads as zeros beyond its end.
    virtual std::span<const std::uint8_t> GetStateBlock() const = 0;
};
