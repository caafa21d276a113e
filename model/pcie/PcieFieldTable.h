/*
 * Keeps the field set as constant tables whose rows hold short text lists, with small constexpr
 * readers that turn the text into masks and positions. Two numbers tie the tables together: a
 * definition number is the index of a row in kFieldRows and the key used in kSubFieldRows, and a
 * list number leads from a field row to its rows in kMnemonicRows. ParseTableList and
 * CountBitPositions report malformed text, while ForEachBitPosition trusts its input.
 * ValidateFieldRows runs the two checking readers over every field row inside a static_assert, so
 * a bad row stops the build before the unchecked reader can meet it.
 */
#pragma once
// The PCI Express field set as data: every field definition the model
// builds (class, name, flags, bit positions, mnemonic list, the tables it
// stands in and its descriptions), the mnemonic lists, the sub-field
// wiring and the packet type names. The lane display definitions that
// follow row 140 are made by the builder in two passes over the lanes.
//
// Table lists read "set: types; set: types", types as comma-separated
// numbers and ranges ("1: 2-15, 26-40; 3: 0"). Bit positions read as
// comma-separated numbers and ascending ranges, entry 0 first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pcie {

// Selects the kind of definition a row stands for. The kind is independent of the name and of the
// mnemonic list: rows 15 and 16 are both called FmtType, read positions 110-116 and use list 3,
// yet have different kinds.
enum class FieldClass {
    BinFieldDefinition,
    HexFieldDefinition,
    MnemonicFieldDefinition,
    MnemonicHexFieldDefinition,
    // Only row 123 has this kind. Its list, number 13, gives each entry a bit of its own, so one
    // value can hold several choices at once.
    EllipsisFieldDefinition,
    PCIeAdrFieldDefinition,
    PCIeCplStatusFieldDefinition,
    PCIeDeviceIDFieldDefinition,
    // Only row 16 has this kind. It serves set 3, while row 15 reads the same positions for set 1.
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
    // No row of kFieldRows has this kind, so code that walks only the rows does not meet it.
    PCIeLaneFieldDefinition,
};

// Sets are numbered 0 to 4, and ParseTableList rejects a larger prefix. The rows name sets 0, 1, 3
// and 4; the mask entry of a set that a row does not name stays zero.
inline constexpr int kFieldSetCount = 5;
// Types run from 0 to 40. The count must stay at or below 64, because a TableMask keeps one bit
// per type in a 64-bit word. In set 4 the second index is a lane width class, of which only 0 to 6
// are named.
inline constexpr int kTableTypeCount = 41;

// One definition as written in the table. The same field often has two rows, one for set 0 and one
// for set 1, because its bits lie elsewhere: FmtType is at 96-102 in row 14 and at 110-116 in row
// 15. A row that names set 0 names no other set. The text members point to string literals, which
// last for the whole program and are not freed.
struct FieldRow {
    // Must equal the index of the row in kFieldRows. ValidateFieldRows enforces this, so a
    // definition number can be used directly as an index for 0 to 140.
    int number;
    FieldClass cls;
    // Not a unique key: "Seq#" stands in rows 11, 12, 64 and 65. Use the number to identify a
    // definition. Leading and trailing spaces, as in "  Dir  ", are part of the text.
    const char* name;
    std::uint32_t flags;
    // The order of the ranges carries meaning, since entry 0 is the lowest bit of the value. In
    // row 30, "128-135, 256" puts bits 0 to 7 at 128 to 135 and bit 8, the K symbol flag in its
    // description, at 256. Sorting or merging ranges would change the value read. An empty text is
    // valid and means no positions, as in rows 0, 1 and 125.
    const char* bits;
    // Refers to MnemonicRow::list and must lie between 0 and 14. Several rows may share a list, as
    // rows 14, 15 and 16 do with list 3.
    int mnemonics;              // list number, 0 for none
    // The tables in which the field may be used. "0: 0-22, 25-26" sets bits 0 to 22 and 25 to 26
    // of the mask for set 0, which is 0x67FFFFF, and leaves the other four masks at zero.
    const char* available;
    // Must be a subset of available. An empty text is valid and means that the field is offered
    // but stands in no default list, as in row 5.
    const char* defaults;
    const char* description;
    // Non-null only in the PCIeTimeFieldDefinition rows, 4 to 7. Rows 6 and 7 hold an empty string
    // instead of null, so a null test alone does not tell whether there is a text to show.
    const char* description1;   // the decimal kinds' second text, else nullptr
};

// One named value of a mnemonic list. Ranges may overlap inside a list: in list 3 both "Msg" and
// "Msg 2RC" have the value 0x30 and differ only in their masks, so neither the value nor the name
// alone says how wide an entry is.
struct MnemonicRow {
    // Rows with the same number form one list. In kMnemonicRows they stand next to each other, and
    // their order is the order of the list.
    int list;
    const char* name;
    // Has no bits outside mask in any row. Keep it so when adding one: a field value reduced by
    // the mask could never equal a value with extra bits.
    std::uint64_t value;
    // The bits that count in a comparison. With value 0x20 and mask 0xF8 the low three bits are
    // left open, so "INTx" spans 0x20 to 0x27, the same codes that the eight Assert and Deassert
    // rows name one by one with mask 0xFF.
    std::uint64_t mask;
};

// Links a definition to others by number. The links can run in circles: 14 lists 90 and 116, and
// both of those list 14. Code that follows them must not recurse without a stop.
struct SubFieldRow {
    // The definition that owns the links. Definitions without a row here have no links listed.
    int definition;
    // Order and gaps matter, so -1 keeps its place in the list while -2 only fills the tail. Nine
    // is the size of the longest list, that of definition 117. A number may exceed 140, as 148
    // does for definition 115, so an entry is an index into the full set of definitions and not
    // into kFieldRows.
    std::array<int, 9> subs;    // -1: an empty entry; unused entries -2
};

// Texts for one packet type, padded with spaces to fixed widths of 21 and 6 characters so that
// they line up. Keep the widths when editing.
struct PacketTypeName {
    // Several types share a text: 6, 8 and 10 all read "TLP Message". A type can therefore not be
    // recovered from its name.
    const char* name;
    const char* shortName;
};

// Per field set, a mask of the packet types (or lane width classes) named.
using TableMask = std::array<std::uint64_t, kFieldSetCount>;

// Parses a table list; ok is false for a malformed list.
constexpr TableMask ParseTableList(const char* s, bool* ok = nullptr) {
    // Starts at zero for every set, so sets that the text does not mention end up with no tables,
    // and an empty text gives five zero masks with ok set to true.
    TableMask m{};
    bool good = true;
    // Stays -1 until a "set:" prefix has been read. A type that comes before any prefix is caught
    // by the range test below and makes the list malformed.
    int set = -1;
    // Captures by reference, so it moves the parser's own position. Only the space character
    // counts as blank; a tab or newline makes the list malformed.
    auto skip = [&] { while (*s == ' ') ++s; };
    // Reads one decimal number after optional blanks. It returns false and leaves v unchanged if
    // no digit follows, which is how a sign, a letter or the end of the text is noticed. Since
    // only digits are taken, v is not negative in a well-formed list.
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
    // Each pass handles either one prefix or one type or range. For "1: 26-40; 3: 0" the first
    // pass sets set to 1, the second marks types 26 to 40 and takes the semicolon, the third sets
    // set to 3 and the fourth marks type 0.
    while (*s && good) {
        int v = 0;
        if (!number(v)) { good = false; break; }
        skip();
        // A set number and a type number look alike until the next character is seen, so the
        // number is read first and the colon decides what it was.
        if (*s == ':') {
            ++s;
            set = v;
            // Must reject the set here, because set later indexes the mask array.
            if (set < 0 || set >= kFieldSetCount) { good = false; break; }
            // Goes back for the types of this set. The separator handling at the end of the loop
            // belongs to types only.
            continue;
        }
        // A single number is treated as a range of one, so the marking loop below needs no second
        // case.
        int hi = v;
        if (*s == '-') {
            ++s;
            if (!number(hi)) { good = false; break; }
            skip();
        }
        // Covers a missing prefix, a descending range such as 7-3 and a type above 40. Testing hi
        // is enough for both ends, since v is not above it. The limit also keeps the shift below
        // within the 64 bits of the mask.
        if (set < 0 || v > hi || hi >= kTableTypeCount) { good = false; break; }
        // Both ends are included, so 26-40 marks fifteen types. The one being shifted has to be 64
        // bits wide, because types reach 40 and a 32-bit shift would be undefined from 32 upwards.
        // Naming a type twice does no harm, as the bits are combined with OR.
        for (int t = v; t <= hi; ++t)
            m[std::size_t(set)] |= std::uint64_t(1) << t;
        // Comma and semicolon are treated alike. Only a new "set:" prefix changes the set, so "1:
        // 2; 5" marks types 2 and 5 of set 1.
        if (*s == ',' || *s == ';')
            ++s;
        else if (*s) { good = false; break; }
        // Blanks after a separator have to go before the loop test. Otherwise a list ending in a
        // comma and a space would start another pass and fail for want of a number.
        skip();
    }
    // The caller may pass null when it does not need the verdict. A malformed list still returns
    // the bits marked before the error, so the mask means something only when ok is true.
    if (ok)
        *ok = good;
    return m;
}

// Counts the bit positions of a list; -1 for a malformed list.
constexpr int CountBitPositions(const char* s) {
    // An empty text skips the loop and returns 0, which is a valid count. Callers must therefore
    // test for a negative result and not for zero.
    int count = 0;
    while (*s) {
        while (*s == ' ') ++s;
        // Also rejects a text made only of spaces, because the end of the text is not a digit.
        if (*s < '0' || *s > '9') return -1;
        int lo = 0;
        while (*s >= '0' && *s <= '9') lo = lo * 10 + (*s++ - '0');
        // Without a dash the range holds just this one position.
        int hi = lo;
        if (*s == '-') {
            ++s;
            // The second number must follow the dash directly. Unlike ParseTableList, this reader
            // takes no blanks around the dash, so "5 - 7" is malformed here.
            if (*s < '0' || *s > '9') return -1;
            hi = 0;
            while (*s >= '0' && *s <= '9') hi = hi * 10 + (*s++ - '0');
        }
        // The upper limit is the largest value that fits the 16-bit position which
        // ForEachBitPosition hands out; a larger one would be cut short there. Since lo may not
        // exceed hi, one test covers both.
        if (hi < lo || hi > 0xFFFF) return -1;
        // Both ends count, hence the added one. "100-107, 90-93" gives 8 and then 4, so 12 in
        // total.
        count += hi - lo + 1;
        while (*s == ' ') ++s;
        // Only a comma separates positions. A semicolon, which table lists allow, ends in -1 here.
        if (*s == ',') ++s;
        else if (*s) return -1;
    }
    return count;
}

// Calls f with each position of a well-formed list, entry 0 first.
template <typename F>
constexpr void ForEachBitPosition(const char* s, F&& f) {
    // Checks nothing, so the list must have passed CountBitPositions first. A stray character such
    // as a letter would not move s forward, and the loop would not end. The bit lists in
    // kFieldRows meet this condition through the static_assert below.
    while (*s) {
        while (*s == ' ') ++s;
        int lo = 0;
        while (*s >= '0' && *s <= '9') lo = lo * 10 + (*s++ - '0');
        // A lone position becomes a range of one, and f is called once for it.
        int hi = lo;
        if (*s == '-') {
            ++s;
            hi = 0;
            while (*s >= '0' && *s <= '9') hi = hi * 10 + (*s++ - '0');
        }
        // Calls f in text order, not in numeric order: "100-107, 90-93" gives 100 to 107 as
        // entries 0 to 7 and then 90 to 93 as entries 8 to 11. The counter is an int because a
        // 16-bit one would wrap at 65535 and never pass a hi of that value. f is called many
        // times, so it is used as it stands and not forwarded.
        for (int p = lo; p <= hi; ++p)
            f(std::uint16_t(p));
        while (*s == ' ') ++s;
        // A comma leads to the next range; at the end of the text s stays on the terminator and
        // the loop stops.
        if (*s == ',') ++s;
    }
}

// Definitions 0 to 140, in the order they are created.
inline constexpr FieldRow kFieldRows[] = {
    {0, FieldClass::PCIePacketNameFieldDefinition, "Packet", 0x80100, "", 0, "0: 0-22, 25-26", "0: 0-22, 25-26",
     "Name of the event\nused in the sequencer",
     nullptr},
    {1, FieldClass::PCIePacketNameFieldDefinition, "Packet", 0xC0100, "", 0, "1: 1-24, 26-40; 3: 0", "1: 1-24, 26-40; 3: 0",
     "Packet number relative to\ntrigger / halt packet",
     nullptr},
    {2, FieldClass::BinFieldDefinition, "  Dir  ", 0x40100, "94-95", 0, "0: 0-22, 25-26", "0: 0-22, 25-26",
     "Direction to check for event.\nUpstream is shown as an up arrow.\nDownstream is shown as a down arrow.\nBoth streams are shown as two arrows, one in each directions.",
     nullptr},
    {3, FieldClass::PCIePacketNameFieldDefinition, "  Dir  ", 0x40100, "0-1", 0, "1: 1-24, 26-32, 40; 3: 0", "1: 1-24, 26-32, 40; 3: 0",
     "Direction of packet.\nUpstream is shown as an up arrow.\nDownstream is shown as a down arrow.",
     nullptr},
    {4, FieldClass::PCIeTimeFieldDefinition, "AbsTime", 0x31, "0-47", 0, "1: 2-15, 17-20, 22-24, 26-40; 3: 0; 4: 0-6", "1: 2-15, 17-20, 22-24, 26-40; 3: 0; 4: 0-6",
     "Absolute time in seconds or symbols at the end of the packet\nThe 0-point is by default the trigger / halt line.\nThe 0-point can be changed from the right click menu.",
     "Absolute time in seconds or symbols at the start of the packet\nThe 0-point is by default the trigger / halt line.\nThe 0-point can be changed from the right click menu."},
    {5, FieldClass::PCIeTimeFieldDefinition, "RelTime", 0x10031, "0-47", 0, "1: 2-15, 17-20, 22-24, 40; 3: 0", "",
     "Time between the end of previous packet\nand the end of this packet",
     "Time between the start of previous packet\nand the start of this packet"},
    {6, FieldClass::PCIeTimeFieldDefinition, "IdleTime", 0x50031, "0-31", 0, "1: 2-15, 17-20, 22-24, 40", "",
     "Time between the start of this and the end of the\nprevious stored packet in the same direction.",
     ""},
    {7, FieldClass::PCIeTimeFieldDefinition, "PktLen", 0x50031, "0-31", 0, "1: 2-15, 17-20, 22-24, 40", "",
     "Packet length in symbols including framing and crc symbols.",
     ""},
    {8, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Start", 0x31, "80-88", 1, "1: 2-15, 17-20", "1: 2-15, 17-20",
     "Packet Frame Start Symbol",
     nullptr},
    {9, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Start", 0x800031, "80-88", 1, "1: 22-23", "1: 22-23",
     "Packet Frame Start Symbol",
     nullptr},
    {10, FieldClass::MnemonicHexFieldDefinition, "LinkChange", 0x31, "80-88", 2, "1: 24", "1: 24",
     "Type of link change detected",
     nullptr},
    {11, FieldClass::HexFieldDefinition, "Seq#", 0x20400, "0-11", 0, "0: 1-15", "",
     "The TLP Sequence number",
     nullptr},
    {12, FieldClass::HexFieldDefinition, "Seq#", 0x20010, "100-107, 90-93", 0, "1: 1-15, 26-39", "1: 1-15, 26-39",
     "The TLP Sequence number",
     nullptr},
    {13, FieldClass::HexFieldDefinition, "R1", 0x31, "117", 0, "1: 2-15", "",
     "Reserved Field",
     nullptr},
    {14, FieldClass::PCIeFmtTypeFieldDefinition, "FmtType", 0x2104, "96-102", 3, "0: 1-15", "0: 1-15",
     "TLP Format (bit4:0) and Type (bit6:5)",
     nullptr},
    {15, FieldClass::PCIeFmtTypeFieldDefinition, "FmtType", 0x2010, "110-116", 3, "1: 1-15, 26-39", "1: 1-15, 26-39",
     "TLP Format (bit4:0) and Type (bit6:5)",
     nullptr},
    {16, FieldClass::PCIeFmtTypeDataFieldDefinition, "FmtType", 0x10, "110-116", 3, "3: 0", "3: 0",
     "TLP Format and Type",
     nullptr},
    {17, FieldClass::HexFieldDefinition, "R2", 0x31, "127", 0, "1: 2-15", "",
     "Reserved Field",
     nullptr},
    {18, FieldClass::HexFieldDefinition, "TC", 0x20001, "103-105", 0, "0: 2-15", "",
     "Traffic Class",
     nullptr},
    {19, FieldClass::HexFieldDefinition, "TC", 0x20011, "124-126", 0, "1: 2-15, 26-39", "",
     "TLP Traffic Class",
     nullptr},
    {20, FieldClass::HexFieldDefinition, "R3", 0x31, "120-123", 0, "1: 2-15", "",
     "Reserved Field",
     nullptr},
    {21, FieldClass::BinFieldDefinition, "TD", 0x0, "111", 0, "0: 2-15", "",
     "TLP Digest Flag\nECRC valid when set",
     nullptr},
    {22, FieldClass::BinFieldDefinition, "TD", 0x10, "137", 0, "1: 2-15", "",
     "TLP Digest Flag\nECRC added when set",
     nullptr},
    {23, FieldClass::BinFieldDefinition, "EP", 0x0, "110", 0, "0: 2-15", "",
     "TLP Poisoned Flag",
     nullptr},
    {24, FieldClass::BinFieldDefinition, "EP", 0x10, "136", 0, "1: 2-15", "1: 2-15",
     "TLP Poisoned Flag",
     nullptr},
    {25, FieldClass::MnemonicFieldDefinition, "Attr", 0x10, "108-109", 4, "0: 2-15", "",
     "Bit 0 : No Snoop\nBit 1 : Relaxed Ordering",
     nullptr},
    {26, FieldClass::MnemonicFieldDefinition, "Attr", 0x11, "134-135", 4, "1: 2-15", "",
     "Bit 0 : No Snoop\nBit 1 : Relaxed Ordering",
     nullptr},
    {27, FieldClass::HexFieldDefinition, "R4", 0x31, "132-133", 0, "1: 2-15", "",
     "Reserved Field",
     nullptr},
    {28, FieldClass::HexFieldDefinition, "Length", 0x20000, "112-119, 106-107", 0, "0: 2-15", "0: 2-15",
     "Payload Size in DW",
     nullptr},
    {29, FieldClass::HexFieldDefinition, "Length", 0x20010, "140-147, 130-131", 0, "1: 2-15, 26-39; 3: 0", "1: 2-15, 26-39; 3: 0",
     "Payload Size in DW",
     nullptr},
    {30, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Link#", 0x2000, "128-135, 256", 5, "0: 22", "0: 22",
     "Link Number, bit8: 1 if K symbol - 0 if D symbol, and bit 7:0 is the value",
     nullptr},
    {31, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Link#", 0x800011, "90-98", 5, "1: 22", "1: 22",
     "Link Number",
     nullptr},
    {32, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Lane#", 0x2000, "136-143, 257", 5, "0: 22", "0: 22",
     "Lane Number, bit8: 1 if K symbol - 0 if D symbol, bit 7:0 is the value",
     nullptr},
    {33, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Lane#", 0x800011, "100-108", 5, "1: 22", "1: 22",
     "Lane Number",
     nullptr},
    {34, FieldClass::PCIePlpHexFieldDefinition, "N_FTS", 0x20001, "144-151", 0, "0: 22", "0: 22",
     "Number of FTs required by receiver\nto obtain bit and symbol lock.",
     nullptr},
    {35, FieldClass::PCIePlpHexFieldDefinition, "N_FTS", 0x820011, "110-118", 0, "1: 22", "1: 22",
     "Number of FTs required by receiver\nto obtain bit and symbol lock.",
     nullptr},
    {36, FieldClass::PCIePlpHexFieldDefinition, "RateID", 0x20001, "152-159", 0, "0: 22", "0: 22",
     "Supported Transfer Rate\nD2.0 (0x02) indicates 2.5Gbits/s\nOther values are reserved",
     nullptr},
    {37, FieldClass::PCIePlpHexFieldDefinition, "RateID", 0x820011, "120-128", 0, "1: 22", "1: 22",
     "Supported Transfer Rate\nD2.0 (0x002) indicates 2.5Gbits/s\nOther values are reserved",
     nullptr},
    {38, FieldClass::PCIeDeviceIDFieldDefinition, "ReqID", 0x20000, "136-143, 128-135", 0, "0: 2-11", "0: 2-11",
     "Requester ID",
     nullptr},
    {39, FieldClass::PCIeDeviceIDFieldDefinition, "ReqID", 0x20010, "160-167, 150-157", 0, "1: 2-11, 26-30, 32-37, 39", "1: 2-11, 26-30, 32-37, 39",
     "Requester ID",
     nullptr},
    {40, FieldClass::HexFieldDefinition, "Tag", 0x20001, "144-151", 0, "0: 2-11", "0: 2-11",
     "Tag number of a request for the ReqID",
     nullptr},
    {41, FieldClass::HexFieldDefinition, "Tag", 0x20011, "170-177", 0, "1: 2-11, 26-30, 32-37, 39", "1: 2-11, 26-30, 32-37, 39",
     "Tag number of a request for the ReqID",
     nullptr},
    {42, FieldClass::BinFieldDefinition, "LastBE", 0x20001, "156-159", 0, "0: 2-5", "0: 2-5",
     "Last DWORD BE (1 is enabled)",
     nullptr},
    {43, FieldClass::BinFieldDefinition, "LastBE", 0x20011, "184-187", 0, "1: 2-5", "1: 2-5",
     "Last DWORD BE (1 is enabled)",
     nullptr},
    {44, FieldClass::BinFieldDefinition, "FirstBE", 0x20001, "152-155", 0, "0: 2-5", "0: 2-5",
     "First DWORD BE (1 is enabled)",
     nullptr},
    {45, FieldClass::BinFieldDefinition, "FirstBE", 0x20011, "180-183", 0, "1: 2-5", "1: 2-5",
     "First DWORD BE (1 is enabled)",
     nullptr},
    {46, FieldClass::PCIeMsgCodeFieldDefinition, "MsgCode", 0x2001, "152-159", 6, "0: 6-11", "0: 6-11",
     "Code indicating the type\nof message being sent",
     nullptr},
    {47, FieldClass::PCIeMsgCodeFieldDefinition, "MsgCode", 0x2011, "180-187", 6, "1: 6-11; 3: 0", "1: 6-11; 3: 0",
     "Code indicating the type\nof message being sent",
     nullptr},
    {48, FieldClass::PCIeDeviceIDFieldDefinition, "CplID", 0x20000, "136-143, 128-135", 0, "0: 12-13", "0: 12-13",
     "Completer ID",
     nullptr},
    {49, FieldClass::PCIeDeviceIDFieldDefinition, "CplID", 0x20010, "160-167, 150-157", 0, "1: 12-13, 31", "1: 12-13, 31",
     "Completer ID",
     nullptr},
    {50, FieldClass::PCIeCplStatusFieldDefinition, "CplStatus", 0x2001, "149-151", 7, "0: 12-13", "0: 12-13",
     "Completion Status",
     nullptr},
    {51, FieldClass::PCIeCplStatusFieldDefinition, "CplStatus", 0x2011, "175-177", 7, "1: 12-13, 31; 3: 0", "1: 12-13, 31; 3: 0",
     "Completion Status",
     nullptr},
    {52, FieldClass::BinFieldDefinition, "BCM", 0x0, "148", 0, "0: 12-13", "",
     "Byte Count Modified",
     nullptr},
    {53, FieldClass::BinFieldDefinition, "BCM", 0x10, "174", 0, "1: 12-13", "",
     "Byte Count Modified",
     nullptr},
    {54, FieldClass::HexFieldDefinition, "ByteCount", 0x20001, "152-163", 0, "0: 12-13", "0: 12-13",
     "Remaining byte count until\na read request is satisfied",
     nullptr},
    {55, FieldClass::HexFieldDefinition, "ByteCount", 0x20010, "180-187, 170-173", 0, "1: 12-13, 31", "1: 12-13, 31",
     "Remaining byte count until\na read request is satisfied",
     nullptr},
    {56, FieldClass::HexFieldDefinition, "DW1", 0x20000, "152-159, 144-151, 136-143, 128-135", 0, "0: 14-15", "0: 14-15",
     "DW 1 of a TLP header",
     nullptr},
    {57, FieldClass::HexFieldDefinition, "DW1", 0x20010, "180-187, 170-177, 160-167, 150-157", 0, "1: 14-15", "1: 14-15",
     "DW 1 of an undefined TLP header",
     nullptr},
    {58, FieldClass::MnemonicFieldDefinition, "Type", 0x2105, "128-135", 8, "0: 16-20", "0: 16-20",
     "DLLP Packet Type",
     nullptr},
    {59, FieldClass::MnemonicFieldDefinition, "Type", 0x2011, "90-97", 8, "1: 16-20", "1: 16-20",
     "DLLP Packet Type",
     nullptr},
    {60, FieldClass::HexFieldDefinition, "VC#", 0x20001, "128-130", 0, "0: 19", "0: 19",
     "Flow control Virtual Channel number",
     nullptr},
    {61, FieldClass::HexFieldDefinition, "VC#", 0x20011, "90-92", 0, "1: 19", "1: 19",
     "Flow control Virtual Channel number",
     nullptr},
    {62, FieldClass::HexFieldDefinition, "R8", 0x30, "120-127, 110-117, 100-107", 0, "1: 18", "",
     "Reserved Field",
     nullptr},
    {63, FieldClass::HexFieldDefinition, "R9", 0x30, "114-117, 100-107", 0, "1: 17", "",
     "Reserved Field",
     nullptr},
    {64, FieldClass::HexFieldDefinition, "Seq#", 0x20000, "152-159, 144-147", 0, "0: 17", "0: 17",
     "Acked/Nacked Sequence Number",
     nullptr},
    {65, FieldClass::HexFieldDefinition, "Seq#", 0x20010, "120-127, 110-113", 0, "1: 17", "1: 17",
     "Acked/Nacked Sequence Number",
     nullptr},
    {66, FieldClass::HexFieldDefinition, "R10", 0x31, "106-107", 0, "1: 19", "",
     "Reserved Field",
     nullptr},
    {67, FieldClass::HexFieldDefinition, "HdrFC", 0x20000, "150-151, 136-141", 0, "0: 19", "0: 19",
     "This field contains the credits\nassociated with header storage",
     nullptr},
    {68, FieldClass::HexFieldDefinition, "HdrFC", 0x20010, "116-117, 100-105", 0, "1: 19", "1: 19",
     "This field contains the credits\nassociated with header storage",
     nullptr},
    {69, FieldClass::HexFieldDefinition, "R11", 0x31, "114-115", 0, "1: 19", "",
     "Reserved Field",
     nullptr},
    {70, FieldClass::HexFieldDefinition, "DataFC", 0x20000, "152-159, 144-147", 0, "0: 19", "0: 19",
     "This field contains the credits\nassociated with data storage",
     nullptr},
    {71, FieldClass::HexFieldDefinition, "DataFC", 0x20010, "120-127, 110-113", 0, "1: 19", "1: 19",
     "This field contains the credits\nassociated with data storage",
     nullptr},
    {72, FieldClass::HexFieldDefinition, "VDData", 0x20000, "152-159, 144-151, 136-143", 0, "0: 20", "0: 20",
     "Vendor defined data",
     nullptr},
    {73, FieldClass::HexFieldDefinition, "VDData", 0x20010, "120-127, 110-117, 100-107", 0, "1: 20", "1: 20",
     "Vendor defined data",
     nullptr},
    {74, FieldClass::PCIeTrainCtrlFieldDefinition, "TrainCtl", 0x2001, "160-167", 9, "0: 22", "0: 22",
     "Training Control",
     nullptr},
    {75, FieldClass::PCIeTrainCtrlFieldDefinition, "TrainCtl", 0x802011, "130-138", 9, "1: 22", "1: 22",
     "Training Control",
     nullptr},
    {76, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Symbol", 0x800011, "90-98", 10, "1: 23", "1: 23",
     "First Physical Packet Type Symbol",
     nullptr},
    {77, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Symbol2", 0x800031, "100-108", 10, "1: 23", "",
     "Second Physical Packet Type Symbol",
     nullptr},
    {78, FieldClass::PCIePlpMnemonicHexFieldDefinition, "Symbol3", 0x800031, "110-118", 10, "1: 23", "",
     "Third Physical Packet Type Symbol",
     nullptr},
    {79, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID", 0x105, "168-175", 11, "0: 21-22", "0: 21-22",
     "Training Sequence Identifier",
     nullptr},
    {80, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID", 0x800015, "140-148", 11, "1: 21-22", "1: 21-22",
     "Training Sequence Identifier Symbol 1",
     nullptr},
    {81, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID2", 0x800031, "150-158", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 2",
     nullptr},
    {82, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID3", 0x800031, "160-168", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 3",
     nullptr},
    {83, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID4", 0x800031, "170-178", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 4",
     nullptr},
    {84, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID5", 0x800031, "180-188", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 5",
     nullptr},
    {85, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID6", 0x800031, "190-198", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 6",
     nullptr},
    {86, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID7", 0x800031, "200-208", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 7",
     nullptr},
    {87, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID8", 0x800031, "210-218", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 8",
     nullptr},
    {88, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID9", 0x800031, "220-228", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 9",
     nullptr},
    {89, FieldClass::PCIePlpMnemonicHexFieldDefinition, "ID10", 0x800031, "230-238", 11, "1: 22", "",
     "Training Sequence Identifier Symbol 10",
     nullptr},
    {90, FieldClass::PCIeAdrFieldDefinition, "Address", 0x4024040, "216-223, 208-215, 200-207, 192-199, 184-191, 176-183, 168-175, 160-167", 0, "0: 2-3, 8-9", "0: 2-3, 8-9",
     "",
     nullptr},
    {91, FieldClass::PCIeAdrFieldDefinition, "Address", 0x4024050, "260-267, 250-257, 240-247, 230-237, 220-227, 210-217, 200-207, 190-197", 0, "1: 2-3, 8-9, 26, 29, 33, 36; 3: 0", "1: 2-3, 8-9, 26, 29, 33, 36; 3: 0",
     "",
     nullptr},
    {92, FieldClass::HexFieldDefinition, "BusNo", 0x20001, "160-167", 0, "0: 4-5, 10-11", "0: 4-5, 10-11",
     "Bus Number",
     nullptr},
    {93, FieldClass::HexFieldDefinition, "BusNo", 0x20011, "190-197", 0, "1: 4-5, 10-11, 27, 30", "1: 4-5, 10-11, 27, 30",
     "Bus Number",
     nullptr},
    {94, FieldClass::HexFieldDefinition, "DevNo", 0x20001, "171-175", 0, "0: 4-5, 10-11", "0: 4-5, 10-11",
     "Device Number",
     nullptr},
    {95, FieldClass::HexFieldDefinition, "DevNo", 0x11, "203-207", 0, "1: 4-5, 10-11, 27, 30", "1: 4-5, 10-11, 27, 30",
     "Device Number",
     nullptr},
    {96, FieldClass::HexFieldDefinition, "FuncNo", 0x20001, "168-170", 0, "0: 4-5, 10-11", "0: 4-5, 10-11",
     "Function Number",
     nullptr},
    {97, FieldClass::HexFieldDefinition, "FuncNo", 0x20011, "200-202", 0, "1: 4-5, 10-11, 27, 30", "1: 4-5, 10-11, 27, 30",
     "Function Number",
     nullptr},
    {98, FieldClass::HexFieldDefinition, "R5", 0x31, "214-217", 0, "1: 4-5", "",
     "Reserved Field",
     nullptr},
    {99, FieldClass::HexFieldDefinition, "RegNo", 0x20001, "186-191, 176-179", 0, "0: 4-5", "0: 4-5",
     "Both extended and standard register\nmerged in one register",
     nullptr},
    {100, FieldClass::HexFieldDefinition, "RegNo", 0x20010, "222-227, 210-213", 0, "1: 4-5, 27", "1: 4-5, 27",
     "Both extended and standard register\nmerged in one register",
     nullptr},
    {101, FieldClass::HexFieldDefinition, "R6", 0x31, "220-221", 0, "1: 4-5", "",
     "Reserved Field",
     nullptr},
    {102, FieldClass::HexFieldDefinition, "VendorID", 0x0, "168-175, 160-167", 0, "0: 10-11", "0: 10-11",
     "PCI-SIG Vendor ID",
     nullptr},
    {103, FieldClass::HexFieldDefinition, "VendorID", 0x10, "200-207, 190-197", 0, "1: 10-11, 30", "1: 10-11, 30",
     "PCI-SIG Vendor ID",
     nullptr},
    {104, FieldClass::PCIeDeviceIDFieldDefinition, "ReqID", 0x20000, "168-175, 160-167", 0, "0: 12-13", "0: 12-13",
     "Requester ID",
     nullptr},
    {105, FieldClass::PCIeDeviceIDFieldDefinition, "ReqID", 0x20010, "200-207, 190-197", 0, "1: 12-13, 31", "1: 12-13, 31",
     "Requester ID",
     nullptr},
    {106, FieldClass::HexFieldDefinition, "Tag", 0x20001, "176-183", 0, "0: 12-13", "0: 12-13",
     "Requester Tag",
     nullptr},
    {107, FieldClass::HexFieldDefinition, "Tag", 0x11, "210-217", 0, "1: 12-13, 31", "1: 12-13, 31",
     "Requester Tag",
     nullptr},
    {108, FieldClass::HexFieldDefinition, "R7", 0x31, "227", 0, "1: 12-13", "",
     "Reserved Field",
     nullptr},
    {109, FieldClass::HexFieldDefinition, "LowerAddr", 0x20001, "184-190", 0, "0: 12-13", "0: 12-13",
     "The lower 7 bits address for the first enabled\nbyte of data returned with a memory read",
     nullptr},
    {110, FieldClass::HexFieldDefinition, "LowerAddr", 0x11, "220-226", 0, "1: 12-13, 31", "1: 12-13, 31",
     "The lower 7 bits address for the first enabled\nbyte of data returned with a memory read",
     nullptr},
    {111, FieldClass::HexFieldDefinition, "DW2", 0x20000, "184-191, 176-183, 168-175, 160-167", 0, "0: 6-7, 14-15", "0: 14-15",
     "DW 2 of a TLP header",
     nullptr},
    {112, FieldClass::HexFieldDefinition, "DW2", 0x10, "220-227, 210-217, 200-207, 190-197", 0, "1: 6-7, 14-15", "1: 14-15",
     "DW 2 of an undefined TLP header",
     nullptr},
    {113, FieldClass::HexFieldDefinition, "DW3", 0x20000, "216-223, 208-215, 200-207, 192-199", 0, "0: 6-7, 10-11, 14-15", "0: 14-15",
     "DW 3 of a TLP header",
     nullptr},
    {114, FieldClass::HexFieldDefinition, "DW3", 0x20010, "260-267, 250-257, 240-247, 230-237", 0, "1: 6-7, 10-11, 14-15", "1: 14-15",
     "DW 3 of an undefined TLP header",
     nullptr},
    {115, FieldClass::PCIeUdefPktDataFieldDefinition, "pktData", 0x200010, "30-37, 20-27, 10-17, 0-7", 0, "1: 40", "1: 40",
     "This field contains the symbols in the undefined packet.",
     nullptr},
    {116, FieldClass::PCIePayloadFieldDefinition, "Payload", 0x220001, "384-447", 0, "0: 3, 5, 7, 9, 11, 13, 15", "0: 3, 5, 7, 9, 11, 13, 15",
     "Payload, single or double DWORD\nLeast significant part is the first DWORD.\nUse field properties in context menu to change.",
     nullptr},
    {117, FieldClass::PCIePayloadFieldDefinition, "Payload", 0x220010, "30-37, 20-27, 10-17, 0-7", 0, "1: 3, 5, 7, 9, 11, 13, 15; 3: 0", "1: 3, 5, 7, 9, 11, 13, 15; 3: 0",
     "Data Payload, select packet to view all\ndata in Packet Details window.",
     nullptr},
    {118, FieldClass::HexFieldDefinition, "ECRC", 0x1440030, "30-37, 20-27, 10-17, 0-7", 0, "1: 2-15", "1: 2-15",
     "Payload Digest Circular Redundancy Check",
     nullptr},
    {119, FieldClass::HexFieldDefinition, "LCRC", 0x440030, "70-77, 60-67, 50-57, 40-47", 0, "1: 2-15", "1: 2-15",
     "Link Circular Redundancy Check",
     nullptr},
    {120, FieldClass::HexFieldDefinition, "CRC", 0x440030, "140-147, 130-137", 0, "1: 17-20", "1: 17-20",
     "DLLP Circular Redundancy Check",
     nullptr},
    {121, FieldClass::MnemonicHexFieldDefinition, "End", 0x400030, "80-88", 12, "1: 2-15", "1: 2-15",
     "Packet Frame End Symbol",
     nullptr},
    {122, FieldClass::MnemonicHexFieldDefinition, "End", 0x400030, "150-158", 12, "1: 17-20", "1: 17-20",
     "Packet Frame End Symbol",
     nullptr},
    {123, FieldClass::EllipsisFieldDefinition, "LinkType", 0x100101, "0-11", 13, "0: 26", "0: 26",
     "Select multiple link packet types by clicking the ellipsis button",
     nullptr},
    {124, FieldClass::MnemonicHexFieldDefinition, "SymbolValue", 0x2101, "352-360", 10, "0: 25", "0: 25",
     "Bit8: 1 if K symbol, 0 if D symbol",
     nullptr},
    {125, FieldClass::PCIePacketNameFieldDefinition, "Handshake", 0x40000, "", 0, "1: 26-32; 3: 0", "1: 26-32; 3: 0",
     "Indicates the ACK or NACK packet for the Link Transaction",
     nullptr},
    {126, FieldClass::PCIeCplStatusFieldDefinition, "Status", 0x40011, "175-177", 7, "1: 33-39", "1: 33-39",
     "Last Completion Status for this Link Transaction",
     nullptr},
    {127, FieldClass::MnemonicFieldDefinition, "PChkErr", 0x0, "39", 14, "0: 1-23, 25-26", "0: 26",
     "Protocol Checker Error in packet when set",
     nullptr},
    {128, FieldClass::MnemonicFieldDefinition, "PChkErr", 0x10, "66", 14, "1: 1-23, 40", "",
     "Protocol Checker Error in packet when set",
     nullptr},
    {129, FieldClass::BinFieldDefinition, "EXT0", 0x0, "33", 0, "0: 1-23, 25-26", "",
     "External Input #0",
     nullptr},
    {130, FieldClass::BinFieldDefinition, "EXT0", 0x10, "60", 0, "1: 1-23, 40; 3: 0", "",
     "External Input #0",
     nullptr},
    {131, FieldClass::BinFieldDefinition, "EXT1", 0x0, "34", 0, "0: 1-23, 25-26", "",
     "External Input #1",
     nullptr},
    {132, FieldClass::BinFieldDefinition, "EXT1", 0x10, "61", 0, "1: 1-23, 40; 3: 0", "",
     "External Input #1",
     nullptr},
    {133, FieldClass::BinFieldDefinition, "EXT2", 0x0, "35", 0, "0: 1-23, 25-26", "",
     "External Input #2",
     nullptr},
    {134, FieldClass::BinFieldDefinition, "EXT2", 0x10, "62", 0, "1: 1-23, 40; 3: 0", "",
     "External Input #2",
     nullptr},
    {135, FieldClass::BinFieldDefinition, "EXT3", 0x0, "36", 0, "0: 1-23, 25-26", "",
     "External Input #3",
     nullptr},
    {136, FieldClass::BinFieldDefinition, "EXT3", 0x10, "63", 0, "1: 1-23, 40; 3: 0", "",
     "External Input #3",
     nullptr},
    {137, FieldClass::BinFieldDefinition, "EXT4", 0x0, "37", 0, "0: 1-23, 25-26", "",
     "External Input #4",
     nullptr},
    {138, FieldClass::BinFieldDefinition, "EXT4", 0x10, "64", 0, "1: 1-23, 40; 3: 0", "",
     "External Input #4",
     nullptr},
    {139, FieldClass::BinFieldDefinition, "EXT5", 0x0, "38", 0, "0: 1-23, 25-26", "",
     "External Input #5",
     nullptr},
    {140, FieldClass::BinFieldDefinition, "EXT5", 0x10, "65", 0, "1: 1-23, 40; 3: 0", "",
     "External Input #5",
     nullptr},
};

// Lists 1 to 14, each in one block. Rows are not sorted by value, as list 6 shows with 0x41 and
// 0x43 before 0x40, and wide entries stand before the single codes they cover, so a search that
// stops at the first match finds the group name first. List 11 has the mask 0xFF and so ignores
// bit 8, which lets it serve both the eight-position row 79 and the nine-position row 80.
inline constexpr MnemonicRow kMnemonicRows[] = {
    {1, "STP", 0x1FB, 0x1FF},
    {1, "SDP", 0x15C, 0x1FF},
    {1, "COM", 0x1BC, 0x1FF},
    {2, "Link Up", 0x101, 0x1FF},
    {2, "Link Down", 0x102, 0x1FF},
    {3, "MRd", 0x0, 0x7F},
    {3, "MRd64", 0x20, 0x7F},
    {3, "MRdLk", 0x1, 0x7F},
    {3, "MRdLk64", 0x21, 0x7F},
    {3, "MWr", 0x40, 0x7F},
    {3, "MWr64", 0x60, 0x7F},
    {3, "IORd", 0x2, 0x7F},
    {3, "IOWr", 0x42, 0x7F},
    {3, "CfgRd0", 0x4, 0x7F},
    {3, "CfgWr0", 0x44, 0x7F},
    {3, "CfgRd1", 0x5, 0x7F},
    {3, "CfgWr1", 0x45, 0x7F},
    {3, "Cpl", 0xA, 0x7F},
    {3, "CplD", 0x4A, 0x7F},
    {3, "CplLk", 0xB, 0x7F},
    {3, "CplDLk", 0x4B, 0x7F},
    {3, "Msg", 0x30, 0x78},
    {3, "Msg 2RC", 0x30, 0x7F},
    {3, "Msg Addr", 0x31, 0x7F},
    {3, "Msg ID", 0x32, 0x7F},
    {3, "Msg RCB", 0x33, 0x7F},
    {3, "Msg Local", 0x34, 0x7F},
    {3, "Msg G2RC", 0x35, 0x7F},
    {3, "MsgD", 0x70, 0x78},
    {3, "MsgD 2RC", 0x70, 0x7F},
    {3, "MsgD Addr", 0x71, 0x7F},
    {3, "MsgD ID", 0x72, 0x7F},
    {3, "MsgD RCB", 0x73, 0x7F},
    {3, "MsgD Local", 0x74, 0x7F},
    {3, "MsgD G2RC", 0x75, 0x7F},
    {4, "None", 0x0, 0x3},
    {4, "NS", 0x1, 0x3},
    {4, "RO", 0x2, 0x3},
    {4, "NS_RO", 0x3, 0x3},
    {5, "PAD", 0x1F7, 0x1FF},
    {6, "Unlock", 0x0, 0xFF},
    {6, "PowerMgmt", 0x10, 0xF0},
    {6, "PM_AS_Nak", 0x14, 0xFF},
    {6, "PM_PME", 0x18, 0xFF},
    {6, "PM_Off", 0x19, 0xFF},
    {6, "PM_TO_Nak", 0x1B, 0xFF},
    {6, "INTx", 0x20, 0xF8},
    {6, "Assert_INTA", 0x20, 0xFF},
    {6, "Assert_INTB", 0x21, 0xFF},
    {6, "Assert_INTC", 0x22, 0xFF},
    {6, "Assert_INTD", 0x23, 0xFF},
    {6, "Deassert_INTA", 0x24, 0xFF},
    {6, "Deassert_INTB", 0x25, 0xFF},
    {6, "Deassert_INTC", 0x26, 0xFF},
    {6, "Deassert_INTD", 0x27, 0xFF},
    {6, "Error", 0x30, 0xFC},
    {6, "ERR_COR", 0x30, 0xFF},
    {6, "ERR_NONFATAL", 0x31, 0xFF},
    {6, "ERR_FATAL", 0x33, 0xFF},
    {6, "HotPlug", 0x40, 0xF0},
    {6, "HP_AI_On", 0x41, 0xFF},
    {6, "HP_AI_BNlink", 0x43, 0xFF},
    {6, "HP_AI_Off", 0x40, 0xFF},
    {6, "HP_PI_On", 0x45, 0xFF},
    {6, "HP_PI_BNlink", 0x47, 0xFF},
    {6, "HP_PI_Off", 0x44, 0xFF},
    {6, "HP_AB_Pressed", 0x48, 0xFF},
    {6, "SlotPower", 0x50, 0xFF},
    {6, "Vendor", 0x7E, 0xFE},
    {6, "Vendor0", 0x7E, 0xFF},
    {6, "Vendor1", 0x7F, 0xFF},
    {7, "SC", 0x0, 0x7},
    {7, "UR", 0x1, 0x7},
    {7, "CRS", 0x2, 0x7},
    {7, "CA", 0x4, 0x7},
    {8, "Ack", 0x0, 0xFF},
    {8, "Nack", 0x10, 0xFF},
    {8, "PM_Enter_L1", 0x20, 0xFF},
    {8, "PM_Enter_L23", 0x21, 0xFF},
    {8, "PM_AS_Req_L1", 0x23, 0xFF},
    {8, "PM_Req_Ack", 0x24, 0xFF},
    {8, "Vendor", 0x30, 0xFF},
    {8, "InitFC1-P", 0x40, 0xF8},
    {8, "InitFC1-NP", 0x50, 0xF8},
    {8, "InitFC1-Cpl", 0x60, 0xF8},
    {8, "InitFC2-P", 0xC0, 0xF8},
    {8, "InitFC2-NP", 0xD0, 0xF8},
    {8, "InitFC2-Cpl", 0xE0, 0xF8},
    {8, "UpdateFC-P", 0x80, 0xF8},
    {8, "UpdateFC-NP", 0x90, 0xF8},
    {8, "UpdateFC-Cpl", 0xA0, 0xF8},
    {9, "HotReset", 0x1, 0xFF},
    {9, "DisLink", 0x2, 0xFF},
    {9, "EnLoopback", 0x4, 0xFF},
    {9, "DisScramling", 0x8, 0xFF},
    {10, "COM", 0x1BC, 0x1FF},
    {10, "PAD", 0x1F7, 0x1FF},
    {10, "SKP", 0x11C, 0x1FF},
    {10, "STP", 0x1FB, 0x1FF},
    {10, "SDP", 0x15C, 0x1FF},
    {10, "END", 0x1FD, 0x1FF},
    {10, "EDB", 0x1FE, 0x1FF},
    {10, "FTS", 0x13C, 0x1FF},
    {10, "IDL", 0x17C, 0x1FF},
    {11, "TS1", 0x4A, 0xFF},
    {11, "TS2", 0x45, 0xFF},
    {12, "END", 0x1FD, 0x1FF},
    {12, "EDB", 0x1FE, 0x1FF},
    {13, "TLP", 0x1, 0x1},
    {13, "DLLP", 0x2, 0x2},
    {13, "Skip Ordered Set", 0x4, 0x4},
    {13, "Electrical Idle Ordered Set", 0x8, 0x8},
    {13, "Compliance Pattern Ordered Set", 0x10, 0x10},
    {13, "FTS Ordered Set", 0x20, 0x20},
    {13, "TS1 Ordered Set", 0x40, 0x40},
    {13, "TS2 Ordered Set", 0x80, 0x80},
    {13, "Link Up", 0x100, 0x100},
    {13, "Link Down", 0x200, 0x200},
    {14, "Err", 0x1, 0x1},
    {14, "-", 0x0, 0x1},
};

// The numbers are definition numbers, so inserting or removing a field row means changing them
// here as well. Entries of a set 0 definition stay with set 0 fields and those of a set 1
// definition with set 1 fields: 116 uses 28, 44, 42 and 14, while 117 starts with their
// counterparts 29, 45, 43 and 15.
inline constexpr SubFieldRow kSubFieldRows[] = {
    {0, {-1, 14, -2, -2, -2, -2, -2, -2, -2}},
    {14, {90, 116, -2, -2, -2, -2, -2, -2, -2}},
    {47, {15, -2, -2, -2, -2, -2, -2, -2, -2}},
    {50, {14, -2, -2, -2, -2, -2, -2, -2, -2}},
    {51, {15, -2, -2, -2, -2, -2, -2, -2, -2}},
    {90, {14, -2, -2, -2, -2, -2, -2, -2, -2}},
    {91, {15, 110, -2, -2, -2, -2, -2, -2, -2}},
    {115, {148, -2, -2, -2, -2, -2, -2, -2, -2}},
    {116, {28, 44, 42, 14, -2, -2, -2, -2, -2}},
    {117, {29, 45, 43, 15, 91, 100, 47, 110, 55}},
    {126, {15, -2, -2, -2, -2, -2, -2, -2, -2}},
};

// Indexed directly by packet type, so the position of a row is its meaning and the number behind
// it is only a reading aid. Types that share a text still need a row each.
inline constexpr PacketTypeName kPacketTypeNames[] = {
    {"Any Packet           ", " OTHER"},  // 0
    {"TLP                  ", " TLP  "},  // 1
    {"TLP Memory/IO Read   ", " TLP  "},  // 2
    {"TLP Memory/IO Write  ", " TLP  "},  // 3
    {"TLP Config Read      ", " TLP  "},  // 4
    {"TLP Config Write     ", " TLP  "},  // 5
    {"TLP Message          ", " TLP  "},  // 6
    {"TLP Message W/Data   ", " TLP  "},  // 7
    {"TLP Message          ", " TLP  "},  // 8
    {"TLP Message W/Data   ", " TLP  "},  // 9
    {"TLP Message          ", " TLP  "},  // 10
    {"TLP Message W/Data   ", " TLP  "},  // 11
    {"TLP Completion       ", " TLP  "},  // 12
    {"TLP Completion W/Data", " TLP  "},  // 13
    {"TLP Unknown          ", " TLP  "},  // 14
    {"TLP Unknown W/Data   ", " TLP  "},  // 15
    {"DLLP                 ", " DLLP "},  // 16
    {"DLLP Ack/Nack        ", " DLLP "},  // 17
    {"DLLP Power Management", " DLLP "},  // 18
    {"DLLP Flow Control    ", " DLLP "},  // 19
    {"DLLP Vendor Defined  ", " DLLP "},  // 20
    {"PLP                  ", " PLP  "},  // 21
    {"PLP Training Sequence", " PLP  "},  // 22
    {"PLP                  ", " PLP  "},  // 23
    {"Link Change          ", "LNKCHG"},  // 24
    {"Symbol               ", " OTHER"},  // 25
    {"Link                 ", " LINK "},  // 26
    {"Link                 ", " LINK "},  // 27
    {"Link                 ", " LINK "},  // 28
    {"Link                 ", " LINK "},  // 29
    {"Link                 ", " LINK "},  // 30
    {"Link                 ", " LINK "},  // 31
    {"Link                 ", " LINK "},  // 32
    {"Split                ", " SPLIT"},  // 33
    {"Split                ", " SPLIT"},  // 34
    {"Split                ", " SPLIT"},  // 35
    {"Split                ", " SPLIT"},  // 36
    {"Split                ", " SPLIT"},  // 37
    {"Split                ", " SPLIT"},  // 38
    {"Split                ", " SPLIT"},  // 39
    {"Undefined            ", " OTHER"},  // 40
};

// Lane display: lane counts of the width classes 0 to 6.
inline constexpr int kLaneWidths[] = {1, 2, 4, 8, 12, 16, 32};
// Equals the largest entry of kLaneWidths, the width of class 6. Change the two together.
inline constexpr int kLaneCount = 32;

// Checks every row of kFieldRows and stops at the first bad one. It is constexpr so that it can
// run in a static_assert. It does not look at kSubFieldRows or kMnemonicRows, so edits there have
// to be compared with the field rows by hand.
constexpr bool ValidateFieldRows() {
    int n = 0;
    for (const FieldRow& r : kFieldRows) {
        // n rises by one per row, so a gap, a duplicate or a swapped pair fails at the first row
        // whose number differs from its index.
        if (r.number != n++)
            return false;
        // ParseTableList writes both flags on every call; the false start values keep them
        // defined.
        bool ok1 = false, ok2 = false;
        const TableMask a = ParseTableList(r.available, &ok1);
        const TableMask d = ParseTableList(r.defaults, &ok2);
        // Has to come before the subset test, since a malformed list returns a mask that is only
        // partly filled.
        if (!ok1 || !ok2)
            return false;
        // Bits left in d after removing those of a are defaults the field is not available for. In
        // row 111 available holds 6, 7, 14 and 15 and defaults holds 14 and 15, so nothing is
        // left; a default of 8 would remain and fail the row.
        for (int s = 0; s < kFieldSetCount; ++s)
            if ((d[std::size_t(s)] & ~a[std::size_t(s)]) != 0)   // defaults are a subset
                return false;
        // A count of 0 passes, because some fields have no bit positions. The limit 14 is the
        // highest list number in kMnemonicRows and has to be raised when a list is added.
        if (CountBitPositions(r.bits) < 0 || r.mnemonics < 0 || r.mnemonics > 14)
            return false;
    }
    // Reached only when each row has passed all tests.
    return true;
}
// Runs the whole check in the compiler and costs nothing at run time. The message is the same for
// every fault and does not name the row.
static_assert(ValidateFieldRows(), "malformed field row");
// Pins the last row number to 140. Definitions made after the rows are numbered onwards from 141,
// so another row would shift them all, including the 148 used in kSubFieldRows.
static_assert(sizeof(kFieldRows) / sizeof(kFieldRows[0]) == 141);
// Every type from 0 to 40 needs a name, otherwise an index that is valid for the tables could run
// past the end of the names.
static_assert(sizeof(kPacketTypeNames) / sizeof(kPacketTypeNames[0]) == kTableTypeCount);

} // namespace pcie
