#pragma once
// The analyzer trace file (".trc") byte by byte: the 242-byte header, the
// records (W raw sample bytes and a u64 time stamp each), the five tables
// and the archive tail. Every integer is little-endian. The records of the
// instrument's replies that the file keeps are defined here as well.

#include <cstdint>
#include <cstring>
#include <optional>

namespace tracefile {

inline constexpr std::uint32_t kHeaderSize = 242;
// The only sample width the instruments deliver (256 bits).
inline constexpr std::uint32_t kSampleWidth = 32;
inline constexpr std::uint32_t kRecordSize = kSampleWidth + 8;
inline constexpr std::uint32_t kHeaderDataEntrySize = 12;
inline constexpr std::uint32_t kFilterEntrySize = 8;
inline constexpr std::uint32_t kStampSize = 18;

inline constexpr char kFileId[] = "Quorbit 5.X V";
inline constexpr char kOlderFileId[] = "Quorbit 4.0 V";
inline constexpr std::uint32_t kFileIdSize = 14;
inline constexpr char kProgramVersion[] = "5.40.000";

// Header offsets.
inline constexpr std::uint32_t kOffFileVersion = 14;
inline constexpr std::uint32_t kOffRunTime = 18;
inline constexpr std::uint32_t kOffFullTime = 34;
inline constexpr std::uint32_t kOffFirstSaved = 50;
inline constexpr std::uint32_t kOffLastSaved = 54;
inline constexpr std::uint32_t kOffHeaderSize = 58;
inline constexpr std::uint32_t kOffHeaderDataCount = 62;
inline constexpr std::uint32_t kOffWaitFilterCount = 66;
inline constexpr std::uint32_t kOffIdleFilterCount = 70;
inline constexpr std::uint32_t kOffSplitRespCount = 74;
inline constexpr std::uint32_t kOffSplitComplCount = 78;
inline constexpr std::uint32_t kOffDecodeFlags = 82;
inline constexpr std::uint32_t kOffZoomFactor = 86;
inline constexpr std::uint32_t kOffViewPosition = 90;
inline constexpr std::uint32_t kOffViewType = 94;
inline constexpr std::uint32_t kOffTraceRecord = 98;   // TraceHeaderReply_T
inline constexpr std::uint32_t kOffTriggerTime = 162;
inline constexpr std::uint32_t kOffRunStamp = 178;
inline constexpr std::uint32_t kOffFullStamp = 196;
inline constexpr std::uint32_t kOffTriggerStamp = 214;
inline constexpr std::uint32_t kOffProgramVersion = 232;
inline constexpr std::uint32_t kProgramVersionSize = 10;

// Offsets inside the 64-byte trace header record (file offset 98 + these).
inline constexpr std::uint32_t kRecMainVersion = 0;
inline constexpr std::uint32_t kRecSubVersion = 4;
inline constexpr std::uint32_t kRecBusType = 8;
inline constexpr std::uint32_t kRecSampleWidth = 12;
inline constexpr std::uint32_t kRecTraceLength = 16;
inline constexpr std::uint32_t kRecTriggerPosition = 20;
inline constexpr std::uint32_t kRecOverflowBefore = 24;
inline constexpr std::uint32_t kRecOverflowAfter = 28;
inline constexpr std::uint32_t kRecClockPeriod = 32;
inline constexpr std::uint32_t kRecSamplingMode = 36;
inline constexpr std::uint32_t kRecSamplingTriggered = 40;
inline constexpr std::uint32_t kRecWaitSkipped = 44;
inline constexpr std::uint32_t kRecIdleSkipped = 48;
inline constexpr std::uint32_t kRecTargetRetrySkipped = 52;
inline constexpr std::uint32_t kRecParitySkipped = 56;
inline constexpr std::uint32_t kRecCheckerSkipped = 60;

// Trace bus types of the header record.
inline constexpr std::uint32_t kTraceBusPci = 0;
inline constexpr std::uint32_t kTraceBusPcix = 1;
inline constexpr std::uint32_t kTraceBusVme = 2;

// Texts of the file checks.
inline constexpr const char* kInvalidHeaderText = "Illegal trace file. Trace file header is invalid";
inline constexpr const char* kIncompatibleVersionText =
    "The trace file version is not compatible with this version of Quorbit";
inline constexpr const char* kFileNameEmptyText = "File name is empty";
inline constexpr const char* kFileMissingFormat = "File %s does not exist";   // the path
inline constexpr const char* kTruncatedText = "The trace file is incomplete: it ends before its data does";
inline constexpr const char* kEmptyFileText = "The trace file is empty";
// The file's length and the header's size.
inline constexpr const char* kShortHeaderFormat = "The trace file is shorter than its header: %llu of %u bytes";
// The bus type word.
inline constexpr const char* kUnknownBusFormat = "Illegal trace file. Unknown bus type %u in the trace file header (offset 106)";
// A header field: its name, its offset, its value and the values it may hold.
inline constexpr const char* kBadFieldFormat = "Illegal trace file. The trace file header's %s (offset %u) is %u; %s";
inline constexpr const char* kUnsortedTableText = "The trace file is damaged: a table of the trace is out of order";

inline std::uint32_t LoadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint64_t LoadU64(const std::uint8_t* p)
{
    return LoadU32(p) | static_cast<std::uint64_t>(LoadU32(p + 4)) << 32;
}
inline std::uint16_t LoadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreU64(std::uint8_t* p, std::uint64_t v)
{
    StoreU32(p, static_cast<std::uint32_t>(v));
    StoreU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The bus model type (0 PCI, 1 PCI-X, 3 VME) of a trace bus type (0-2);
// none for any other value.
inline std::optional<int> ModelBusType(std::uint32_t traceBusType)
{
    switch (traceBusType) {
    case kTraceBusPci: return 0;
    case kTraceBusPcix: return 1;
    case kTraceBusVme: return 3;
    default: return std::nullopt;
    }
}

} // namespace tracefile

// The instrument's trace header record (reply 301), 64 bytes in the file.
struct TraceHeaderReply_T {
    std::uint32_t mainVersion = 0;
    std::uint32_t subVersion = 0;
    std::uint32_t busType = 0;            // 0 PCI, 1 PCI-X, 2 VME
    std::uint32_t sampleWidth = 0;        // W, bytes
    std::uint32_t traceLength = 0;        // samples in the instrument's trace
    std::uint32_t triggerPosition = 0;    // sample number of the trigger (or halt point)
    std::int32_t overflowBefore = -1;     // negative: none
    std::int32_t overflowAfter = -1;
    std::uint32_t clockPeriod = 0;        // also the time-tag factor; 0: no clock
    std::uint32_t samplingMode = 0;
    std::uint32_t samplingTriggered = 0;
    std::uint32_t waitStatesSkipped = 0;
    std::uint32_t idleSkipped = 0;
    std::uint32_t targetRetrySkipped = 0;
    std::uint32_t parityErrorSkipped = 0;
    std::uint32_t checkerErrorSkipped = 0;

    static constexpr std::uint32_t kSize = 64;
    // Reads the record from up to 64 bytes (missing bytes read as zero; an
    // empty reply may come without bytes at all).
    static TraceHeaderReply_T FromBytes(const std::uint8_t* bytes, std::size_t size)
    {
        std::uint8_t b[kSize] = {};
        if (bytes && size)
            std::memcpy(b, bytes, size < kSize ? size : kSize);
        TraceHeaderReply_T r;
        std::uint32_t* words[] = {&r.mainVersion, &r.subVersion, &r.busType, &r.sampleWidth, &r.traceLength,
                                  &r.triggerPosition, nullptr, nullptr, &r.clockPeriod, &r.samplingMode,
                                  &r.samplingTriggered, &r.waitStatesSkipped, &r.idleSkipped,
                                  &r.targetRetrySkipped, &r.parityErrorSkipped, &r.checkerErrorSkipped};
        for (std::uint32_t i = 0; i < 16; ++i)
            if (words[i])
                *words[i] = tracefile::LoadU32(b + 4 * i);
        r.overflowBefore = static_cast<std::int32_t>(tracefile::LoadU32(b + 24));
        r.overflowAfter = static_cast<std::int32_t>(tracefile::LoadU32(b + 28));
        return r;
    }
    void ToBytes(std::uint8_t* out) const
    {
        const std::uint32_t words[] = {mainVersion, subVersion, busType, sampleWidth, traceLength,
                                       triggerPosition, static_cast<std::uint32_t>(overflowBefore),
                                       static_cast<std::uint32_t>(overflowAfter), clockPeriod, samplingMode,
                                       samplingTriggered, waitStatesSkipped, idleSkipped, targetRetrySkipped,
                                       parityErrorSkipped, checkerErrorSkipped};
        for (std::uint32_t i = 0; i < 16; ++i)
            tracefile::StoreU32(out + 4 * i, words[i]);
    }
};

// One group of consecutive samples the trace view can collapse into a line.
// value 0xFFFFFFFF marks a group cut by a partial save.
struct HeaderDataReply_T {
    std::uint32_t first = 0;   // absolute sample number
    std::uint32_t count = 0;
    std::uint32_t value = 0;

    static constexpr std::uint32_t kSize = tracefile::kHeaderDataEntrySize;
    static HeaderDataReply_T FromBytes(const std::uint8_t* b)
    {
        return {tracefile::LoadU32(b), tracefile::LoadU32(b + 4), tracefile::LoadU32(b + 8)};
    }
    void ToBytes(std::uint8_t* out) const
    {
        tracefile::StoreU32(out, first);
        tracefile::StoreU32(out + 4, count);
        tracefile::StoreU32(out + 8, value);
    }
    bool operator==(const HeaderDataReply_T&) const = default;
};

// One run of samples a view filter hides (idle, wait states, split
// responses or split completions).
struct FilterReply_T {
    std::uint32_t first = 0;   // absolute sample number
    std::uint32_t count = 0;

    static constexpr std::uint32_t kSize = tracefile::kFilterEntrySize;
    static FilterReply_T FromBytes(const std::uint8_t* b) { return {tracefile::LoadU32(b), tracefile::LoadU32(b + 4)}; }
    void ToBytes(std::uint8_t* out) const
    {
        tracefile::StoreU32(out, first);
        tracefile::StoreU32(out + 4, count);
    }
    bool operator==(const FilterReply_T&) const = default;
};

// A Windows-style calendar time of the header (eight u16; milliseconds 0).
struct TraceSystemTime {
    std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0,
                  milliseconds = 0;
    bool operator==(const TraceSystemTime&) const = default;
};
