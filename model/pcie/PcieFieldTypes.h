#pragma once
// The shapes of the PCI Express field set's data (field classes, the row
// types of the tables in PcieFieldTable.h) and the readers of its lists.
// Kept apart from the tables, so that a unit which only needs the shapes
// does not compile the tables and their checks.
//
// Table lists read "set: types; set: types", types as comma-separated
// numbers and ranges ("1: 2-15, 26-40; 3: 0"). Bit positions read as
// comma-separated numbers and ascending ranges, entry 0 first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pcie {

enum class FieldClass {
    BinFieldDefinition,
    HexFieldDefinition,
    MnemonicFieldDefinition,
    MnemonicHexFieldDefinition,
    EllipsisFieldDefinition,
    PCIeAdrFieldDefinition,
    PCIeCplStatusFieldDefinition,
    PCIeDeviceIDFieldDefinition,
    PCIeFmtTypeDataFieldDefinition,
    PCIeFmtTypeFieldDefinition,
    PCIeMsgCodeFieldDefinition,
    PCIePacketNameFieldDefinition,
    PCIePayloadFieldDefinition,
    PCIePlpHexFieldDefinition,
    PCIePlpMnemonicHexFieldDefinition,
    PCIeTimeFieldDefinition,
    PCIeTrainCtrlFieldDefinition,
    PCIeUdefPktDataFieldDefinition,
    PCIeLaneFieldDefinition,
};

inline constexpr int kFieldSetCount = 5;
inline constexpr int kTableTypeCount = 41;

struct FieldRow {
    int number;
    FieldClass cls;
    const char* name;
    std::uint32_t flags;
    const char* bits;
    int mnemonics;              // list number, 0 for none
    const char* available;
    const char* defaults;
    const char* description;
    const char* description1;   // the decimal kinds' second text, else nullptr
};

struct MnemonicRow {
    int list;
    const char* name;
    std::uint64_t value;
    std::uint64_t mask;
};

struct SubFieldRow {
    int definition;
    std::array<int, 9> subs;    // -1: an empty entry; unused entries -2
};

struct PacketTypeName {
    const char* name;
    const char* shortName;
};

// Per field set, a mask of the packet types (or lane width classes) named.
using TableMask = std::array<std::uint64_t, kFieldSetCount>;

// Parses a table list; ok is false for a malformed list.
constexpr TableMask ParseTableList(const char* s, bool* ok = nullptr) {
    TableMask m{};
    bool good = true;
    int set = -1;
    auto skip = [&] { while (*s == ' ') ++s; };
    auto number = [&](int& v) {
        skip();
        if (*s < '0' || *s > '9')
            return false;
        v = 0;
        while (*s >= '0' && *s <= '9')
            v = v * 10 + (*s++ - '0');
        return true;
    };
    skip();
    while (*s && good) {
        int v = 0;
        if (!number(v)) { good = false; break; }
        skip();
        if (*s == ':') {
            ++s;
            set = v;
            if (set < 0 || set >= kFieldSetCount) { good = false; break; }
            continue;
        }
        int hi = v;
        if (*s == '-') {
            ++s;
            if (!number(hi)) { good = false; break; }
            skip();
        }
        if (set < 0 || v > hi || hi >= kTableTypeCount) { good = false; break; }
        for (int t = v; t <= hi; ++t)
            m[std::size_t(set)] |= std::uint64_t(1) << t;
        if (*s == ',' || *s == ';')
            ++s;
        else if (*s) { good = false; break; }
        skip();
    }
    if (ok)
        *ok = good;
    return m;
}

// Counts the bit positions of a list; -1 for a malformed list.
constexpr int CountBitPositions(const char* s) {
    int count = 0;
    while (*s) {
        while (*s == ' ') ++s;
        if (*s < '0' || *s > '9') return -1;
        int lo = 0;
        while (*s >= '0' && *s <= '9') lo = lo * 10 + (*s++ - '0');
        int hi = lo;
        if (*s == '-') {
            ++s;
            if (*s < '0' || *s > '9') return -1;
            hi = 0;
            while (*s >= '0' && *s <= '9') hi = hi * 10 + (*s++ - '0');
        }
        if (hi < lo || hi > 0xFFFF) return -1;
        count += hi - lo + 1;
        while (*s == ' ') ++s;
        if (*s == ',') ++s;
        else if (*s) return -1;
    }
    return count;
}

// Calls f with each position of a well-formed list, entry 0 first.
template <typename F>
constexpr void ForEachBitPosition(const char* s, F&& f) {
    while (*s) {
        while (*s == ' ') ++s;
        int lo = 0;
        while (*s >= '0' && *s <= '9') lo = lo * 10 + (*s++ - '0');
        int hi = lo;
        if (*s == '-') {
            ++s;
            hi = 0;
            while (*s >= '0' && *s <= '9') hi = hi * 10 + (*s++ - '0');
        }
        for (int p = lo; p <= hi; ++p)
            f(std::uint16_t(p));
        while (*s == ' ') ++s;
        if (*s == ',') ++s;
    }
}

} // namespace pcie
