/*
 * Turns the choices on a master command page into one VME command line. A constant descriptor and
 * a set of defaults shape each page kind, and the working values live in v_ beside the controls.
 * An edit or list choice runs Read, the rule for that field and then Write, so the address and
 * number rules change v_ and leave the text to Write. The rules call each other because modifier,
 * data size, block length and addresses constrain one another. OnInitDialog has to come first,
 * since it fills the lists and loads the defaults.
 */
#include "exerciser/pages/VmeMasterPage.h"

#include "exerciser/pages/PageNumbers.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace exer::pages {

namespace {

constexpr int kAm = 1874, kStart = 1876, kDir = 1878, kEnd = 1880, kTrig = 1882, kLocal = 1884, kBlock = 1886,
              kSize = 1889, kOutput = 1891, kValue = 1893, kRepeat = 1895, kSlave = 1898, kFile = 1900;

// List positions index this table, so its order matters: kNoBroadcast names rows by number, and
// the fallback row A32sD is expected at index 6. The broadcast rows, codes from 0x2021, are rows
// 15 and 16.
constexpr VmeAddressModifier kFull[] = {
    {0x05, 32, false, "A32LCK"},          {0x08, 32, true, "A32nMBLT"},         {0x09, 32, false, "A32nD"},
    {0x0A, 32, false, "A32nP"},           {0x0B, 32, false, "A32nBLT"},         {0x0C, 32, true, "A32sMBLT"},
    {0x0D, 32, false, "A32sD"},           {0x0E, 32, false, "A32sP"},           {0x0F, 32, false, "A32sBLT"},
    {0x00, 64, true, "A64MBLT"},          {0x01, 64, false, "A64D"},            {0x03, 64, false, "A64BLT"},
    {0x04, 64, false, "A64LCK"},          {0x2011, 32, true, "A32D64_2eSST"},   {0x2012, 64, true, "A64D64_2eSST"},
    {0x2021, 32, true, "A32D64_2eSSTBC"}, {0x2022, 64, true, "A64D64_2eSSTBC"}, {0x2F, 24, false, "CRCSR"},
    {0x32, 24, false, "A24LCK"},          {0x38, 24, true, "A24nMBLT"},         {0x39, 24, false, "A24nD"},
    {0x3A, 24, false, "A24nP"},           {0x3B, 24, false, "A24nBLT"},         {0x3C, 24, true, "A24sMBLT"},
    {0x3D, 24, false, "A24sD"},           {0x3E, 24, false, "A24sP"},           {0x3F, 24, false, "A24sBLT"},
    {0x29, 16, false, "A16nD"},           {0x2C, 16, false, "A16LCK"},          {0x2D, 16, false, "A16sD"},
};
// Table 1: the full table without the broadcast rows; table 2: single cycles.
constexpr std::size_t kNoBroadcast[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
// Serves both as the list for table 2, where A32sD has index 3, and as the set of modifiers that
// allow no block transfers.
constexpr std::uint32_t kSingleCodes[] = {0x05, 0x09, 0x0A, 0x0D, 0x0E, 0x01, 0x04, 0x2F,
                                          0x32, 0x39, 0x3A, 0x3D, 0x3E, 0x29, 0x2C, 0x2D};

const VmeAddressModifier& ByCode(std::uint32_t code) {
    for (const VmeAddressModifier& r : kFull)
        if (r.code == code) return r;
    return kFull[6];
}

bool SingleCycle(std::uint32_t code) { return std::find(std::begin(kSingleCodes), std::end(kSingleCodes), code) != std::end(kSingleCodes); }

// Positions carry meaning: SizeBytes computes 1 << index, so index 2 gives 4. The 8-byte entry
// must stay last, because ModifierRule removes the last entry for modifiers without 64-bit data.
constexpr const char kSizes[] = "1 Byte\n2 Bytes\n4 Bytes\n8 Bytes\n";
constexpr const char kOutputs[] = "Value\nWalking Zero\nWalking One\nAddress As Data\nRandom\nLocal Memory\n";

// Everything starts as 1, hidden; each listed input is then set to 0 with its label, whose id is
// one lower. For kBlock, 1886, that clears entries 13 and 12, plus entry 14 for the trailing
// label.
constexpr std::array<std::uint32_t, 28> States(std::initializer_list<int> inputs) {
    std::array<std::uint32_t, 28> s{};
    for (auto& v : s) v = 1;
    for (int i : inputs) {
        s[static_cast<std::size_t>(i - kVmeFirstControl)] = 0;
        s[static_cast<std::size_t>(i - 1 - kVmeFirstControl)] = 0;
        if (i == kBlock || i == kRepeat) s[static_cast<std::size_t>(i + 1 - kVmeFirstControl)] = 0;
    }
    return s;
}

constexpr std::array<const char*, 3> kNone{};

// Rows follow the order of VmeKind, as kDefaults does. DMA reuses the address boxes: End holds the
// destination and Local the transfer size, which is why the rules treat it apart. Its size list
// starts at 4 bytes, so its indices differ too.
const std::array<VmeMasterPageDescriptor, kVmeKindCount> kDescriptors = {{
    {kVmeDisplay, "Display", States({kAm, kStart, kEnd, kBlock, kSize}), kNone, 1, nullptr, nullptr, kSizes, nullptr},
    {kVmeModify, "Modify", States({kAm, kStart, kSize}), kNone, 2, nullptr, nullptr, kSizes, nullptr},
    {kVmeWrite, "Write", States({kAm, kStart, kBlock, kSize, kSlave}), kNone, 0, nullptr, nullptr, kSizes, nullptr},
    {kVmeFill, "Fill", States({kAm, kStart, kEnd, kLocal, kBlock, kSize, kOutput, kValue, kSlave}), kNone, 0, nullptr,
     nullptr, kSizes, kOutputs},
    {kVmeDma, "DMA", States({kAm, kStart, kDir, kEnd, kTrig, kLocal, kBlock, kSize, kRepeat, kSlave}),
     {"&Src Address", "Dst Add&ress", "Tr&ansfer Size"}, 0, "VME to VME\nLocal to VME\nVME to Local\n",
     "Immediately\nOn Trigger\n", "4 Bytes\n8 Bytes\n", nullptr},
    {kVmeTest, "Test", States({kAm, kStart, kEnd, kLocal, kBlock, kSize, kOutput, kValue, kRepeat}), kNone, 1, nullptr,
     nullptr, kSizes, kOutputs},
    {kVmeCompare, "Compare", States({kAm, kStart, kEnd, kLocal, kBlock, kSize, kOutput, kValue, kRepeat}), kNone, 1,
     nullptr, nullptr, kSizes, kOutputs},
    {kVmeCycleSequence, "Cycle Sequence",
     States({kAm, kStart, kDir, kEnd, kLocal, kBlock, kSize, kOutput, kValue, kRepeat, kSlave}), kNone, 0,
     "Read\nWrite\n", nullptr, kSizes, kOutputs},
    {kVmeExercise, "Exercise", States({kAm, kStart, kEnd, kLocal, kBlock, kOutput, kValue, kRepeat}), kNone, 1,
     nullptr, nullptr, kSizes, kOutputs},
    {kVmeLoadMemory, "Load Memory", States({kAm, kStart, kEnd, kSlave, kFile}), kNone, 0, nullptr, nullptr, kSizes,
     nullptr},
    {kVmeSaveMemory, "Save Memory", States({kAm, kStart, kEnd, kFile}), kNone, 1, nullptr, nullptr, kSizes, nullptr},
}};

// Display starts with the 256 bytes from 0 to FF, DMA with a transfer of 4 bytes. Output 2 is
// Walking One.
constexpr VmeMasterPageDefaults Defaults(std::uint32_t kind) {
    VmeMasterPageDefaults d;
    if (kind == kVmeDisplay) d.end = 0xFF;
    if (kind == kVmeDma) d.local = 4;
    const bool walking = kind == kVmeTest || kind == kVmeCompare || kind == kVmeCycleSequence || kind == kVmeExercise ||
                         kind == kVmeLoadMemory || kind == kVmeSaveMemory;
    d.output = walking ? 2 : 0;
    return d;
}

const std::array<VmeMasterPageDefaults, kVmeKindCount> kDefaults = {
    Defaults(0), Defaults(1), Defaults(2), Defaults(3), Defaults(4), Defaults(5),
    Defaults(6), Defaults(7), Defaults(8), Defaults(9), Defaults(10)};

const char* LabelText(int id) {
    switch (id) {
    case 1873: return "AM && XAM Code";
    case 1875: return "&Start Address";
    case 1877: return "D&irection";
    case 1879: return "End Add&ress";
    case 1881: return "Start DM&A";
    case 1883: return "&Local Address";
    case 1885: return "Block Len&gth";
    case 1887: return "Cycles (dec)";
    case 1888: return "Data Si&ze";
    case 1890: return "Output T&ype";
    case 1892: return "Data &Value";
    case 1894: return "Repeat Co&unt";
    case 1896: return "(dec, 0 is forever)";
    case 1897: return "Slave Sele&ct";
    case 1899: return "&File";
    default: return "";
    }
}

CtlKind KindOf(int id) {
    switch (id) {
    case kAm: case kDir: case kTrig: case kSize: case kOutput: return CtlKind::List;
    case kStart: case kValue: return CtlKind::HexReturn;
    case kEnd: case kLocal: case kSlave: return CtlKind::Hex;
    case kBlock: case kRepeat: return CtlKind::Decimal;
    case kFile: return CtlKind::File;
    default: return CtlKind::Label;
    }
}

// Index 0 gives an empty string because BuildLine then sends the typed value instead.
const char* Pattern(int output) {
    static const char* const k[] = {"", "z", "o", "s", "r", "l"};
    return output >= 1 && output <= 5 ? k[output] : "";
}

} // namespace

std::size_t VmeModifierCount(int table) {
    if (table == 1) return std::size(kNoBroadcast);
    if (table == 2) return std::size(kSingleCodes);
    return std::size(kFull);
}

// An index past the end yields A32sD instead of reading outside the table. Table 1 goes through
// kNoBroadcast, so its index 15 is row 17, CRCSR.
const VmeAddressModifier& VmeModifierAt(int table, std::size_t index) {
    if (index >= VmeModifierCount(table)) return kFull[6];
    if (table == 1) return kFull[kNoBroadcast[index]];
    if (table == 2) return ByCode(kSingleCodes[index]);
    return kFull[index];
}

std::string VmeModifierText(const VmeAddressModifier& row) {
    char b[48];
    if (row.code > 0xFF) std::snprintf(b, sizeof b, "%s - %04X", row.mnemonic, row.code);
    else std::snprintf(b, sizeof b, "%s - %02Xxx", row.mnemonic, row.code);
    return b;
}

// With code -1, index selects the row and is corrected only when out of range; with a code it is
// overwritten by the position found. Looking up 0x2021 in table 1 finds nothing, so index becomes
// 6.
VmeLookup LookupAddressModifier(std::int64_t code, int& index, int table) {
    const std::size_t count = VmeModifierCount(table);
    const VmeAddressModifier* row = nullptr;
    if (code == -1) {
        if (index < 0 || static_cast<std::size_t>(index) >= count) {
            index = table == 2 ? 3 : 6;
        }
        row = &VmeModifierAt(table, static_cast<std::size_t>(index));
    } else {
        int found = table == 2 ? 3 : 6;
        for (std::size_t i = 0; i < count; ++i)
            if (VmeModifierAt(table, i).code == static_cast<std::uint64_t>(code)) {
                found = static_cast<int>(i);
                break;
            }
        index = found;
        row = &VmeModifierAt(table, static_cast<std::size_t>(found));
    }
    VmeLookup r;
    r.code = row->code;
    r.mnemonic = row->mnemonic;
    r.bits = row->bits;
    r.data64 = row->data64;
    // Derived, not stored in the table: a code that kSingleCodes lacks allows blocks, so 0x0D
    // gives false and 0x0F true.
    r.block = !SingleCycle(row->code);
    return r;
}

const std::array<VmeMasterPageDescriptor, kVmeKindCount>& VmeMasterDescriptors() { return kDescriptors; }
const std::array<VmeMasterPageDefaults, kVmeKindCount>& VmeMasterDefaults() { return kDefaults; }

// The descriptor is copied but the defaults are kept by reference, so they must outlive the page,
// as the entries of kDefaults do.
VmeMasterPage::VmeMasterPage(const VmeMasterPageDescriptor& descriptor, const VmeMasterPageDefaults& defaults)
    : descriptor_(descriptor), defaults_(defaults) {
    title_ = descriptor.title;
    for (int id = kVmeFirstControl; id <= kVmeLastControl; ++id) Add(id, KindOf(id), LabelText(id));
}

// The lookup corrects a local copy of the index, so v_ stays as it is and the empty selection -1
// acts as A32sD.
VmeLookup VmeMasterPage::Row() const {
    int index = v_.modifier;
    return LookupAddressModifier(-1, index, descriptor_.table);
}

// Index 1 means 8 bytes in DMA and 2 elsewhere. The empty selection -1 counts as 0, which keeps
// the shift valid.
int VmeMasterPage::SizeBytes() const {
    const int i = std::max(0, v_.size);
    return Kind() == kVmeDma ? 4 << i : 1 << i;
}

// Rounds down to the data size, and to 16 bytes for codes above 0x1FFF. With 4-byte data 1237
// becomes 1234; with A32D64_2eSST it becomes 1230. The mask needs SizeBytes to be a power of two.
std::uint64_t VmeMasterPage::Align(std::uint64_t a) const {
    if (Sst()) a &= ~std::uint64_t(0xF);
    return a & ~static_cast<std::uint64_t>(SizeBytes() - 1);
}

// An end address stays the last byte of its unit, so that a range keeps
// its last transfer (FFF stays FFF with 4-byte data); the DMA page's
// destination is aligned like a start.
std::uint64_t VmeMasterPage::AlignEnd(std::uint64_t a) const {
    if (Kind() == kVmeDma) return Align(a);   // there the destination's start
    if (Sst()) a |= 0xF;
    return a | static_cast<std::uint64_t>(SizeBytes() - 1);
}

// Keeps the low digits: with a limit of 6, 12345678 becomes 345678. A limit of 0 leaves the text
// alone.
void VmeMasterPage::Cut(int id, std::string& text) {
    if (C(id).limit > 0) text = KeepLast(text, static_cast<std::size_t>(C(id).limit));
}

// Selections are taken first, then the block length is checked. If a number does not parse, the
// remaining fields of v_ keep their earlier contents, so a following Write shows the last good
// number again.
bool VmeMasterPage::Read() {
    const auto sel = [this](int id) { return C(id).items.empty() ? -1 : C(id).sel; };
    v_.modifier = sel(kAm);
    v_.direction = sel(kDir);
    v_.startDma = sel(kTrig);
    v_.size = sel(kSize);
    v_.output = sel(kOutput);
    // Block Length, Data Value, End, File, Local, Start, Repeat, Slave Select.
    const auto block = ReadDecimal(C(kBlock).text);
    if (!block) {
        Message(kEnterPositiveInteger, {}, 0x30);
        RequestFocus(kBlock);
        return false;
    }
    v_.block = *block;
    v_.value = C(kValue).text;
    v_.end = C(kEnd).text;
    v_.file = C(kFile).text;
    v_.local = C(kLocal).text;
    v_.start = C(kStart).text;
    const auto repeat = ReadDecimal(C(kRepeat).text);
    if (!repeat) {
        Message(kEnterPositiveInteger, {}, 0x30);
        RequestFocus(kRepeat);
        return false;
    }
    v_.repeat = *repeat;
    v_.slave = C(kSlave).text;
    return true;
}

void VmeMasterPage::Write() {
    Select(kAm, v_.modifier);
    Select(kDir, v_.direction);
    Select(kTrig, v_.startDma);
    Select(kSize, v_.size);
    Select(kOutput, v_.output);
    C(kBlock).text = std::to_string(v_.block);
    C(kRepeat).text = std::to_string(v_.repeat);
    C(kValue).text = v_.value;
    C(kEnd).text = v_.end;
    C(kFile).text = v_.file;
    C(kLocal).text = v_.local;
    C(kStart).text = v_.start;
    C(kSlave).text = v_.slave;
}

// State 1 hides a control and 2 shows it disabled. This overwrites every enabled flag, so rules
// that disable fields have to run again afterwards.
void VmeMasterPage::ApplyStates() {
    for (int id = kVmeFirstControl; id <= kVmeLastControl; ++id) {
        const std::uint32_t s = descriptor_.State(id);
        C(id).shown = s != 1;
        C(id).enabled = s != 1 && s != 2;
    }
}

void VmeMasterPage::OnInitDialog() {
    static constexpr int kLabelIds[3] = {1875, 1879, 1883};
    for (std::size_t i = 0; i < 3; ++i)
        if (descriptor_.labels[i]) C(kLabelIds[i]).text = descriptor_.labels[i];
    // The rules test the shown flag, so the states must be set before the first rule runs.
    ApplyStates();
    std::vector<std::string> modifiers;
    for (std::size_t i = 0; i < VmeModifierCount(descriptor_.table); ++i)
        modifiers.push_back(VmeModifierText(VmeModifierAt(descriptor_.table, i)));
    SetItems(kAm, modifiers);
    SetItems(kDir, descriptor_.direction);
    SetItems(kTrig, descriptor_.startDma);
    SetItems(kSize, descriptor_.sizes);
    SetItems(kOutput, descriptor_.outputs);
    const VmeMasterPageDefaults& d = defaults_;
    int index = 0;
    LookupAddressModifier(d.modifier, index, descriptor_.table);
    v_.modifier = index;
    v_.startDma = static_cast<int>(d.startDma);
    v_.direction = static_cast<int>(d.direction);
    v_.size = Kind() == kVmeDma ? (d.dataSize == 4 ? 0 : 1) : (d.dataSize == 8 ? 3 : d.dataSize == 4 ? 2 : d.dataSize == 2 ? 1 : 0);
    v_.output = static_cast<int>(d.output);
    v_.repeat = d.repeat;
    v_.block = d.block;
    v_.start = WriteHex(d.start);
    v_.end = WriteHex(d.end);
    v_.local = WriteHex(d.local);
    v_.value = WriteHex(d.value);
    v_.slave = WriteHex(d.slave);
    v_.file = d.file;
    lastFile_ = v_.file;
    startNum_ = d.start;
    valueNum_ = d.value;
    // The round trip through the controls lets Read turn selections of empty lists into -1 before
    // a rule sees them. The second Write shows what the rules changed.
    Write();
    Read();
    ModifierRule();
    DirectionRule();
    DataSizeRule();
    OutputRule();
    Write();
}

// Applies what the address modifier dictates, then runs the rules that depend on it. The address
// width gives the digits: 24 bits allow 6, 64 bits allow 16.
void VmeMasterPage::ModifierRule() {
    const VmeLookup row = Row();
    const int w = static_cast<int>(row.bits / 4);
    C(kStart).limit = w;
    C(kEnd).limit = w;
    Cut(kStart, v_.start);
    Cut(kEnd, v_.end);
    const bool sst = row.code > 0x1FFF, broadcast = row.code >= 0x2021;
    if (C(kBlock).shown) {
        // A single-cycle modifier forces the length to 1. Under 2eSST an odd length goes up to the
        // next even one, 3 to 4.
        if (!row.block) v_.block = 1;
        if (sst && v_.block % 2) ++v_.block;
        for (int id : {1885, 1886, 1887}) Enable(id, row.block);
    }
    if (C(kSize).shown) {
        std::vector<std::string> items = SplitList(descriptor_.sizes);
        // Without 64-bit data the last entry, 8 Bytes, goes away and a selection on it moves to 4
        // Bytes. With 64-bit data the size is fixed at 8. The list is open only where a choice
        // remains, which is never the case in DMA.
        if (!row.data64 && !items.empty()) items.pop_back();
        SetItems(kSize, items);
        if (row.data64) v_.size = Kind() == kVmeDma ? 1 : 3;
        else if (Kind() == kVmeDma) v_.size = 0;
        else if (v_.size == 3) v_.size = 2;
        const bool on = Kind() != kVmeDma && !row.data64;
        Enable(1888, on);
        Enable(kSize, on);
    }
    if (C(kDir).shown) {
        Enable(1877, !broadcast);
        Enable(kDir, !broadcast);
        // Index 1 is Write in Cycle Sequence and Local to VME in DMA, so a broadcast modifier
        // leaves no read from the bus to choose.
        if (broadcast) v_.direction = 1;
    }
    if (C(kSlave).shown) {
        Enable(1897, broadcast);
        Enable(kSlave, broadcast);
        C(kSlave).limit = 6;
    }
    StartRule();
    EndRule();
    LocalRule();
    DataSizeRule();
    BlockRule();
    OutputRule();
}

// In DMA the side in local memory is an offset below 0x800000 and needs only 6 digits: the source
// for direction 1, the destination for direction 2. The transfer size in the Local box can reach
// 20000000 for VME to VME, hence 8 digits there.
void VmeMasterPage::DirectionRule() {
    const int w = Width();
    if (Kind() == kVmeDma) {
        const int d = v_.direction;
        C(kStart).limit = d == 1 ? 6 : w;
        C(kEnd).limit = d == 2 ? 6 : w;
        C(kLocal).limit = d == 1 || d == 2 ? 6 : 8;
        Cut(kStart, v_.start);
        Cut(kEnd, v_.end);
        Cut(kLocal, v_.local);
        StartRule();
        EndRule();
        LocalRule();
    } else {
        C(kStart).limit = w;
        C(kEnd).limit = w;
        C(kLocal).limit = 6;
        Cut(kStart, v_.start);
        Cut(kEnd, v_.end);
        Cut(kLocal, v_.local);
    }
    BlockRule();
    OutputRule();
}

// The size wins over the block length here: 1 or 2 bytes force the block to 1, while BlockRule
// settles the same conflict the other way. The value keeps two digits per byte, so 12345678
// becomes 5678 with 2 bytes.
void VmeMasterPage::DataSizeRule() {
    if (Kind() == kVmeExercise) return;
    const int d = SizeBytes();
    if (d == 1 || d == 2) v_.block = 1;
    v_.value = KeepLast(v_.value, static_cast<std::size_t>(2 * d));
    C(kValue).limit = 2 * d;
    StartRule();
    EndRule();
    LocalRule();
}

// Keeps the length between 1 and 256. Rounding up to even cannot leave that range, since 255
// becomes 256.
void VmeMasterPage::BlockRule() {
    if (!C(kBlock).shown) return;
    if (v_.block == 0) v_.block = 1;
    if (v_.block > 256) v_.block = 256;
    if (Sst() && v_.block % 2) ++v_.block;
    if (v_.block > 1 && Kind() != kVmeDma && SizeBytes() <= 2 && Kind() != kVmeExercise) v_.size = 2;
    StartRule();
    EndRule();
    LocalRule();
}

// Normalises the start and adjusts the end to it. In Display an end below the start moves to start
// + FF, and the range is cut to 64 KB: start 2000 with end 1FF gives 20FF, start 0 with end 123456
// gives FFFF.
void VmeMasterPage::StartRule() {
    std::uint64_t s = Align(Hex64Or0(v_.start)), e = Hex64Or0(v_.end);
    if (Kind() == kVmeDisplay) {
        if (e < s) e = s + 0xFF;
        if (e - s > 0xFFFF) e = s + 0xFFFF;
    } else if (Kind() == kVmeDma && v_.direction == 1) {
        // The source lies in local memory. The mask works only while localSize_ is a power of two;
        // 800010 becomes 10.
        s &= localSize_ - 1;
    } else if (Kind() == kVmeLoadMemory || Kind() == kVmeSaveMemory) {
        // A start past the end pulls the end up; EndRule does the opposite. Both are word
        // addresses here, so the end names the first byte of the last word.
        if (e < s) e = s;
        s &= ~std::uint64_t(3);
        e &= ~std::uint64_t(3);
    }
    s = Align(s);
    v_.start = WriteHex(s);
    v_.end = WriteHex(e);
    LocalRule();
}

// In Display the start stays and the end yields, while in Load and Save Memory an end below the
// start pulls the start down.
void VmeMasterPage::EndRule() {
    std::uint64_t s = Hex64Or0(v_.start), e = AlignEnd(Hex64Or0(v_.end));
    if (Kind() == kVmeDisplay) {
        if (e < s) e = s + 0xFF;
        if (e - s > 0xFFFF) e = s + 0xFFFF;
    } else if (Kind() == kVmeDma && v_.direction == 2) {
        e &= localSize_ - 1;
    } else if (Kind() == kVmeLoadMemory || Kind() == kVmeSaveMemory) {
        if (e < s) s = e;
        s &= ~std::uint64_t(3);
        e &= ~std::uint64_t(3);
    }
    // Display may have computed a new end and DMA may have masked it, so the alignment runs again.
    // Load and Save Memory skip it, because it would turn 1234 back into 1237.
    if (Kind() != kVmeLoadMemory && Kind() != kVmeSaveMemory) e = AlignEnd(e);
    v_.start = WriteHex(s);
    v_.end = WriteHex(e);
    LocalRule();
}

// Gives the local address the same offset within a 4-byte word as the start: local 1000 with start
// 2002 becomes 1002. Kinds without a case keep their text.
void VmeMasterPage::LocalRule() {
    const std::uint64_t s = Hex64Or0(v_.start);
    std::uint64_t l = Hex64Or0(v_.local);
    switch (Kind()) {
    case kVmeDisplay: case kVmeFill: case kVmeTest: case kVmeCompare: case kVmeCycleSequence: case kVmeExercise:
        l = (l & ~std::uint64_t(3)) | (s & 3);
        break;
    case kVmeDma: {
        // Here the Local box is the transfer size, which may not run past the end of local memory:
        // a local source at 7FFFF0 leaves 800000 - 7FFFF0 = 10 hex, or 16 bytes.
        const std::uint64_t size = localSize_, e = Hex64Or0(v_.end);
        std::uint64_t max = 64 * size;
        if (v_.direction == 1) max = s < size ? size - s : 0;
        else if (v_.direction == 2) max = e < size ? size - e : 0;
        const std::uint64_t d = static_cast<std::uint64_t>(SizeBytes());
        if (l > max) l = max;
        // Applied after the maximum, so one data unit wins if both conflict and the size never
        // becomes 0.
        if (l < d) l = d;
        l = (l & ~std::uint64_t(3)) | (s & 3);
        break;
    }
    default: return;
    }
    v_.local = WriteHex(l);
}

// Opens only the field that feeds the chosen output: the local address for 5, the value for 0. DMA
// shows no output list and returns early, so its transfer size is left alone.
void VmeMasterPage::OutputRule() {
    if (!C(kOutput).shown) return;
    const bool on = C(kOutput).enabled;
    Enable(1883, v_.output == 5 && on);
    Enable(kLocal, v_.output == 5 && on);
    Enable(1892, v_.output == 0 && on);
    Enable(kValue, v_.output == 0 && on);
}

// Runs on each change of the name and on leaving the field; lastFile_ keeps an unchanged name from
// being read again. An empty name is remembered too, so entering the same file after clearing
// probes it anew.
void VmeMasterPage::FileRule() {
    const std::string name = C(kFile).text;
    v_.file = name;
    const bool changed = !name.empty() && name != lastFile_;
    lastFile_ = name;
    if (!changed || !reader_) return;
    const std::optional<std::string> head = reader_(name);
    if (!head) return;
    const std::optional<MemoryFileRange> r = ProbeMemoryFileHeader(*head, true);
    if (!r) return;
    // Sets the controls along with v_, because the callers run no Write after this.
    C(kStart).text = v_.start = WriteHex(r->start);
    C(kEnd).text = v_.end = WriteHex(r->end);
}

void VmeMasterPage::OnKillFocus(int id) {
    if (id == kFile) {
        FileRule();
        return;
    }
    Read();
    switch (id) {
    case kBlock: BlockRule(); break;
    case kStart: StartRule(); break;
    case kEnd: EndRule(); break;
    case kLocal: LocalRule(); break;
    // Clears bit 0 and everything above bit 21, so 400003 becomes 2.
    case kSlave: v_.slave = WriteHex(Hex32Or0(v_.slave) & 0x3FFFFE); break;
    default: break;
    }
    Write();
}

void VmeMasterPage::OnSelChange(int id) {
    Read();
    switch (id) {
    case kAm: ModifierRule(); break;
    case kDir: DirectionRule(); break;
    case kSize: DataSizeRule(); break;
    case kOutput: OutputRule(); break;
    default: break;
    }
    Write();
}

void VmeMasterPage::OnTextChanged(int id) {
    if (id == kFile) FileRule();
}

void VmeMasterPage::OnCommand(int command) {
    switch (command) {
    case kCmdExecute: OnExecute(); break;
    case kCmdQuit:
        if (Kind() == kVmeDma) Execute("dma_abort");
        else Step(527, " ");
        break;
    case kCmdNext: Step(525, " "); break;
    case kCmdSame: Step(524, " "); break;
    case kCmdPrev: Step(526, " "); break;
    default: break;
    }
}

// Return answers a prompt only in interactive mode and on Display, Modify and Write. An empty
// field does the same as Next.
void VmeMasterPage::OnReturnKey(int id) {
    Read();
    if (!interactive_ || (Kind() != kVmeDisplay && Kind() != kVmeModify && Kind() != kVmeWrite)) return;
    if (id == kValue) {
        if (v_.value.empty()) Step(525, " ");
        else Step(529, Upper(v_.value));
    } else if (id == kStart) {
        if (v_.start.empty()) Step(525, " ");
        else Step(528, Upper(v_.start));
    }
}

// While a prompt is open, only the prompted field and its label are enabled. The loop hides
// nothing, so a value box opened by an earlier prompt stays visible but disabled until ApplyStates
// runs.
void VmeMasterPage::SetInteractiveState(bool addressPrompt, bool valuePrompt, const std::string& addressText,
                                        const std::string& valueText, bool interactive) {
    interactive_ = interactive;
    Read();
    if (addressPrompt || valuePrompt) {
        for (int id = kVmeFirstControl; id <= kVmeLastControl; ++id) {
            if (!Hidden(id)) Show(id, true);
            Enable(id, false);
        }
        if (addressPrompt) {
            ShowEnable(1875, true);
            ShowEnable(kStart, true);
            if (const auto a = ReadHex64(addressText)) {
                const std::uint64_t old = Hex64Or0(v_.start);
                // Moves the end as far as the start, which keeps the displayed length: 1000 to
                // 10FF becomes 1100 to 11FF. Unsigned wraparound makes this hold for a move
                // downwards too.
                if (Kind() == kVmeDisplay) v_.end = WriteHex(Hex64Or0(v_.end) + (*a - old));
                v_.start = WriteHex(*a);
            }
        }
        if (valuePrompt) {
            ShowEnable(1892, true);
            ShowEnable(kValue, true);
            v_.value = KeepLast(valueText, static_cast<std::size_t>(2 * SizeBytes()));
        }
        if (interactive) RequestFocus(valuePrompt ? kValue : kStart);
    } else {
        // ApplyStates reopens fields that the modifier or output choice had disabled, so the rules
        // have to follow it.
        ApplyStates();
        ModifierRule();
        DirectionRule();
        DataSizeRule();
        OutputRule();
        StartRule();
    }
    Write();
}

// An unreadable start or value falls back to the last number that parsed, an unreadable end to 0.
// This must be settled before BuildLine, which compares the end of Display with startNum_.
void VmeMasterPage::OnExecute() {
    Read();
    if (const auto s = ReadHex64(v_.start)) startNum_ = *s;
    if (const auto s = ReadHex64(v_.value)) valueNum_ = *s;
    v_.value = WriteHex(valueNum_);
    v_.start = WriteHex(startNum_);
    v_.end = WriteHex(Hex64Or0(v_.end));
    v_.local = WriteHex(Hex32Or0(v_.local));
    v_.slave = WriteHex(Hex32Or0(v_.slave));
    Execute(BuildLine());
    Write();
}

// Each word has a flag at the same position saying whether it may be dropped as a default, so a
// new word needs an entry in both lists. In Display an end of start + FF counts as default, such
// as 10FF for start 1000.
std::string VmeMasterPage::BuildLine() {
    const VmeMasterPageDefaults& d = defaults_;
    const VmeLookup row = Row();
    const std::string start = v_.start, end = v_.end, local = v_.local, slave = v_.slave;
    const std::string am = row.mnemonic;
    const int bytes = SizeBytes();
    const std::string size = std::to_string(bytes), block = std::to_string(v_.block), repeat = std::to_string(v_.repeat);
    const std::string value = v_.output == 0 ? v_.value : Pattern(v_.output);
    const bool amDef = row.code == d.modifier;
    const bool sizeDef = static_cast<std::uint32_t>(bytes) == d.dataSize;
    const bool blockDef = v_.block == d.block;
    const bool repeatDef = v_.repeat == d.repeat;
    // Only broadcast modifiers use the slave selection; for others it counts as default whatever
    // the box holds.
    const bool slaveDef = row.code < 0x2021 || Hex32Or0(slave) == d.slave;
    const bool localOff = v_.output != 5 || Hex32Or0(local) == 0;
    const bool walkingOne = v_.output == 2;
    const bool dirDef = v_.direction == static_cast<int>(d.direction);
    switch (Kind()) {
    case kVmeDisplay:
        return JoinDropping({"d", start, am, size, block, end},
                            {false, false, amDef, sizeDef, blockDef, Hex64Or0(end) == startNum_ + 0xFF});
    case kVmeModify: return JoinDropping({"m", start, am, size}, {false, false, amDef, sizeDef});
    case kVmeWrite:
        return JoinDropping({"w", start, am, size, block, slave}, {false, false, amDef, sizeDef, blockDef, slaveDef});
    case kVmeFill:
        return JoinDropping({"f", start, end, value, am, size, block, local, slave},
                            {false, false, false, false, amDef, sizeDef, blockDef, localOff, slaveDef});
    case kVmeDma: {
        static const char* const kDirs[] = {"vv", "lv", "vl"};
        const std::string dir = v_.direction >= 0 && v_.direction < 3 ? kDirs[v_.direction] : "vv";
        return JoinDropping({"dma", start, end, local, dir, repeat, am, size, block, v_.startDma == 1 ? "1" : "0", slave},
                            // The direction always stays: the language needs it.
                            {false, false, false, false, false, repeatDef, amDef, sizeDef, blockDef,
                             v_.startDma == static_cast<int>(d.startDma), slaveDef});
    }
    case kVmeTest:
    case kVmeCompare:
        return JoinDropping({Kind() == kVmeTest ? "t" : "c", start, end, value, repeat, am, size, block, local},
                            {false, false, false, walkingOne, repeatDef, amDef, sizeDef, blockDef, localOff});
    case kVmeCycleSequence:
        return JoinDropping({"q", start, end, value, v_.direction == 1 ? "w" : "r", repeat, am, size, block, local, slave},
                            {false, false, false, walkingOne, dirDef, repeatDef, amDef, sizeDef, blockDef, localOff,
                             slaveDef});
    case kVmeExercise:
        return JoinDropping({"x", start, end, value, repeat, am, block, local},
                            {false, false, false, walkingOne, repeatDef, amDef, blockDef, localOff});
    // These two lines are put together in full, defaults included, with the file name last.
    case kVmeLoadMemory: return "l " + start + " " + end + " " + am + " " + slave + " " + v_.file;
    case kVmeSaveMemory: return "s " + start + " " + end + " " + am + " " + v_.file;
    default: return {};
    }
}

} // namespace exer::pages
