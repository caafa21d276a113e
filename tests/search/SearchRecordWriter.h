/*
 * Turns plain structs of record values into the bytes of a search pattern file. File::Bytes writes
 * the header and then, for each record, its key and its setup; the setup, its patterns and their
 * fields append themselves in turn to one shared buffer. The version numbers choose which optional
 * words are written, and a count can be set to something other than the real size. Nothing is
 * validated, so a test can take PciRecord or PcieRecord, change a member and get a damaged file.
 */
#pragma once
// An independent writer of search pattern files, laid out from the record
// tables (file header, keyed setup records, setup 1-4, pattern 1-2, field
// 1-3), for golden files and damaged inputs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spfwriter {

// Numbers are written low byte first: U32(0x12345678) gives 78 56 34 12. U64 writes its low half
// first, which keeps the same order over eight bytes.
struct Bytes {
    std::vector<std::uint8_t> b;
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    }
    void U64(std::uint64_t v)
    {
        U32(std::uint32_t(v));
        U32(std::uint32_t(v >> 32));
    }
    void Text(const std::string& s)
    {
        b.push_back(std::uint8_t(s.size()));   // the short form: every text here is below 255
        b.insert(b.end(), s.begin(), s.end());
    }
};

struct Field {
    std::uint32_t version = 3;
    std::string name;
    std::uint32_t option = 1, cleared = 0, flags = 0, sequence = 2, negated = 0, range = 0, use64 = 1, wide = 0;
    std::uint64_t value = 0, high = 0, mask = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> elements;   // mask, value
    // All ones means use the real size, so that one value cannot be written as a damaged count.
    // The pairs that follow come from elements, whatever the count says.
    std::uint32_t elementCount = 0xFFFFFFFFu;                         // as written; default elements.size()

    void Write(Bytes& o) const
    {
        o.U32(version);
        o.Text(name);
        o.U32(option);
        o.U32(cleared);
        o.U32(flags);
        // Older layouts leave words out rather than zeroing them, so later words move up. With the
        // name Address, a field that is not wide takes 68 bytes in version 3, 64 in version 2 and
        // 60 in version 1.
        if (version >= 3)
            o.U32(sequence);
        o.U32(negated);
        o.U32(range);
        o.U32(use64);
        if (version >= 2)
            o.U32(wide);
        o.U64(value);
        o.U64(high);
        o.U64(mask);
        if (version >= 2 && wide) {
            o.U32(elementCount == 0xFFFFFFFFu ? std::uint32_t(elements.size()) : elementCount);
            for (const auto& [m, v] : elements) {
                o.U64(m);
                o.U64(v);
            }
        }
    }
};

struct Pattern {
    std::uint32_t version = 2;
    std::string name;
    std::uint32_t option = 1, packetType = 0;
    std::vector<Field> fields;
    std::uint32_t fieldCount = 0xFFFFFFFFu;

    void Write(Bytes& o) const
    {
        o.U32(version);
        o.Text(name);
        o.U32(option);
        if (version >= 2)
            o.U32(packetType);
        o.U32(fieldCount == 0xFFFFFFFFu ? std::uint32_t(fields.size()) : fieldCount);
        for (const Field& f : fields)
            f.Write(o);
    }
};

struct Setup {
    std::uint32_t version = 4;
    std::uint32_t bus = 0;
    std::string name = "TRANSFER";
    std::uint32_t mode = 0, view = 2, startFrom = 0, direction = 0, stream = 2, wrap = 0, usePatterns = 1,
                  capabilities = 0;
    std::vector<std::uint32_t> sets = {0, 0, 0, 0};
    std::vector<std::pair<std::uint32_t, Pattern>> patterns;   // enabled, pattern
    std::uint32_t patternCount = 0xFFFFFFFFu;

    void Write(Bytes& o) const
    {
        o.U32(version);
        o.U32(bus);
        o.Text(name);
        o.U32(mode);
        o.U32(view);
        o.U32(startFrom);
        o.U32(direction);
        if (version >= 4)
            o.U32(stream);
        o.U32(wrap);
        if (version >= 3) {
            o.U32(usePatterns);
            o.U32(capabilities);
        }
        o.U32(patternCount == 0xFFFFFFFFu ? std::uint32_t(patterns.size()) : patternCount);
        // The sets sit between the pattern count and the patterns, led by a two-byte count: four
        // sets begin with 04 00.
        if (version >= 2) {
            o.b.push_back(std::uint8_t(sets.size()));
            o.b.push_back(std::uint8_t(sets.size() >> 8));
            for (std::uint32_t w : sets)
                o.U32(w);
        }
        for (const auto& [enabled, p] : patterns) {
            o.U32(enabled);
            p.Write(o);
        }
    }
};

struct Record {
    // This key appears again inside the setup. A test that changes one copy must change the other,
    // unless it wants a mismatch.
    std::uint32_t bus = 0, mode = 0, view = 2;
    Setup setup;
};

struct File {
    std::string kind = "Quorbit Trace Search Pattern File";
    std::uint32_t major = 1, minor = 0;
    std::vector<Record> records;
    // Only -1000000 stands for the real size, so other negative counts such as -1 can still be
    // written.
    std::int32_t count = -1000000;   // as written; default records.size()

    std::vector<std::uint8_t> Bytes() const
    {
        // Qualified because the member function Bytes hides the struct of the same name inside
        // File.
        spfwriter::Bytes o;
        o.Text(kind);
        o.U32(major);
        o.U32(minor);
        o.U32(std::uint32_t(count == -1000000 ? std::int32_t(records.size()) : count));
        for (const Record& r : records) {
            o.U32(r.bus);
            o.U32(r.mode);
            o.U32(r.view);
            r.setup.Write(o);
        }
        return o.b;
    }
};

// A PCI setup of two patterns: a range on Address, a negated Data and a
// cleared Command, the second pattern disabled.
inline Record PciRecord()
{
    Record r;
    r.setup.startFrom = 3;
    r.setup.direction = 1;
    r.setup.stream = 1;
    r.setup.wrap = 1;
    r.setup.capabilities = 2;
    r.setup.sets = {0x11, 0x2200, 0, 0x80000000u};
    Pattern a;
    a.name = "First";
    a.option = 5;
    Field address;
    address.name = "Address";
    address.range = 1;
    address.value = 0x1000;
    address.high = 0x1FFF;
    address.mask = 0xFFFFFFFFull;
    address.use64 = 0;
    Field data;
    data.name = "Data";
    data.negated = 1;
    data.value = 0x12345678;
    data.mask = 0xFFFF0000FFFFFFFFull;
    Field command;
    command.name = "Command";
    command.cleared = 1;
    command.option = 3;
    a.fields = {address, data, command};
    // Copied once a is complete, so b shares everything except its name and the negated and
    // sequence words of Data.
    Pattern b = a;
    b.name = "Second";
    b.fields[1].negated = 0;
    b.fields[1].sequence = 4;
    r.setup.patterns = {{1, a}, {0, b}};
    return r;
}

// A PCI Express setup: one pattern of packet type 1 with its FmtType set.
inline Record PcieRecord()
{
    Record r;
    r.bus = 100;
    r.view = 0;
    r.setup.bus = 100;
    r.setup.name = "Standard";
    r.setup.view = 0;
    Pattern p;
    p.name = "Memory";
    p.packetType = 1;
    Field fmt;
    fmt.name = "FmtType";
    fmt.value = 0x20;
    fmt.mask = 0x7F;
    Field dir;
    // The spaces are part of the stored name and count in its length of 7.
    dir.name = "  Dir  ";
    dir.value = 1;
    dir.mask = 3;
    p.fields = {fmt, dir};
    r.setup.patterns = {{1, p}};
    return r;
}

} // namespace spfwriter
