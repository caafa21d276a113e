#pragma once
// The serial-link trace file (".str") byte by byte: the 511-byte header,
// the packet records (a 48-bit time stamp, four bytes of record bits and
// the packet's 10-bit symbols), the packet, block, link, lane and
// line-element tables and the archive tail. Every integer is
// little-endian and every record packed. The records here are value types
// with FromBytes/ToBytes, so the tables can be read on demand through the
// page cache (CTraceTable).

#include "trace/TraceFileFormat.h"

#include <cstdint>
#include <cstring>

namespace serialfile {

using tracefile::LoadU16;
using tracefile::LoadU32;
using tracefile::LoadU64;
using tracefile::StoreU16;
using tracefile::StoreU32;
using tracefile::StoreU64;

inline constexpr std::uint32_t kHeaderSize = 511;
inline constexpr char kFileId[] = "Veltramond 5.X V";
inline constexpr std::uint32_t kFileIdSize = 17;   // the text and its zero byte
inline constexpr char kProgramVersion[] = "5.40.000";
inline constexpr std::uint32_t kProgramVersionSize = 10;
inline constexpr std::uint32_t kMajorVersion = 4;
inline constexpr std::uint32_t kMinorVersion = 1;

// Header offsets.
inline constexpr std::uint32_t kOffMajorVersion = 17;
inline constexpr std::uint32_t kOffMinorVersion = 21;
inline constexpr std::uint32_t kOffHeaderSize = 25;
inline constexpr std::uint32_t kOffTraceDataSize = 29;
inline constexpr std::uint32_t kOffRunTime = 33;
inline constexpr std::uint32_t kOffFullTime = 49;
inline constexpr std::uint32_t kOffFirstSavedPacket = 65;
inline constexpr std::uint32_t kOffLastSavedPacket = 69;
inline constexpr std::uint32_t kOffFirstSavedPacketOffset = 73;
inline constexpr std::uint32_t kOffDecodeFlags = 77;
inline constexpr std::uint32_t kOffZoomFactor = 81;
inline constexpr std::uint32_t kOffViewPosition = 85;
inline constexpr std::uint32_t kOffViewType = 89;
inline constexpr std::uint32_t kOffLayerType = 90;   // written with the two zero bytes after it
inline constexpr std::uint32_t kOffTriggerTime = 93;
inline constexpr std::uint32_t kOffRunStamp1 = 109;
inline constexpr std::uint32_t kOffFullStamp1 = 127;
inline constexpr std::uint32_t kOffTriggerStamp1 = 145;
inline constexpr std::uint32_t kStampPart1Size = 18;
inline constexpr std::uint32_t kOffLaneTriggerPosition = 163;
inline constexpr std::uint32_t kOffProgramVersion = 167;
inline constexpr std::uint32_t kOffTraceHeaderReply = 177;
inline constexpr std::uint32_t kTraceHeaderReplySize = 304;
inline constexpr std::uint32_t kOffRunStamp2 = 481;
inline constexpr std::uint32_t kOffFullStamp2 = 491;
inline constexpr std::uint32_t kOffTriggerStamp2 = 501;
inline constexpr std::uint32_t kStampPart2Size = 10;

// The trace header reply inside the header (file offsets).
inline constexpr std::uint32_t kOffBusType = 177;
inline constexpr std::uint32_t kOffOrigTraceLength = 181;
inline constexpr std::uint32_t kOffOrigTracePackets = 185;
inline constexpr std::uint32_t kOffTriggerPosition = 189;
inline constexpr std::uint32_t kOffTriggerTimeTicks = 193;
inline constexpr std::uint32_t kOffSamplingPeriod = 201;
inline constexpr std::uint32_t kOffSamplingMode = 205;
inline constexpr std::uint32_t kOffTriggered = 209;
inline constexpr std::uint32_t kOffScramblingType = 213;
inline constexpr std::uint32_t kOffBlockTableSize = 217;
inline constexpr std::uint32_t kOffLinkWidth = 221;
inline constexpr std::uint32_t kOffCounters = 225;
inline constexpr std::uint32_t kCounterCount = 60;
inline constexpr std::uint32_t kOffBoardTrailer = 465;   // 16 bytes kept unchanged
inline constexpr std::uint32_t kBoardTrailerSize = 16;
// Where a header older than 4.0 keeps those 16 bytes (over counters 50-53).
inline constexpr std::uint32_t kOffOldBoardTrailer = 425;

inline constexpr std::uint32_t kBusTypePcie = 4;

// Counter indexes.
inline constexpr std::uint32_t kCounterTlp = 0;
inline constexpr std::uint32_t kCounterMrd32 = 2;
inline constexpr std::uint32_t kCounterMrd64 = 3;
inline constexpr std::uint32_t kCounterIord = 8;
inline constexpr std::uint32_t kCounterCfgrd0 = 10;
inline constexpr std::uint32_t kCounterCfgrd1 = 12;
inline constexpr std::uint32_t kCounterSplit = 46;
inline constexpr std::uint32_t kCounterLink = 47;
inline constexpr std::uint32_t kCounterPayLoad = 48;
inline constexpr std::uint32_t kCounterLaneViewLength = 49;

// Limits of the records.
inline constexpr std::uint32_t kPacketRecordHead = 10;       // time stamp and record bits
inline constexpr std::uint32_t kMaxPacketRecord = 10350;     // the lane view's data buffer
inline constexpr std::uint32_t kMaxPacketLength = 10340;     // bytes of symbols in one packet
inline constexpr std::uint32_t kLaneBufferLines = 69632;     // lines of one lane buffer
inline constexpr std::uint32_t kBookmarkSets = 5;
inline constexpr std::uint32_t kViewTypeCount = 5;
inline constexpr std::uint32_t kPacketTypeCount = 41;

// Texts of the file checks (the first two are those of the analyzer trace).
inline constexpr const char* kInvalidHeaderText = tracefile::kInvalidHeaderText;
inline constexpr const char* kIncompatibleVersionText = tracefile::kIncompatibleVersionText;
inline constexpr const char* kFileNameEmptyText = tracefile::kFileNameEmptyText;
inline constexpr const char* kFileMissingFormat = tracefile::kFileMissingFormat;
inline constexpr const char* kTruncatedText = tracefile::kTruncatedText;
inline constexpr const char* kNotPcieText = "The trace file does not hold a PCI Express trace";
inline constexpr const char* kLinkWidthText = "The trace file is damaged: its link width is 0";
// A width no link has (a link has 1, 2, 4, 8, 12, 16 or 32 lanes): "%u" of it.
inline constexpr const char* kLinkWidthFormat =
    "The trace file is damaged: its link width is %u, and a link has 1, 2, 4, 8, 12, 16 or 32 lanes";
inline constexpr bool IsLinkWidth(std::uint32_t width)
{
    return width == 1 || width == 2 || width == 4 || width == 8 || width == 12 || width == 16 || width == 32;
}
inline constexpr const char* kBlockTableText =
    "The trace file is damaged: its block table does not cover its packets in order";
inline constexpr const char* kLaneLinesText =
    "The trace file is damaged: a block has more lane-view lines than a lane buffer holds";
inline constexpr const char* kBookmarkSetsText = "The trace file is damaged: it holds more than 5 bookmark sets";
// A header field that sends the tables past the end of the file and does
// not agree with the other fields (a file cut short agrees with itself and
// keeps kTruncatedText): the field, its value and the file's length.
inline constexpr const char* kBlockCountFormat =
    "The trace file is damaged: its block table size is %u, more blocks than its %u packets fill, and its "
    "tables would end past the file's %llu bytes";
inline constexpr const char* kPacketCountFormat =
    "The trace file is damaged: its last saved packet is %u (the first %u), more packets than its %u bytes of "
    "trace data hold, and its tables would end past the file's %llu bytes";
inline constexpr const char* kTraceDataSizeFormat =
    "The trace file is damaged: its trace data size is %u, more bytes than the records of its %u packets fill, "
    "and its tables would start past the file's %llu bytes";
inline constexpr const char* kPacketOffsetText = "The trace file is damaged: a packet record lies outside its data";
inline constexpr const char* kPacketLengthText = "The trace file is damaged: a packet record is too long";

// Packet number of the capture to the index in a file and back.
inline std::uint32_t PacketIndex(std::uint32_t packetNumber, std::uint32_t firstSaved)
{
    return packetNumber - firstSaved;
}

} // namespace serialfile

// One packet of the packet table (10 bytes).
struct _SerialTracePacketInfo {
    std::uint16_t Kind = 0;        // bits 0-7 code, 8-11 class, 12 direction; 0: not uploaded
    std::uint32_t Offset = 0;      // record position relative to FirstSavedPacketOffset
    std::uint32_t IdleTime = 0;    // symbol times idle before the packet

    static constexpr std::uint32_t kSize = 10;
    static _SerialTracePacketInfo FromBytes(const std::uint8_t* b)
    {
        return {serialfile::LoadU16(b), serialfile::LoadU32(b + 2), serialfile::LoadU32(b + 6)};
    }
    void ToBytes(std::uint8_t* b) const
    {
        serialfile::StoreU16(b, Kind);
        serialfile::StoreU32(b + 2, Offset);
        serialfile::StoreU32(b + 6, IdleTime);
    }
};

// The link and split relations of one packet (6 bytes).
struct _SerialFilter_T {
    std::uint16_t LinkDistance = 0;    // bits 0-14 distance, bit 15 implicit acknowledgement
    std::uint16_t SplitForward = 0;
    std::uint16_t SplitBackward = 0;

    static constexpr std::uint32_t kSize = 6;
    static constexpr std::uint16_t kImplicitAck = 0x8000;
    static constexpr std::uint16_t kDistanceMask = 0x7FFF;
    static _SerialFilter_T FromBytes(const std::uint8_t* b)
    {
        return {serialfile::LoadU16(b), serialfile::LoadU16(b + 2), serialfile::LoadU16(b + 4)};
    }
    void ToBytes(std::uint8_t* b) const
    {
        serialfile::StoreU16(b, LinkDistance);
        serialfile::StoreU16(b + 2, SplitForward);
        serialfile::StoreU16(b + 4, SplitBackward);
    }
};

// One block of the block table (28 bytes).
struct _SerialTraceIndexAndTime {
    std::uint32_t LastPacket = 0;   // packet number of the block's last packet
    std::uint32_t Board1 = 0;       // two words of the instrument, carried unchanged
    std::uint32_t Board2 = 0;
    std::uint32_t SplitLines = 0;
    std::uint32_t LinkLines = 0;
    std::uint32_t DataLines = 0;
    std::uint32_t LaneLines = 0;

    static constexpr std::uint32_t kSize = 28;
    static _SerialTraceIndexAndTime FromBytes(const std::uint8_t* b)
    {
        _SerialTraceIndexAndTime e;
        e.LastPacket = serialfile::LoadU32(b);
        e.Board1 = serialfile::LoadU32(b + 4);
        e.Board2 = serialfile::LoadU32(b + 8);
        e.SplitLines = serialfile::LoadU32(b + 12);
        e.LinkLines = serialfile::LoadU32(b + 16);
        e.DataLines = serialfile::LoadU32(b + 20);
        e.LaneLines = serialfile::LoadU32(b + 24);
        return e;
    }
    void ToBytes(std::uint8_t* b) const
    {
        serialfile::StoreU32(b, LastPacket);
        serialfile::StoreU32(b + 4, Board1);
        serialfile::StoreU32(b + 8, Board2);
        serialfile::StoreU32(b + 12, SplitLines);
        serialfile::StoreU32(b + 16, LinkLines);
        serialfile::StoreU32(b + 20, DataLines);
        serialfile::StoreU32(b + 24, LaneLines);
    }
};

// The lane-view range of one block (16 bytes).
struct _SerialTraceLaneInfo {
    std::uint32_t FirstLine = 0;     // first lane line, counted over the capture
    std::uint32_t EndLine = 0;       // first line after the block
    std::uint32_t FirstPacket = 0;   // packet numbers
    std::uint32_t EndPacket = 0;

    static constexpr std::uint32_t kSize = 16;
    static _SerialTraceLaneInfo FromBytes(const std::uint8_t* b)
    {
        return {serialfile::LoadU32(b), serialfile::LoadU32(b + 4), serialfile::LoadU32(b + 8),
                serialfile::LoadU32(b + 12)};
    }
    void ToBytes(std::uint8_t* b) const
    {
        serialfile::StoreU32(b, FirstLine);
        serialfile::StoreU32(b + 4, EndLine);
        serialfile::StoreU32(b + 8, FirstPacket);
        serialfile::StoreU32(b + 12, EndPacket);
    }
};

// The lane view's state where the next block's packets begin (24 bytes).
struct _SerialTraceLineElement {
    std::uint32_t TimeLow = 0;
    std::uint32_t TimeHigh = 0;      // low 16 bits used
    std::uint32_t Direction = 0;
    std::int32_t Packet = -1;        // packet number; -1 none
    std::int16_t SymbolOffset = 0;
    std::uint8_t Padding[6] = {};    // kept as read

    static constexpr std::uint32_t kSize = 24;
    std::uint64_t Time() const { return TimeLow | std::uint64_t(TimeHigh & 0xFFFF) << 32; }
    static _SerialTraceLineElement FromBytes(const std::uint8_t* b)
    {
        _SerialTraceLineElement e;
        e.TimeLow = serialfile::LoadU32(b);
        e.TimeHigh = serialfile::LoadU32(b + 4);
        e.Direction = serialfile::LoadU32(b + 8);
        e.Packet = static_cast<std::int32_t>(serialfile::LoadU32(b + 12));
        e.SymbolOffset = static_cast<std::int16_t>(serialfile::LoadU16(b + 16));
        std::memcpy(e.Padding, b + 18, sizeof e.Padding);
        return e;
    }
    void ToBytes(std::uint8_t* b) const
    {
        serialfile::StoreU32(b, TimeLow);
        serialfile::StoreU32(b + 4, TimeHigh);
        serialfile::StoreU32(b + 8, Direction);
        serialfile::StoreU32(b + 12, static_cast<std::uint32_t>(Packet));
        serialfile::StoreU16(b + 16, static_cast<std::uint16_t>(SymbolOffset));
        std::memcpy(b + 18, Padding, sizeof Padding);
    }
};

// One line of the link or split layer: Layer bit 0 split, bit 1 link,
// bit 2 sub; Packet a packet index (-1 an empty line).
struct _SerialRemap_T {
    std::int32_t Layer = 0;
    std::int32_t Packet = -1;
    bool operator==(const _SerialRemap_T&) const = default;
};

// One line of the lane view: the packet and symbol offset shown for each
// link direction (packet numbers; -1 none).
struct SerialLaneLine_T {
    std::int32_t Packet0 = -1;
    std::int16_t Offset0 = 0;
    std::int32_t Packet1 = -1;
    std::int16_t Offset1 = 0;
    bool operator==(const SerialLaneLine_T&) const = default;
};
