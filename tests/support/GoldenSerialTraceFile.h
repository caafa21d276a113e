#pragma once
// Writer of serial trace files (".str") for tests, fuzz seeds and
// benchmarks, built straight from the file's byte tables: the 511-byte
// header with the 304-byte trace header reply, the packet records (time
// stamp, record bits, 10-bit symbols packed least significant bit first),
// the packet, block, link, lane and line-element tables and the archive
// tail with the items of the file's version. It shares no code with the
// program's reader, so a test of the reader against it can fail. Every
// field is public: tests damage files by setting one.
//
// Packet builders (GoldenDllp, GoldenTlp, GoldenOrderedSet, ...) give the
// symbols of each packet kind as a link of width w stores them.
// MakeGoldenSerialTrace gives a small two-direction trace with link groups,
// split transactions, an implicit acknowledgement and ordered sets.
// WriteBigSerialTraceFile streams a trace of any size to disk.

#include "tests/support/GoldenTraceFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qbtest {

struct GoldenSerialPacket {
    std::uint64_t time = 0;              // 48-bit time stamp
    std::uint32_t recordBits = 0;        // record bytes 6-9 (bits 48-79); lane group in bits 1-3
    std::vector<std::uint16_t> symbols;  // 10-bit stored symbols
    std::uint16_t kind = 0;
    std::uint32_t idle = 0;
    std::uint16_t linkDistance = 0, splitForward = 0, splitBackward = 0;
    std::optional<std::uint32_t> offset;   // packet table Offset; default the record's position
};

struct GoldenSerialBlock {
    std::uint32_t lastPacket = 0;
    std::uint32_t board1 = 0, board2 = 0;
    std::uint32_t splitLines = 0, linkLines = 0, dataLines = 0, laneLines = 0;
};

struct GoldenSerialLane {
    std::uint32_t firstLine = 0, endLine = 0, firstPacket = 0, endPacket = 0;
};

struct GoldenSerialElement {
    std::uint32_t timeLow = 0, timeHigh = 0, direction = 0;
    std::int32_t packet = -1;
    std::int16_t symbolOffset = 0;
    std::array<std::uint8_t, 6> padding{};
};

struct GoldenSerialTrace {
    // Header.
    std::string fileId = "Veltramond 5.X V";   // 16 characters, then the zero byte
    std::uint32_t major = 4, minor = 1;
    std::uint32_t headerSize = 511;
    std::optional<std::uint32_t> traceDataSize;   // default the records' bytes
    std::array<std::uint16_t, 8> runTime{2026, 12, 2, 15, 9, 30, 5, 0};
    std::array<std::uint16_t, 8> fullTime{1970, 1, 4, 1, 0, 0, 0, 0};
    std::array<std::uint16_t, 8> triggerTime{2026, 12, 2, 15, 9, 30, 59, 0};
    std::uint32_t firstSaved = 0;
    std::optional<std::uint32_t> lastSaved;       // default firstSaved + packets - 1
    std::uint32_t firstSavedOffset = 511;
    std::uint32_t decodeFlags = 7, zoom = 2, viewPosition = 0;
    std::uint8_t viewType = 0, layerType = 0;
    std::array<std::uint8_t, 28> runStamp{}, fullStamp{}, triggerStamp{};
    std::int32_t laneTriggerPosition = 0;
    std::string programVersion = "5.40.000";
    // The trace header reply.
    std::uint32_t busType = 4;
    std::optional<std::uint32_t> origTraceLength;   // default the records' bytes
    std::optional<std::uint32_t> origTracePackets;  // default the packets
    std::uint32_t triggerPosition = 0;
    std::uint64_t triggerTimeTicks = 123456789;
    std::uint32_t samplingPeriod = 4000;
    std::uint32_t samplingMode = 0, triggered = 1, scramblingType = 0;
    std::optional<std::uint32_t> blockTableSize;   // default the blocks
    std::uint32_t linkWidth = 4;
    std::array<std::uint32_t, 60> counters{};
    std::array<std::uint8_t, 16> boardTrailer{};

    std::vector<GoldenSerialPacket> packets;
    std::vector<GoldenSerialBlock> blocks;
    std::vector<GoldenSerialLane> lanes;         // default (empty): one per block, zeros
    std::vector<GoldenSerialElement> elements;   // default (empty): one per block, {0,0,0,-1,0}

    // Tail.
    std::vector<std::vector<GoldenColumn>> columns = std::vector<std::vector<GoldenColumn>>(5 * 41);
    std::vector<std::uint8_t> setupBytes;
    std::uint32_t run1 = 0, run2 = 0, run3 = 1;
    std::vector<GoldenMnemonic> mnemonics;
    std::vector<std::vector<std::uint32_t>> bookmarkSets = std::vector<std::vector<std::uint32_t>>(5);   // absolute
    std::vector<GoldenBookmarkText> comments;   // absolute
    std::string fileName1, fileName2;
};

namespace goldenserial {

inline void Add16(std::vector<std::uint8_t>& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put(std::vector<std::uint8_t>& b, std::size_t at, const void* p, std::size_t n)
{
    const auto* s = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i)
        b[at + i] = s[i];
}
inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

} // namespace goldenserial

// The record of one packet: 6 bytes time stamp, 4 bytes record bits, the
// symbols packed 10 bits each.
inline std::vector<std::uint8_t> GoldenSerialRecordBytes(const GoldenSerialPacket& p)
{
    std::vector<std::uint8_t> b;
    golden::Add32(b, static_cast<std::uint32_t>(p.time));
    goldenserial::Add16(b, static_cast<std::uint16_t>(p.time >> 32));
    golden::Add32(b, p.recordBits);
    const std::size_t bits = p.symbols.size() * 10;
    b.resize(10 + (bits + 7) / 8, 0);
    for (std::size_t k = 0; k < p.symbols.size(); ++k)
        for (unsigned bit = 0; bit < 10; ++bit)
            if (p.symbols[k] >> bit & 1) {
                const std::size_t at = k * 10 + bit;
                b[10 + at / 8] |= static_cast<std::uint8_t>(1u << (at % 8));
            }
    return b;
}

inline std::uint32_t GoldenSerialPacketCount(const GoldenSerialTrace& t)
{
    return t.lastSaved ? *t.lastSaved - t.firstSaved + 1 : static_cast<std::uint32_t>(t.packets.size());
}

inline std::uint32_t GoldenSerialDataSize(const GoldenSerialTrace& t)
{
    std::uint32_t d = 0;
    for (const GoldenSerialPacket& p : t.packets)
        d += static_cast<std::uint32_t>(GoldenSerialRecordBytes(p).size());
    return d;
}

inline std::vector<std::uint8_t> GoldenSerialHeaderBytes(const GoldenSerialTrace& t)
{
    using goldenserial::Put;
    using goldenserial::Put16;
    std::vector<std::uint8_t> b(511, 0);
    Put(b, 0, t.fileId.data(), t.fileId.size() < 17 ? t.fileId.size() : 17);
    golden::Put32(b, 17, t.major);
    golden::Put32(b, 21, t.minor);
    golden::Put32(b, 25, t.headerSize);
    const std::uint32_t data = t.traceDataSize ? *t.traceDataSize : GoldenSerialDataSize(t);
    golden::Put32(b, 29, data);
    for (int i = 0; i < 8; ++i) {
        Put16(b, 33 + 2 * i, t.runTime[i]);
        Put16(b, 49 + 2 * i, t.fullTime[i]);
        Put16(b, 93 + 2 * i, t.triggerTime[i]);
    }
    golden::Put32(b, 65, t.firstSaved);
    golden::Put32(b, 69, t.lastSaved ? *t.lastSaved : t.firstSaved + static_cast<std::uint32_t>(t.packets.size()) - 1);
    golden::Put32(b, 73, t.firstSavedOffset);
    golden::Put32(b, 77, t.decodeFlags);
    golden::Put32(b, 81, t.zoom);
    golden::Put32(b, 85, t.viewPosition);
    b[89] = t.viewType;
    b[90] = t.layerType;
    Put(b, 109, t.runStamp.data(), 18);
    Put(b, 127, t.fullStamp.data(), 18);
    Put(b, 145, t.triggerStamp.data(), 18);
    golden::Put32(b, 163, static_cast<std::uint32_t>(t.laneTriggerPosition));
    Put(b, 167, t.programVersion.data(), t.programVersion.size() < 10 ? t.programVersion.size() : 10);
    golden::Put32(b, 177, t.busType);
    golden::Put32(b, 181, t.origTraceLength ? *t.origTraceLength : data);
    golden::Put32(b, 185, t.origTracePackets ? *t.origTracePackets : static_cast<std::uint32_t>(t.packets.size()));
    golden::Put32(b, 189, t.triggerPosition);
    golden::Put32(b, 193, static_cast<std::uint32_t>(t.triggerTimeTicks));
    golden::Put32(b, 197, static_cast<std::uint32_t>(t.triggerTimeTicks >> 32));
    golden::Put32(b, 201, t.samplingPeriod);
    golden::Put32(b, 205, t.samplingMode);
    golden::Put32(b, 209, t.triggered);
    golden::Put32(b, 213, t.scramblingType);
    golden::Put32(b, 217, t.blockTableSize ? *t.blockTableSize : static_cast<std::uint32_t>(t.blocks.size()));
    golden::Put32(b, 221, t.linkWidth);
    for (int i = 0; i < 60; ++i)
        golden::Put32(b, 225 + 4 * i, t.counters[i]);
    Put(b, 465, t.boardTrailer.data(), 16);
    Put(b, 481, t.runStamp.data() + 18, 10);
    Put(b, 491, t.fullStamp.data() + 18, 10);
    Put(b, 501, t.triggerStamp.data() + 18, 10);
    return b;
}

// Packet data, packet table, block table, link table, lane table, line elements.
inline std::vector<std::uint8_t> GoldenSerialBodyBytes(const GoldenSerialTrace& t)
{
    std::vector<std::uint8_t> records, table, links, blocks, lanes, elements;
    std::uint32_t position = t.firstSavedOffset;
    for (const GoldenSerialPacket& p : t.packets) {
        const auto r = GoldenSerialRecordBytes(p);
        goldenserial::Add16(table, p.kind);
        golden::Add32(table, p.offset ? *p.offset : position);
        golden::Add32(table, p.idle);
        goldenserial::Add16(links, p.linkDistance);
        goldenserial::Add16(links, p.splitForward);
        goldenserial::Add16(links, p.splitBackward);
        records.insert(records.end(), r.begin(), r.end());
        position += static_cast<std::uint32_t>(r.size());
    }
    for (const GoldenSerialBlock& k : t.blocks) {
        for (std::uint32_t v : {k.lastPacket, k.board1, k.board2, k.splitLines, k.linkLines, k.dataLines, k.laneLines})
            golden::Add32(blocks, v);
    }
    for (std::size_t i = 0; i < t.blocks.size(); ++i) {
        const GoldenSerialLane l = i < t.lanes.size() ? t.lanes[i] : GoldenSerialLane{};
        for (std::uint32_t v : {l.firstLine, l.endLine, l.firstPacket, l.endPacket})
            golden::Add32(lanes, v);
        const GoldenSerialElement e = i < t.elements.size() ? t.elements[i] : GoldenSerialElement{};
        for (std::uint32_t v : {e.timeLow, e.timeHigh, e.direction, static_cast<std::uint32_t>(e.packet)})
            golden::Add32(elements, v);
        goldenserial::Add16(elements, static_cast<std::uint16_t>(e.symbolOffset));
        elements.insert(elements.end(), e.padding.begin(), e.padding.end());
    }
    std::vector<std::uint8_t> b = records;
    for (const auto* part : {&table, &blocks, &links, &lanes, &elements})
        b.insert(b.end(), part->begin(), part->end());
    return b;
}

inline std::vector<std::uint8_t> GoldenSerialTailBytes(const GoldenSerialTrace& t)
{
    using golden::Add32;
    using golden::AddText;
    std::vector<std::uint8_t> b;
    for (std::size_t s = 0; s < 5 * 41; ++s) {
        const std::vector<GoldenColumn> empty;
        const auto& set = s < t.columns.size() ? t.columns[s] : empty;
        Add32(b, static_cast<std::uint32_t>(set.size()));
        for (const GoldenColumn& c : set) {
            Add32(b, c.version);
            if (c.version == 1) {
                AddText(b, c.name);
                Add32(b, c.flags);
            }
        }
    }
    b.insert(b.end(), t.setupBytes.begin(), t.setupBytes.end());
    Add32(b, t.run1);
    Add32(b, t.run2);
    if (t.major != 0 || t.minor != 0) {
        Add32(b, static_cast<std::uint32_t>(t.mnemonics.size()));
        for (const GoldenMnemonic& m : t.mnemonics) {
            AddText(b, m.name);
            Add32(b, m.space);
            Add32(b, m.kind);
            golden::Add64(b, m.low);
            golden::Add64(b, m.high);
        }
        Add32(b, static_cast<std::uint32_t>(t.bookmarkSets.size()));
        for (const auto& set : t.bookmarkSets) {
            Add32(b, static_cast<std::uint32_t>(set.size()));
            for (std::uint32_t m : set)
                Add32(b, m);
        }
        Add32(b, static_cast<std::uint32_t>(t.comments.size()));
        for (const GoldenBookmarkText& c : t.comments) {
            Add32(b, c.sample);
            AddText(b, c.text);
        }
        AddText(b, t.fileName1);
        AddText(b, t.fileName2);
    }
    if (t.major >= 4)
        Add32(b, t.run3);
    return b;
}

inline std::vector<std::uint8_t> GoldenSerialFileBytes(const GoldenSerialTrace& t)
{
    std::vector<std::uint8_t> b = GoldenSerialHeaderBytes(t);
    const auto body = GoldenSerialBodyBytes(t);
    b.insert(b.end(), body.begin(), body.end());
    const auto tail = GoldenSerialTailBytes(t);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// The setup of a PCI Express run as its serialization stores it.
inline std::vector<std::uint8_t> GoldenSerialSetupBytes()
{
    CSetup setup;
    setup.InitForBus(100, 0);
    setup.SetName("Golden serial setup");
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    setup.Serialize(ar);
    return out.Bytes();
}

// --- Packets as a link of width w stores them (symbol k on lane k mod w).

inline constexpr std::uint16_t kGoldenK = 0x100;   // control flag
inline constexpr std::uint16_t kGoldenRd = 0x200;  // positive disparity

// A DLLP: SDP, type, three bytes, two CRC bytes, END (8 symbols).
inline std::vector<std::uint16_t> GoldenDllp(std::uint8_t type)
{
    return {static_cast<std::uint16_t>(kGoldenK | 0x5C), type, 0x00, 0x01, 0x02, 0x3C, 0x5A, static_cast<std::uint16_t>(kGoldenK | 0xFD)};
}

// A TLP: STP, two sequence bytes, the Fmt/Type byte, the rest of a 3-DW
// header (length field dwords), dwords of payload, LCRC and END.
inline std::vector<std::uint16_t> GoldenTlp(std::uint8_t fmtType, std::uint32_t payloadDwords = 0)
{
    std::vector<std::uint16_t> s = {static_cast<std::uint16_t>(kGoldenK | 0xFB), 0x00, 0x05, fmtType, 0x00, 0x00,
                                    static_cast<std::uint16_t>(payloadDwords & 0xFF)};
    for (int i = 0; i < 5; ++i)
        s.push_back(static_cast<std::uint16_t>(0x10 + i));
    for (std::uint32_t i = 0; i < payloadDwords * 4; ++i)
        s.push_back(static_cast<std::uint16_t>(i & 0xFF));
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<std::uint16_t>(0xA0 + i));
    s.push_back(static_cast<std::uint16_t>(kGoldenK | 0xFD));
    while (s.size() < 20)   // at least 25 bytes of symbols
        s.insert(s.end() - 1, 0x00);
    return s;
}

// A TLP with a whole 3-DW header: STP, two sequence bytes, twelve header
// bytes (Fmt/Type, two zeros, the length field dwords, then 0x10 .. 0x17:
// a request's address is 0x14151617), payload byte i = i, LCRC and END.
inline std::vector<std::uint16_t> GoldenWholeTlp(std::uint8_t fmtType, std::uint32_t payloadDwords = 0)
{
    std::vector<std::uint16_t> s = {static_cast<std::uint16_t>(kGoldenK | 0xFB), 0x00, 0x05, fmtType, 0x00, 0x00,
                                    static_cast<std::uint16_t>(payloadDwords & 0xFF)};
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<std::uint16_t>(0x10 + i));
    for (std::uint32_t i = 0; i < payloadDwords * 4; ++i)
        s.push_back(static_cast<std::uint16_t>(i & 0xFF));
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<std::uint16_t>(0xA0 + i));
    s.push_back(static_cast<std::uint16_t>(kGoldenK | 0xFD));
    return s;
}

// An ordered set of n symbol times on all w lanes: COM then the given
// symbols (each repeated on every lane).
inline std::vector<std::uint16_t> GoldenOrderedSet(const std::vector<std::uint16_t>& times, std::uint32_t w)
{
    std::vector<std::uint16_t> s;
    for (std::uint16_t v : times)
        for (std::uint32_t lane = 0; lane < w; ++lane)
            s.push_back(v);
    return s;
}
inline std::vector<std::uint16_t> GoldenSkp(std::uint32_t w)
{
    const std::uint16_t com = kGoldenK | 0xBC, skp = kGoldenK | 0x1C;
    return GoldenOrderedSet({com, skp, skp, skp}, w);
}
inline std::vector<std::uint16_t> GoldenTs(bool ts2, std::uint32_t w)
{
    std::vector<std::uint16_t> t = {static_cast<std::uint16_t>(kGoldenK | 0xBC), static_cast<std::uint16_t>(kGoldenK | 0xF7),
                                    static_cast<std::uint16_t>(kGoldenK | 0xF7), 0x10, 0x02, 0x00};
    while (t.size() < 16)
        t.push_back(ts2 ? 0x45 : 0x4A);
    return GoldenOrderedSet(t, w);
}

// The Kind word the format gives a packet (class | code | direction bit).
inline std::uint16_t GoldenKind(std::uint16_t cls, std::uint16_t code, int direction)
{
    return static_cast<std::uint16_t>(cls | code | (direction ? 0x1000 : 0));
}

// A packet of the given symbols at time, lane group g.
inline GoldenSerialPacket GoldenPacket(std::vector<std::uint16_t> symbols, std::uint16_t kind, std::uint64_t time,
                                       std::uint32_t laneGroup = 0)
{
    GoldenSerialPacket p;
    p.symbols = std::move(symbols);
    p.kind = kind;
    p.time = time;
    p.recordBits = (laneGroup & 7) << 1;
    return p;
}

// A small two-direction trace on a link of width w (4 unless given): a
// memory read with a split completion in the other direction, each
// acknowledged by an Ack, a posted write acknowledged implicitly, ordered
// sets; two blocks (every line count from the layer rules is left to the
// test). Packet numbers from firstSaved.
inline GoldenSerialTrace MakeGoldenSerialTrace(std::uint32_t firstSaved = 0, std::uint32_t w = 4)
{
    GoldenSerialTrace t;
    t.linkWidth = w;
    t.firstSaved = firstSaved;
    t.setupBytes = GoldenSerialSetupBytes();
    std::uint64_t time = 1000;
    auto add = [&](std::vector<std::uint16_t> s, std::uint16_t kind) {
        t.packets.push_back(GoldenPacket(std::move(s), kind, time));
        time += 10;
        return t.packets.size() - 1;
    };
    add(GoldenTs(false, w), GoldenKind(0x400, 4, 0));
    add(GoldenTs(true, w), GoldenKind(0x400, 5, 1));
    const auto rd = add(GoldenTlp(0x00), GoldenKind(0x200, 1, 0));        // MRd32
    const auto ack1 = add(GoldenDllp(0x00), GoldenKind(0x300, 1, 1));     // its Ack
    const auto cpl = add(GoldenTlp(0x4A, 1), GoldenKind(0x200, 16, 1));   // CplD
    const auto ack2 = add(GoldenDllp(0x00), GoldenKind(0x300, 1, 0));
    const auto wr = add(GoldenTlp(0x40, 1), GoldenKind(0x200, 5, 0));     // MWr32, implicit
    add(GoldenSkp(w), GoldenKind(0x400, 3, 0));
    add(GoldenDllp(0x40), GoldenKind(0x300, 8, 1));                        // InitFC1-P
    t.packets[rd].linkDistance = static_cast<std::uint16_t>(ack1 - rd);
    t.packets[rd].splitForward = static_cast<std::uint16_t>(cpl - rd);
    t.packets[ack1].linkDistance = static_cast<std::uint16_t>(ack1 - rd);
    t.packets[cpl].splitBackward = static_cast<std::uint16_t>(cpl - rd);
    t.packets[cpl].linkDistance = static_cast<std::uint16_t>(ack2 - cpl);
    t.packets[ack2].linkDistance = static_cast<std::uint16_t>(ack2 - cpl);
    t.packets[wr].linkDistance = 0x8000;
    const std::uint32_t n = static_cast<std::uint32_t>(t.packets.size());
    t.origTracePackets = n;
    t.triggerPosition = firstSaved + 4;
    t.blocks.push_back({firstSaved + 3});
    t.blocks.push_back({firstSaved + n - 1});
    t.counters[0] = 3;
    t.counters[2] = 1;
    t.counters[6] = 1;
    t.counters[17] = 1;
    t.counters[20] = 3;
    t.counters[22] = 2;
    t.counters[29] = 1;
    t.counters[38] = 3;
    t.counters[42] = 1;
    t.counters[43] = 1;
    t.counters[44] = 1;
    t.counters[46] = 2;   // split: {1,rd} head and the completion's lines
    t.counters[47] = 3;   // link: three link groups
    t.counters[48] = 2;   // payload: the CplD and the MWr
    t.columns[0] = {{"Packet", 2, 1}, {"Time", 2, 1}};
    t.columns[3 * 41 + 1] = {{"Data", 0, 1}};
    t.mnemonics = {{"BAR0", 0, 2, 0xF0000000u, 0xF0000FFFu}};
    t.bookmarkSets[0] = {firstSaved + 2, firstSaved + 4};
    t.bookmarkSets[3] = {firstSaved + 8};
    t.comments = {{firstSaved + 4, "completion"}};
    t.fileName1 = "run.qas";
    t.fileName2 = "run.qsq";
    t.run1 = 1;
    t.run2 = 2;
    t.run3 = 7;
    t.boardTrailer = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int i = 0; i < 28; ++i) {
        t.runStamp[i] = static_cast<std::uint8_t>(i + 1);
        t.fullStamp[i] = static_cast<std::uint8_t>(0x40 + i);
        t.triggerStamp[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    return t;
}

// A trace on a link of width w with a NAK: a memory write the other side
// refuses with a Nak, its replay acknowledged by an Ack, a completion
// without data acknowledged by a second Nak and its replay by an Ack, and
// the FTS, IDL and compliance ordered sets; three blocks.
inline GoldenSerialTrace MakeGoldenSerialNakTrace(std::uint32_t w, std::uint32_t firstSaved = 0)
{
    GoldenSerialTrace t;
    t.linkWidth = w;
    t.firstSaved = firstSaved;
    t.setupBytes = GoldenSerialSetupBytes();
    std::uint64_t time = 5000;
    auto add = [&](std::vector<std::uint16_t> s, std::uint16_t kind) {
        t.packets.push_back(GoldenPacket(std::move(s), kind, time));
        time += 7;
        return t.packets.size() - 1;
    };
    auto acknowledge = [&](std::size_t tlp, std::size_t dllp) {
        t.packets[tlp].linkDistance = static_cast<std::uint16_t>(dllp - tlp);
        t.packets[dllp].linkDistance = static_cast<std::uint16_t>(dllp - tlp);
    };
    const std::uint16_t com = kGoldenK | 0xBC;
    add(GoldenOrderedSet({com, kGoldenK | 0x3C, kGoldenK | 0x3C, kGoldenK | 0x3C}, w), GoldenKind(0x400, 2, 0));   // FTS
    const auto wr = add(GoldenTlp(0x40, 2), GoldenKind(0x200, 5, 0));     // MWr32
    const auto nak1 = add(GoldenDllp(0x10), GoldenKind(0x300, 2, 1));    // Nak
    const auto replay = add(GoldenTlp(0x40, 2), GoldenKind(0x200, 5, 0));
    const auto ack1 = add(GoldenDllp(0x00), GoldenKind(0x300, 1, 1));    // Ack
    add(GoldenOrderedSet({com, kGoldenK | 0x7C, kGoldenK | 0x7C, kGoldenK | 0x7C}, w), GoldenKind(0x400, 1, 1));   // IDL
    const auto cpl = add(GoldenTlp(0x0A), GoldenKind(0x200, 15, 1));     // Cpl
    const auto nak2 = add(GoldenDllp(0x10), GoldenKind(0x300, 2, 0));
    const auto cplReplay = add(GoldenTlp(0x0A), GoldenKind(0x200, 15, 1));
    const auto ack2 = add(GoldenDllp(0x00), GoldenKind(0x300, 1, 0));
    add(GoldenOrderedSet({com, 0x0B5, static_cast<std::uint16_t>(com | kGoldenRd), 0x04A}, w),
        GoldenKind(0x400, 6, 0));   // compliance
    acknowledge(wr, nak1);
    acknowledge(replay, ack1);
    acknowledge(cpl, nak2);
    acknowledge(cplReplay, ack2);
    const std::uint32_t n = static_cast<std::uint32_t>(t.packets.size());
    t.origTracePackets = n;
    t.triggerPosition = firstSaved + 2;
    t.blocks.push_back({firstSaved + 2});
    t.blocks.push_back({firstSaved + 6});
    t.blocks.push_back({firstSaved + n - 1});
    t.counters[0] = 4;    // TLPs
    t.counters[6] = 2;    // MWr32
    t.counters[16] = 2;   // Cpl
    t.counters[20] = 4;   // DLLPs
    t.counters[22] = 2;   // Ack
    t.counters[23] = 2;   // Nak
    t.counters[38] = 3;   // ordered sets
    t.counters[40] = 1;   // IDL
    t.counters[41] = 1;   // FTS
    t.counters[45] = 1;   // compliance
    t.counters[47] = 4;   // link: four link groups
    t.counters[48] = 4;   // data view: the writes and the completions
    t.columns[0] = {{"Packet", 2, 1}, {"Time", 2, 1}};
    t.boardTrailer = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    return t;
}

} // namespace qbtest

namespace qbtest {

// Streams a serial trace of the given number of packets to path without
// holding it in memory: DLLPs of 8 symbols on a x4 link, alternating
// directions, one every 3 symbol times (two lane lines each), blocks of
// blockPackets packets with their lane infos, the trigger in the middle,
// and a tail with an empty column set, a PCI Express setup and no
// bookmarks. Writes in 1 MiB pieces; false when a write fails. With
// dataPackets the packets are memory writes of one double word instead
// (posted, implicitly acknowledged): every packet is a data view row.
inline bool WriteBigSerialTraceFile(const std::string& path, std::uint32_t packets, std::uint32_t blockPackets = 4096,
                                    bool dataPackets = false)
{
    GoldenSerialTrace t;
    t.linkWidth = 4;
    t.lastSaved = packets - 1;
    t.origTracePackets = packets;
    t.triggerPosition = packets / 2;
    t.setupBytes = GoldenSerialSetupBytes();
    t.counters[20] = dataPackets ? 0 : packets;
    t.counters[29] = dataPackets ? 0 : packets;
    t.counters[0] = dataPackets ? packets : 0;
    t.counters[48] = dataPackets ? packets : 0;
    t.counters[49] = 2 * packets;
    const std::uint16_t kindClass = dataPackets ? 0x200 : 0x300;
    const std::uint16_t kindCode = dataPackets ? 5 : 8;
    const GoldenSerialPacket sample =
        dataPackets ? GoldenPacket(GoldenTlp(0x40, 1), GoldenKind(kindClass, kindCode, 0), 0)
                    : GoldenPacket(GoldenDllp(0x40), GoldenKind(kindClass, kindCode, 0), 0);
    const std::uint32_t recordSize = static_cast<std::uint32_t>(GoldenSerialRecordBytes(sample).size());
    t.traceDataSize = recordSize * packets;
    t.origTraceLength = recordSize * packets;
    const std::uint32_t blocks = packets == 0 ? 0 : (packets + blockPackets - 1) / blockPackets;
    t.blockTableSize = blocks;

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = true;
    std::vector<std::uint8_t> out;
    auto flush = [&](bool force) {
        if (out.size() >= (1u << 20) || (force && !out.empty())) {
            ok = ok && std::fwrite(out.data(), 1, out.size(), f) == out.size();
            out.clear();
        }
    };
    const auto header = GoldenSerialHeaderBytes(t);
    out.insert(out.end(), header.begin(), header.end());
    GoldenSerialPacket p = sample;
    for (std::uint32_t i = 0; i < packets; ++i) {
        p.time = 1 + 3ull * i;
        const auto r = GoldenSerialRecordBytes(p);
        out.insert(out.end(), r.begin(), r.end());
        flush(false);
    }
    for (std::uint32_t i = 0; i < packets; ++i) {
        goldenserial::Add16(out, GoldenKind(kindClass, kindCode, i & 1));
        golden::Add32(out, 511 + recordSize * i);
        golden::Add32(out, 1);
        flush(false);
    }
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint32_t first = b * blockPackets;
        const std::uint32_t end = std::min(packets, first + blockPackets);
        for (std::uint32_t v : {end - 1, 0u, 0u, 0u, 0u, dataPackets ? end - first : 0u, 2 * (end - first)})
            golden::Add32(out, v);
        flush(false);
    }
    out.resize(out.size() + std::size_t(packets) * 6, 0);   // link table: no relations
    flush(false);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint32_t first = b * blockPackets;
        const std::uint32_t end = std::min(packets, first + blockPackets);
        for (std::uint32_t v : {2 * first, 2 * end, first, end})
            golden::Add32(out, v);
        flush(false);
    }
    for (std::uint32_t b = 0; b < blocks; ++b) {
        for (std::uint32_t v : {0u, 0u, 0u, 0xFFFFFFFFu})
            golden::Add32(out, v);
        goldenserial::Add16(out, 0);
        out.resize(out.size() + 6, 0);
        flush(false);
    }
    const auto tail = GoldenSerialTailBytes(t);
    out.insert(out.end(), tail.begin(), tail.end());
    flush(true);
    return std::fclose(f) == 0 && ok;
}

} // namespace qbtest
