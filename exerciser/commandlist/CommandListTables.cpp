/*
 * Holds the fixed command, size and type tables of the command list and answers questions about
 * them by position or by code. The order of each command table is a contract: a record keeps a
 * command as its position, and class tests compare literal positions, so a row that moves changes
 * the meaning of both. Texts and codes are built on first use and returned by reference from
 * statics.
 */
#include "exerciser/commandlist/CommandListTables.h"

#include <algorithm>
#include <array>

namespace cmdlist {

namespace {

struct Choice {
    const char* text;
    std::uint32_t code;
};

// IsReadCommand, IsSpecialCycle, IsDwordCommand and IsConfigCommand test these positions as
// literals, so a row put in the middle would shift them all.
constexpr Choice kPci[] = {{"MemRd", 6}, {"MRdMul", 12}, {"MRdLn", 14}, {"MemWr", 7},   {"MWrInv", 15}, {"IORd", 2},
                           {"IOWr", 3},  {"CfgRd", 10},  {"CfgWr", 11}, {"Special", 1}, {"IntAck", 0}};
constexpr Choice kPciX[] = {{"MemRdDW", 6}, {"AMRdBlk", 8}, {"MRdBlk", 14}, {"MemWr", 7},  {"AMWrBlk", 9},   {"MWrBlk", 15},
                            {"IORd", 2},    {"IOWr", 3},    {"CfgRd", 10},  {"CfgWr", 11}, {"Special", 1}, {"IntAck", 0}};
// The host table goes on with the configuration codes that the list does not offer.
constexpr Choice kHost[] = {{"MemRd", 6}, {"MemWr", 7}, {"IORd", 2}, {"IOWr", 3}};
// The first four codes must keep the order of kHost, so that a choice's position gives its own
// code; positions 4 and 5 have no text.
constexpr std::uint32_t kHostCodes[] = {6, 7, 2, 3, 10, 11};
constexpr Choice kVme[] = {
    {"A32LCK", 5},          {"A32nMBLT", 8},        {"A32nD", 9},           {"A32nP", 10},           {"A32nBLT", 11},
    {"A32sMBLT", 12},       {"A32sD", 13},          {"A32sP", 14},          {"A32sBLT", 15},         {"A64MBLT", 0},
    {"A64D", 1},            {"A64BLT", 3},          {"A64LCK", 4},          {"A32D64_2eSST", 8209},  {"A64D64_2eSST", 8210},
    {"A32D64_2eSSTBC", 8225}, {"A64D64_2eSSTBC", 8226}, {"CRCSR", 47},       {"A24LCK", 50},          {"A24nMBLT", 56},
    {"A24nD", 57},          {"A24nP", 58},          {"A24nBLT", 59},        {"A24sMBLT", 60},        {"A24sD", 61},
    {"A24sP", 62},          {"A24sBLT", 63},        {"A16nD", 41},          {"A16LCK", 44},          {"A16sD", 45},
    {"A40D", 52},           {"A40LCK", 53},         {"A40BLT", 55}};

template <std::size_t N>
std::vector<std::string> Texts(const Choice (&table)[N]) {
    std::vector<std::string> out;
    for (const Choice& c : table) out.emplace_back(c.text);
    return out;
}

template <typename T, std::size_t N>
bool In(const T (&set)[N], T v) {
    return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

} // namespace

int ColumnCount(const CmdListBus& bus) { return bus.IsVme() ? 8 : 7; }

// kHeadings has seven entries. Column 7 passes the range check only on VME, where the Slave Select
// test returns before the table is read.
const char* ColumnHeading(const CmdListBus& bus, int col) {
    static const char* const kHeadings[] = {"Start Address", "End Address", "Command",  "Burst Length",
                                            "Data Size",     "Data Type",   "Value/Local Address"};
    if (col < 0 || col >= ColumnCount(bus)) return "";
    if (bus.IsVme()) {
        if (col == kColCommand) return "AM/XAM";
        if (col == kColType) return "Direction/Data Type";
        if (col == kColSlave) return "Slave Select";
    }
    return kHeadings[col];
}

const std::vector<std::string>& CommandChoices(ListKind kind) {
    static const std::vector<std::string> pci = Texts(kPci), pcix = Texts(kPciX), host = Texts(kHost),
                                          vme = Texts(kVme);
    switch (kind) {
    case ListKind::kPciX: return pcix;
    case ListKind::kHost: return host;
    case ListKind::kVme: return vme;
    case ListKind::kPci: break;
    }
    return pci;
}

namespace {
std::vector<std::uint32_t> Codes(ListKind kind) {
    std::vector<std::uint32_t> out;
    auto add = [&out](const auto& table) {
        for (const Choice& c : table) out.push_back(c.code);
    };
    switch (kind) {
    case ListKind::kPci: add(kPci); break;
    case ListKind::kPciX: add(kPciX); break;
    case ListKind::kVme: add(kVme); break;
    case ListKind::kHost: out.assign(std::begin(kHostCodes), std::end(kHostCodes)); break;
    }
    return out;
}
const std::vector<std::uint32_t>& CodeTable(ListKind kind) {
    // CodeTable indexes this by the enum's value, so the order must stay kPci, kPciX, kHost, kVme.
    static const std::array<std::vector<std::uint32_t>, 4> tables = {
        Codes(ListKind::kPci), Codes(ListKind::kPciX), Codes(ListKind::kHost), Codes(ListKind::kVme)};
    return tables[static_cast<std::size_t>(kind)];
}
} // namespace

// A -1 from GetCommandIndex arrives here as a huge unsigned number and so takes the default too:
// code 13 on VME, code 6 elsewhere.
std::uint32_t GetCommandCode(ListKind kind, std::uint32_t position) {
    const auto& codes = CodeTable(kind);
    if (position >= codes.size()) position = DefaultCommandPosition(kind);
    return codes[position];
}

// Codes are unique within each table, so the first match is the only one. For the host, code 10
// gives 4, which is past the end of CommandChoices(kHost).
int GetCommandIndex(ListKind kind, std::uint32_t code) {
    const auto& codes = CodeTable(kind);
    const auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

// Host position 4 is code 10 from kHostCodes. VME gives false for every position, as its direction
// is part of the data type choice, not of the command.
bool IsReadCommand(ListKind kind, int p) {
    static constexpr int pci[] = {0, 1, 2, 5, 7, 10}, pcix[] = {0, 1, 2, 6, 8, 11}, host[] = {0, 2, 4};
    switch (kind) {
    case ListKind::kPci: return In(pci, p);
    case ListKind::kPciX: return In(pcix, p);
    case ListKind::kHost: return In(host, p);
    case ListKind::kVme: break;
    }
    return false;
}

bool IsSpecialCycle(ListKind kind, int p) {
    return (kind == ListKind::kPci && p == 9) || (kind == ListKind::kPciX && p == 10);
}

// On VME the set holds each code of kVme except the MBLT and 2eSST ones: position 1 (code 8) gives
// false, position 2 (code 9) true. A position past the table takes the default code 13 and gives
// true; a negative one gives false.
bool IsDwordCommand(ListKind kind, int p) {
    static constexpr std::uint32_t vme[] = {1,  3,  4,  5,  9,  10, 11, 13, 14, 15, 41, 44,
                                            45, 47, 50, 52, 53, 55, 57, 58, 59, 61, 62, 63};
    switch (kind) {
    case ListKind::kHost: return true;
    case ListKind::kPci: return p >= 5 && p <= 10;
    case ListKind::kPciX: return p == 0 || (p >= 6 && p <= 11);
    case ListKind::kVme: return p >= 0 && In(vme, GetCommandCode(kind, static_cast<std::uint32_t>(p)));
    }
    return false;
}

bool IsConfigCommand(ListKind kind, int p) {
    if (kind == ListKind::kPciX) return p == 8 || p == 9;
    if (kind == ListKind::kVme) return false;
    return p == 7 || p == 8;
}

// Takes a VME code, not a position or another bus's code: 11 is A32nBLT here but CfgWr on PCI.
bool IsBlockCommand(std::uint32_t c) {
    static constexpr std::uint32_t block[] = {0, 3, 8, 11, 12, 15, 55, 56, 59, 60, 63, 8209, 8210, 8225, 8226};
    return In(block, c);
}

bool Is2eSSTCommand(std::uint32_t c) { return c == 8209 || c == 8210 || c == 8225 || c == 8226; }

const std::vector<std::string>& DataSizeChoices(bool eightBytes) {
    static const std::vector<std::string> four = {"1 Byte", "2 Bytes", "4 Bytes"};
    static const std::vector<std::string> eight = {"1 Byte", "2 Bytes", "4 Bytes", "8 Bytes"};
    return eightBytes ? eight : four;
}

// Halving maps 1, 2, 4 and 8 bytes to 0, 1, 2 and 4, and the cap turns that 4 into 3. Position 3
// exists only in the eight-byte list.
int DataSizePosition(std::uint32_t bytes) { return static_cast<int>(std::min<std::uint32_t>(bytes / 2, 3)); }

const std::vector<std::string>& WriteTypeChoices() {
    static const std::vector<std::string> v = {"Walking One", "Walking Zero", "Address As Data",
                                               "Random",      "Value",        "Local Memory"};
    return v;
}
const std::vector<std::string>& ReadTypeChoices() {
    static const std::vector<std::string> v = {"Discard Data", "Local Memory"};
    return v;
}
const std::vector<std::string>& VmeTypeChoices() {
    static const std::vector<std::string> v = {"Write Walking One",  "Write Walking Zero", "Write Address As Data",
                                               "Write Random",       "Write Value",        "Write Local Memory",
                                               "Read Discard Data",  "Read Local Memory"};
    return v;
}
// Relies on the six writes standing first in VmeTypeChoices, so a position means the same in both
// lists.
const std::vector<std::string>& VmeWriteTypeChoices() {
    static const std::vector<std::string> v(VmeTypeChoices().begin(), VmeTypeChoices().begin() + 6);
    return v;
}

} // namespace cmdlist
