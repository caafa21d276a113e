#pragma once
// Writer of analyzer trace files (".trc") for tests, fuzz seeds and
// benchmarks, built straight from the file's byte layout: the 242-byte
// header, the records (W sample bytes and a u64 time stamp), the header data
// list, the idle, wait state, split response and split completion filters,
// and the archive tail with the items of the file's revision. It shares no
// code with the program's reader, so a test of the reader against it can
// fail. Every field is public: tests damage files by setting one.
//
// MakeGoldenTrace gives a representative trace of a bus (the bus models
// must be registered, qbtest::RegisterBusModels); WriteBigTraceFile streams
// a trace of any size to disk without holding it in memory.

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "setup/analyzer/CSetup.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qbtest {

struct GoldenColumn {
    std::string name;
    std::uint32_t flags = 2;
    std::uint32_t version = 1;   // another version stores the version word only
};

struct GoldenMnemonic {
    std::string name;
    std::uint32_t space = 0;
    std::uint32_t kind = 2;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

struct GoldenBookmarkText {
    std::uint32_t sample = 0;   // absolute
    std::string text;
};

struct GoldenTrace {
    // Header.
    std::string fileId = "Quorbit 5.X V";
    std::uint32_t fileVersion = 0;
    std::array<std::uint16_t, 8> runTime{2026, 12, 2, 15, 9, 30, 5, 0};
    std::array<std::uint16_t, 8> fullTime{2026, 12, 2, 15, 9, 31, 7, 0};
    std::array<std::uint16_t, 8> triggerTime{2026, 12, 2, 15, 9, 30, 59, 0};
    std::uint32_t firstSaved = 0;
    std::optional<std::uint32_t> lastSaved;   // default firstSaved + samples - 1
    std::uint32_t headerSize = 242;
    // Header counts; default the tables' sizes.
    std::optional<std::uint32_t> headerDataCount, waitCount, idleCount, splitRespCount, splitComplCount;
    std::uint32_t decodeFlags = 3;
    std::uint32_t zoom = 4;
    std::uint32_t viewPosition = 0;   // absolute
    std::uint32_t viewType = 2;
    // The instrument's record at 98.
    std::uint32_t mainVersion = 0;
    std::uint32_t subVersion = 5;
    std::uint32_t busType = 0;   // 0 PCI, 1 PCI-X, 2 VME
    std::uint32_t sampleWidth = 32;
    std::optional<std::uint32_t> traceLength;   // default the number of samples
    std::uint32_t triggerPosition = 0;
    std::int32_t overflowBefore = -1;
    std::int32_t overflowAfter = -1;
    std::uint32_t clockPeriod = 30;
    std::uint32_t samplingMode = 0;
    std::uint32_t triggered = 1;
    std::uint32_t waitSkipped = 0;
    std::uint32_t idleSkipped = 0;
    std::uint32_t retrySkipped = 0;
    std::uint32_t paritySkipped = 0;
    std::uint32_t checkerSkipped = 0;
    std::array<std::uint8_t, 18> runStamp{};
    std::array<std::uint8_t, 18> fullStamp{};
    std::array<std::uint8_t, 18> triggerStamp{};
    std::string programVersion = "5.40.000";

    // Records: sampleWidth bytes each (shorter ones are zero-filled) and a stamp.
    std::vector<std::vector<std::uint8_t>> samples;
    std::vector<std::uint64_t> stamps;

    // Tables, in the file's order: header data, idle, wait, split response, split completion.
    std::vector<std::array<std::uint32_t, 3>> headerData;   // first, count, value
    std::vector<std::array<std::uint32_t, 2>> idle, wait, splitResp, splitCompl;   // first, count

    // Tail.
    std::vector<GoldenColumn> primary, secondary;
    std::vector<std::uint8_t> setupBytes;   // a CSetup as its own serialization stores it
    std::uint32_t run1 = 0, run2 = 0, run3 = 1;
    std::vector<GoldenMnemonic> mnemonics;
    std::vector<std::uint32_t> bookmarks;   // absolute
    std::vector<GoldenBookmarkText> bookmarkTexts;
    std::string hardware1, hardware2;
};

struct GoldenLayout {
    std::uint64_t records = 0, headerData = 0, idle = 0, wait = 0, splitResp = 0, splitCompl = 0, tail = 0,
                  end = 0;
};

namespace golden {

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void Add32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Add64(std::vector<std::uint8_t>& b, std::uint64_t v)
{
    Add32(b, static_cast<std::uint32_t>(v));
    Add32(b, static_cast<std::uint32_t>(v >> 32));
}
// The counted text of the archive: one length byte below 255, else 0xFF and
// a u16 below 0xFFFE, else 0xFF, 0xFFFF and a u32.
inline void AddText(std::vector<std::uint8_t>& b, const std::string& s)
{
    const std::size_t n = s.size();
    if (n < 255) {
        b.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        b.push_back(0xFF);
        b.push_back(static_cast<std::uint8_t>(n));
        b.push_back(static_cast<std::uint8_t>(n >> 8));
    } else {
        b.push_back(0xFF);
        b.push_back(0xFF);
        b.push_back(0xFF);
        Add32(b, static_cast<std::uint32_t>(n));
    }
    b.insert(b.end(), s.begin(), s.end());
}

} // namespace golden

inline std::uint32_t GoldenSampleCount(const GoldenTrace& t)
{
    return t.lastSaved ? *t.lastSaved - t.firstSaved + 1 : static_cast<std::uint32_t>(t.samples.size());
}

inline std::vector<std::uint8_t> GoldenHeaderBytes(const GoldenTrace& t)
{
    using golden::Put32;
    std::vector<std::uint8_t> h(242, 0);
    for (std::size_t i = 0; i < t.fileId.size() && i < 13; ++i)
        h[i] = static_cast<std::uint8_t>(t.fileId[i]);
    Put32(h, 14, t.fileVersion);
    auto putTime = [&](std::size_t at, const std::array<std::uint16_t, 8>& time) {
        for (int i = 0; i < 8; ++i) {
            h[at + 2 * i] = static_cast<std::uint8_t>(time[i]);
            h[at + 2 * i + 1] = static_cast<std::uint8_t>(time[i] >> 8);
        }
    };
    putTime(18, t.runTime);
    putTime(34, t.fullTime);
    Put32(h, 50, t.firstSaved);
    Put32(h, 54, t.lastSaved ? *t.lastSaved : t.firstSaved + static_cast<std::uint32_t>(t.samples.size()) - 1);
    Put32(h, 58, t.headerSize);
    Put32(h, 62, t.headerDataCount ? *t.headerDataCount : static_cast<std::uint32_t>(t.headerData.size()));
    Put32(h, 66, t.waitCount ? *t.waitCount : static_cast<std::uint32_t>(t.wait.size()));
    Put32(h, 70, t.idleCount ? *t.idleCount : static_cast<std::uint32_t>(t.idle.size()));
    Put32(h, 74, t.splitRespCount ? *t.splitRespCount : static_cast<std::uint32_t>(t.splitResp.size()));
    Put32(h, 78, t.splitComplCount ? *t.splitComplCount : static_cast<std::uint32_t>(t.splitCompl.size()));
    Put32(h, 82, t.decodeFlags);
    Put32(h, 86, t.zoom);
    Put32(h, 90, t.viewPosition);
    Put32(h, 94, t.viewType);
    const std::uint32_t record[16] = {t.mainVersion, t.subVersion, t.busType, t.sampleWidth,
                                      t.traceLength ? *t.traceLength : static_cast<std::uint32_t>(t.samples.size()),
                                      t.triggerPosition, static_cast<std::uint32_t>(t.overflowBefore),
                                      static_cast<std::uint32_t>(t.overflowAfter), t.clockPeriod, t.samplingMode,
                                      t.triggered, t.waitSkipped, t.idleSkipped, t.retrySkipped, t.paritySkipped,
                                      t.checkerSkipped};
    for (int i = 0; i < 16; ++i)
        Put32(h, 98 + 4 * i, record[i]);
    putTime(162, t.triggerTime);
    for (int i = 0; i < 18; ++i) {
        h[178 + i] = t.runStamp[i];
        h[196 + i] = t.fullStamp[i];
        h[214 + i] = t.triggerStamp[i];
    }
    for (std::size_t i = 0; i < t.programVersion.size() && i < 10; ++i)
        h[232 + i] = static_cast<std::uint8_t>(t.programVersion[i]);
    return h;
}

inline std::vector<std::uint8_t> GoldenRecordBytes(const GoldenTrace& t, std::size_t i)
{
    std::vector<std::uint8_t> r(t.sampleWidth, 0);
    const auto& s = t.samples[i];
    for (std::size_t k = 0; k < s.size() && k < r.size(); ++k)
        r[k] = s[k];
    golden::Add64(r, i < t.stamps.size() ? t.stamps[i] : 0);
    return r;
}

inline std::vector<std::uint8_t> GoldenTablesBytes(const GoldenTrace& t)
{
    std::vector<std::uint8_t> b;
    for (const auto& e : t.headerData)
        for (std::uint32_t v : e)
            golden::Add32(b, v);
    for (const auto* table : {&t.idle, &t.wait, &t.splitResp, &t.splitCompl})
        for (const auto& e : *table)
            for (std::uint32_t v : e)
                golden::Add32(b, v);
    return b;
}

// The tail items of the file's revision, as the format lists them.
inline std::vector<std::uint8_t> GoldenTailBytes(const GoldenTrace& t)
{
    using golden::Add32;
    using golden::AddText;
    std::vector<std::uint8_t> b;
    for (const auto* set : {&t.primary, &t.secondary}) {
        Add32(b, static_cast<std::uint32_t>(set->size()));
        for (const GoldenColumn& c : *set) {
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
    const bool extended = t.mainVersion != 0 || t.subVersion != 0;
    if (extended) {
        Add32(b, static_cast<std::uint32_t>(t.mnemonics.size()));
        for (const GoldenMnemonic& m : t.mnemonics) {
            AddText(b, m.name);
            Add32(b, m.space);
            Add32(b, m.kind);
            golden::Add64(b, m.low);
            golden::Add64(b, m.high);
        }
        if (t.mainVersion != 0 || t.subVersion > 2) {
            Add32(b, static_cast<std::uint32_t>(t.bookmarks.size()));
            for (std::uint32_t m : t.bookmarks)
                Add32(b, m);
            Add32(b, static_cast<std::uint32_t>(t.bookmarkTexts.size()));
            for (const GoldenBookmarkText& m : t.bookmarkTexts) {
                Add32(b, m.sample);
                AddText(b, m.text);
            }
        }
        AddText(b, t.hardware1);
        if (t.subVersion > 1)
            AddText(b, t.hardware2);
    }
    if (t.mainVersion != 0 || t.subVersion > 4)
        Add32(b, t.run3);
    return b;
}

inline GoldenLayout GoldenLayoutOf(const GoldenTrace& t)
{
    GoldenLayout l;
    l.records = 242;
    l.headerData = l.records + std::uint64_t(t.samples.size()) * (t.sampleWidth + 8);
    l.idle = l.headerData + 12 * t.headerData.size();
    l.wait = l.idle + 8 * t.idle.size();
    l.splitResp = l.wait + 8 * t.wait.size();
    l.splitCompl = l.splitResp + 8 * t.splitResp.size();
    l.tail = l.splitCompl + 8 * t.splitCompl.size();
    l.end = l.tail + GoldenTailBytes(t).size();
    return l;
}

inline std::vector<std::uint8_t> GoldenFileBytes(const GoldenTrace& t)
{
    std::vector<std::uint8_t> b = GoldenHeaderBytes(t);
    for (std::size_t i = 0; i < t.samples.size(); ++i) {
        const auto r = GoldenRecordBytes(t, i);
        b.insert(b.end(), r.begin(), r.end());
    }
    const auto tables = GoldenTablesBytes(t);
    b.insert(b.end(), tables.begin(), tables.end());
    const auto tail = GoldenTailBytes(t);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

inline bool WriteGoldenBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The model bus type of a trace bus type (0 PCI, 1 PCI-X, 2 VME).
inline int GoldenModelBus(std::uint32_t traceBus) { return traceBus == 2 ? 3 : static_cast<int>(traceBus); }

// A CSetup of the bus as its serialization stores it.
inline std::vector<std::uint8_t> GoldenSetupBytes(std::uint32_t traceBus)
{
    CSetup setup;
    setup.InitForBus(GoldenModelBus(traceBus), 0);
    setup.SetName("Golden trace setup");
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    setup.Serialize(ar);
    return out.Bytes();
}

// Deterministic sample bytes: sample i, byte k.
inline std::uint8_t GoldenSampleByte(std::uint64_t i, std::uint32_t k)
{
    return static_cast<std::uint8_t>((i * 131 + k * 29 + (i >> 8) * 7) & 0xFF);
}

// The model's default column names of a table (needs the registered models).
inline std::vector<GoldenColumn> GoldenDefaultColumns(std::uint32_t traceBus, int table, std::uint32_t mode)
{
    std::vector<GoldenColumn> out;
    const CModelDefinition* model = model::GetModelDefinition(GoldenModelBus(traceBus));
    const CFieldDefinitionArray* fields = model ? model->GetDefaultTraceFields(table, static_cast<int>(mode), 0) : nullptr;
    if (fields)
        for (const CFieldDefinition* f : *fields)
            out.push_back({f->GetName(), 2, 1});
    return out;
}

// A representative trace of a bus: samples numbered from firstSaved,
// groups of four samples in the header data list, idle and wait runs, the
// split tables for PCI-X, the model's default columns, a setup, two
// mnemonics, bookmarks (one below the first saved line) and hardware texts.
inline GoldenTrace MakeGoldenTrace(std::uint32_t traceBus, std::uint32_t samples, std::uint32_t firstSaved = 0)
{
    GoldenTrace t;
    t.busType = traceBus;
    t.firstSaved = firstSaved;
    t.traceLength = firstSaved + samples;
    t.triggerPosition = firstSaved + samples / 2;
    t.viewPosition = t.triggerPosition;
    t.overflowBefore = samples > 8 ? static_cast<std::int32_t>(firstSaved + 3) : -1;
    for (std::uint32_t i = 0; i < samples; ++i) {
        std::vector<std::uint8_t> s(32);
        for (std::uint32_t k = 0; k < 32; ++k)
            s[k] = GoldenSampleByte(i, k);
        t.samples.push_back(std::move(s));
        t.stamps.push_back(1000000ull * 7 + std::uint64_t(i) * 30);
    }
    for (std::uint32_t g = 0; g * 4 < samples; ++g) {
        const std::uint32_t count = samples - g * 4 < 4 ? samples - g * 4 : 4;
        t.headerData.push_back({firstSaved + g * 4, count, g % 3 == 2 ? 0xFFFFFFFFu : g});
    }
    for (std::uint32_t f = 1; f + 2 < samples; f += 10)
        t.idle.push_back({firstSaved + f, 2});
    for (std::uint32_t f = 5; f + 1 < samples; f += 10)
        t.wait.push_back({firstSaved + f, 1});
    if (traceBus == 1) {
        for (std::uint32_t f = 7; f < samples; f += 16)
            t.splitResp.push_back({firstSaved + f, 1});
        for (std::uint32_t f = 9; f < samples; f += 16)
            t.splitCompl.push_back({firstSaved + f, 1});
    }
    for (int i = 0; i < 18; ++i) {
        t.runStamp[i] = static_cast<std::uint8_t>(0x10 + i);
        t.fullStamp[i] = static_cast<std::uint8_t>(0x40 + i);
        t.triggerStamp[i] = static_cast<std::uint8_t>(0x70 + i);
    }
    t.primary = GoldenDefaultColumns(traceBus, 1, t.samplingMode);
    t.secondary = GoldenDefaultColumns(traceBus, 2, t.samplingMode);
    t.setupBytes = GoldenSetupBytes(traceBus);
    t.run1 = 0;
    t.run2 = 1;
    t.run3 = 3;
    t.mnemonics = {{"Bridge window", 0, 2, 0xF0000000ull, 0xF00FFFFFull},
                   {"Status port", 1, 2, 0x3F8, 0x3FF}};
    if (firstSaved > 0)
        t.bookmarks.push_back(firstSaved - 1);   // dropped when read
    t.bookmarks.push_back(firstSaved);
    if (samples > 2)
        t.bookmarks.push_back(firstSaved + samples - 2);
    t.bookmarkTexts.push_back({firstSaved, "start of burst"});
    if (samples > 2)
        t.bookmarkTexts.push_back({firstSaved + samples - 2, "retry seen"});
    t.hardware1 = "Halvarex analyzer, serial 4711";
    t.hardware2 = "firmware 2.18, 66 MHz";
    return t;
}

// Streams a trace of the given number of samples to path: header data
// groups of eight samples, an idle run every 64 samples, the default
// columns and a setup (the bus models must be registered). Writes in 1 MiB
// pieces; false when the file cannot be written.
inline bool WriteBigTraceFile(const std::string& path, std::uint32_t samples, std::uint32_t traceBus = 0)
{
    GoldenTrace t = MakeGoldenTrace(traceBus, 0);
    t.samples.clear();
    t.stamps.clear();
    t.headerData.clear();
    t.idle.clear();
    t.wait.clear();
    t.splitResp.clear();
    t.splitCompl.clear();
    t.bookmarks = {samples / 2};
    t.bookmarkTexts = {{samples / 2, "middle"}};
    t.traceLength = samples;
    t.triggerPosition = samples / 2;
    t.viewPosition = samples / 2;
    t.lastSaved = samples - 1;
    const std::uint32_t groups = (samples + 7) / 8;
    const std::uint32_t idles = samples / 64;
    t.headerDataCount = groups;
    t.idleCount = idles;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<std::uint8_t> chunk = GoldenHeaderBytes(t);
    chunk.reserve((1u << 20) + 64);
    bool ok = true;
    auto spill = [&](bool force) {
        if (ok && (force || chunk.size() >= (1u << 20))) {
            ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
            chunk.clear();
        }
    };
    std::uint8_t record[40];
    for (std::uint32_t i = 0; i < samples && ok; ++i) {
        for (std::uint32_t k = 0; k < 32; ++k)
            record[k] = GoldenSampleByte(i, k);
        const std::uint64_t stamp = 7000000ull + std::uint64_t(i) * 30;
        for (int k = 0; k < 8; ++k)
            record[32 + k] = static_cast<std::uint8_t>(stamp >> (8 * k));
        chunk.insert(chunk.end(), record, record + sizeof record);
        spill(false);
    }
    for (std::uint32_t g = 0; g < groups && ok; ++g) {
        golden::Add32(chunk, g * 8);
        golden::Add32(chunk, samples - g * 8 < 8 ? samples - g * 8 : 8);
        golden::Add32(chunk, g);
        spill(false);
    }
    for (std::uint32_t r = 0; r < idles && ok; ++r) {
        golden::Add32(chunk, r * 64 + 3);
        golden::Add32(chunk, 4);
        spill(false);
    }
    const auto tail = GoldenTailBytes(t);
    chunk.insert(chunk.end(), tail.begin(), tail.end());
    spill(true);
    return std::fclose(f) == 0 && ok;
}

} // namespace qbtest
