/*
 * Runs the bus master command pages, which share one set of controls and differ by descriptor and
 * defaults. Most events follow one cycle: Read copies the controls into v_, a rule corrects v_,
 * and Write puts it back. The rules also set limits, lists and enabled states on the controls
 * directly, and they call one another because address space, command, burst and data size depend
 * on each other. OnExecute reads once more, normalises the numbers and sends the line from
 * BuildLine. Interactive prompts enable just the requested fields until SetInteractiveState is
 * called without a prompt.
 */
#include "exerciser/pages/MasterPage.h"

#include "exerciser/pages/PageNumbers.h"

#include <algorithm>

namespace exer::pages {

namespace {

constexpr int kSpace = 1602, kStart = 1604, kRead = 1606, kEnd = 1608, kWrite = 1610, kLocal = 1612, kChannel = 1614,
              kSrcInc = 1616, kStartDma = 1618, kDstInc = 1620, kBurst = 1622, kSize = 1625, kOutput = 1627,
              kValue = 1629, kRepeat = 1631, kFile = 1633, kBus = 1636, kDevice = 1638, kFunction = 1640, kReg = 1642,
              kEndReg = 1644;

CtlKind KindOf(int id) {
    // An id missing from these cases becomes a label, so a new input has to be listed here as well
    // as among the constants.
    switch (id) {
    case kSpace: case kRead: case kWrite: case kChannel: case kSrcInc: case kStartDma: case kDstInc: case kSize:
    case kOutput: return CtlKind::List;
    case kStart: case kValue: case kReg: return CtlKind::HexReturn;
    case kEnd: case kLocal: case kBus: case kDevice: case kFunction: case kEndReg: return CtlKind::Hex;
    case kBurst: case kRepeat: return CtlKind::Decimal;
    case kFile: return CtlKind::File;
    default: return CtlKind::Label;
    }
}

const char* LabelText(int id) {
    switch (id) {
    case 1601: return "Address S&pace";
    case 1603: return "&Start Address";
    case 1605: return "Read Co&mmand";
    case 1607: return "End Add&ress";
    case 1609: return "&Write Command";
    case 1611: return "&Local Address";
    case 1613: return "DMA C&hannel";
    case 1615: return "Src &Increment";
    case 1617: return "Start DM&A";
    case 1619: return "Dst I&ncrement";
    case 1621: return "Burst Len&gth";
    case 1623: return "Bytes (dec)";
    case 1624: return "Data Si&ze";
    case 1626: return "Output T&ype";
    case 1628: return "Data &Value";
    case 1630: return "Repeat Co&unt";
    case 1632: return "(dec, 0 is forever)";
    case 1634: return "&File";
    case 1635: return "&Bus No";
    case 1637: return "&Device No";
    case 1639: return "&Function No";
    case 1641: return "&Register No";
    case 1643: return "&End Register No";
    default: return "";
    }
}

// Ids come as label and input; the burst group has a third, the unit text after the edit.
constexpr int kBurstControls[] = {1621, 1622, 1623};
constexpr int kConfigControls[] = {1635, 1636, 1637, 1638, 1639, 1640, 1641, 1642, 1643, 1644};
constexpr int kStartEnd[] = {1603, 1604, 1607, 1608};

int Log2(int bytes) {
    int i = 0;
    while (bytes > 1) {
        bytes >>= 1;
        ++i;
    }
    return i;
}

// In the two board tables, entries 0 to 2 are reads and writes start at 3, so callers add 3 to a
// write selection. The host table has two entries, so index 3 gives an empty token there.
const char* CommandToken(int busType, bool host, int index) {
    static const char* const kPci[] = {"r", "rm", "rl", "w", "wi"};
    static const char* const kPcix[] = {"r", "ra", "rb", "w", "wa", "wb"};
    static const char* const kHost[] = {"r", "w"};
    if (index < 0) return "";
    // Checks the index against the length of the table in use: 5 is "wb" in kPcix but empty in
    // kPci.
    const auto pick = [index](const auto& table) -> const char* {
        return static_cast<std::size_t>(index) < std::size(table) ? table[index] : "";
    };
    if (host) return pick(kHost);
    if (busType == 1) return pick(kPcix);
    return pick(kPci);
}

// Output type 0 has no token because the typed value is sent instead; 5 is the type that takes its
// data from the local address.
const char* PatternToken(int output) {
    switch (output) {
    case 1: return "z";
    case 2: return "o";
    case 3: return "s";
    case 4: return "r";
    case 5: return "l";
    default: return "";
    }
}

} // namespace

MasterPage::MasterPage(const MasterPageDescriptor& descriptor, const MasterPageDefaults& defaults, bool allow8,
                       bool addr64, bool smallMemory)
    : descriptor_(descriptor), defaults_(defaults), allow8_(allow8), addr64_(addr64),
      localSize_(smallMemory ? 0x2000u : 0x800000u) {
    title_ = descriptor.title;
    // Adds the whole id range, hidden controls included, since the rules address them by id
    // without checking that they exist.
    for (int id = kMasterFirstControl; id <= kMasterLastControl; ++id) Add(id, KindOf(id), LabelText(id));
}

MasterBus MasterPage::Bus() const {
    // Asked afresh on each call, so a change of bus is seen by the next rule or command line.
    if (bus_) return bus_();
    return {};
}

// Picks the branch of AddressSpaceRule. For these kinds the first list is not a choice of memory,
// I/O or configuration space; on the DMA page it holds the transfer direction.
bool MasterPage::IsCaseA() const {
    switch (Kind()) {
    case kMasterDma: case kMasterExercise: case kMasterSpecial: case kMasterIntack: case kMasterLoadMemory:
    case kMasterSaveMemory: return true;
    default: return false;
    }
}

// The entry addressed by bus, device, function and register is 2 on a host bus and 3 otherwise. On
// a board bus, entry 2 still uses start and end.
bool MasterPage::ConfigByNumber() const { return Host() ? v_.space == 2 : v_.space == 3; }

int MasterPage::SizeBytes() const {
    if (Kind() == kMasterExercise) return 8;
    // No selection counts as the first entry. The DMA list starts at 4 bytes, so its index 1 means
    // 8, where the same index means 2 on other pages.
    const int index = std::max(0, v_.size);
    if (Kind() == kMasterDma) return 4 << index;
    return 1 << index;
}

int MasterPage::SizeIndexOf(int bytes) const {
    // Reverses SizeBytes and clamps to the list now in the control, so a new list must be set
    // beforehand. With three entries, 8 bytes gives index 3, which becomes 2, or 4 bytes.
    int index = Kind() == kMasterDma ? (bytes == 4 ? 0 : 1) : Log2(bytes);
    const int count = static_cast<int>(C(kSize).items.size());
    if (index >= count) index = count - 1;
    return index;
}

// ---- Reading and writing the controls

bool MasterPage::Read() {
    // Repeat Count first, Burst Length second; an empty one stops the read.
    for (int id : {kRepeat, kBurst}) {
        const std::optional<std::uint32_t> n = ReadDecimal(C(id).text);
        // On an unreadable number the selections and other texts in v_ keep their earlier values,
        // and a following Write puts those back into the controls.
        if (!n) {
            Message(kEnterPositiveInteger, {}, 0x30);
            RequestFocus(id);
            return false;
        }
        (id == kRepeat ? v_.repeat : v_.burst) = *n;
    }
    // An empty list reads as -1 whatever selection it holds.
    const auto sel = [this](int id) { return C(id).items.empty() ? -1 : C(id).sel; };
    v_.space = sel(kSpace);
    v_.read = sel(kRead);
    v_.write = sel(kWrite);
    v_.channel = sel(kChannel);
    v_.srcInc = sel(kSrcInc);
    v_.startDma = sel(kStartDma);
    v_.dstInc = sel(kDstInc);
    v_.size = sel(kSize);
    v_.output = sel(kOutput);
    v_.start = C(kStart).text;
    v_.end = C(kEnd).text;
    v_.local = C(kLocal).text;
    v_.value = C(kValue).text;
    v_.file = C(kFile).text;
    v_.bus = C(kBus).text;
    v_.device = C(kDevice).text;
    v_.function = C(kFunction).text;
    v_.reg = C(kReg).text;
    v_.endReg = C(kEndReg).text;
    return true;
}

void MasterPage::Write() {
    Select(kSpace, v_.space);
    Select(kRead, v_.read);
    Select(kWrite, v_.write);
    Select(kChannel, v_.channel);
    Select(kSrcInc, v_.srcInc);
    Select(kStartDma, v_.startDma);
    Select(kDstInc, v_.dstInc);
    Select(kSize, v_.size);
    Select(kOutput, v_.output);
    C(kRepeat).text = std::to_string(v_.repeat);
    C(kBurst).text = std::to_string(v_.burst);
    C(kStart).text = v_.start;
    C(kEnd).text = v_.end;
    C(kLocal).text = v_.local;
    C(kValue).text = v_.value;
    C(kFile).text = v_.file;
    C(kBus).text = v_.bus;
    C(kDevice).text = v_.device;
    C(kFunction).text = v_.function;
    C(kReg).text = v_.reg;
    C(kEndReg).text = v_.endReg;
}

void MasterPage::Limit(int id, int limit) { C(id).limit = limit; }

void MasterPage::CutText(std::string& text, int id) {
    // A limit of 0 means unlimited, so the text is left whole.
    if (C(id).limit > 0) text = KeepLast(text, static_cast<std::size_t>(C(id).limit));
}

void MasterPage::ApplyDescriptorStates(bool) {
    // Discards what the rules did to visibility and enabling, so the rules have to run again
    // afterwards.
    for (int id = kMasterFirstControl; id <= kMasterLastControl; ++id) {
        const std::uint32_t s = descriptor_.State(id);
        C(id).shown = s != kStateHidden;
        C(id).enabled = s != kStateHidden && s != kStateDisabled;
    }
}

void MasterPage::RefillSizeList(const char* list) { SetItems(kSize, list); }

// ---- Building

void MasterPage::OnInitDialog() {
    initialised_ = true;
    // The ids follow the order of descriptor_.labels, where the local address comes before the two
    // commands. A null entry keeps the text from LabelText.
    static constexpr int kLabelIds[6] = {1601, 1603, 1607, 1611, 1605, 1609};
    for (std::size_t i = 0; i < 6; ++i)
        if (descriptor_.labels[i]) C(kLabelIds[i]).text = descriptor_.labels[i];
    ApplyDescriptorStates(false);
    static constexpr int kListIds[kMasterListCount] = {kSpace, kRead, kWrite, kChannel, kSrcInc, kStartDma, kDstInc,
                                                       kSize, kOutput};
    for (std::size_t i = 0; i < kMasterListCount; ++i) SetItems(kListIds[i], descriptor_.lists[i]);

    const MasterPageDefaults& d = defaults_;
    // A page with its own label for the first list uses that list for the direction, so the
    // default comes from there.
    v_.space = static_cast<int>(descriptor_.labels[0] ? d.direction : d.space);
    v_.read = static_cast<int>(d.read);
    // The default counts through the full command table while the list holds writes alone: 3
    // becomes entry 0. BuildLine adds the 3 back.
    v_.write = static_cast<int>(d.write) - 3;
    v_.channel = static_cast<int>(d.channel);
    v_.startDma = static_cast<int>(d.startDma);
    v_.srcInc = static_cast<int>(d.srcInc);
    v_.dstInc = static_cast<int>(d.dstInc);
    // A default of 8 bytes gives index 1 on the DMA page and 3 elsewhere.
    v_.size = Kind() == kMasterDma ? (d.dataSize == 4 ? 0 : 1) : Log2(static_cast<int>(d.dataSize));
    v_.output = static_cast<int>(d.output);
    v_.repeat = d.repeat;
    v_.burst = d.burst;
    v_.start = WriteHex(d.start);
    v_.end = WriteHex(d.end);
    v_.local = WriteHex(d.local);
    v_.value = WriteHex(d.value);
    v_.bus = WriteHex(d.bus);
    v_.device = WriteHex(d.device);
    v_.function = WriteHex(d.function);
    v_.reg = WriteHex(d.reg);
    v_.endReg = WriteHex(d.endReg);
    v_.file = d.file;
    // The default file counts as already seen, so it is not probed.
    lastFile_ = v_.file;
    // These three keep the last readable numbers, which OnExecute falls back on.
    startNum_ = d.start;
    valueNum_ = d.value;
    regNum_ = d.reg;
    // Must come before the handlers below: each begins with Read and would otherwise overwrite the
    // defaults in v_ with what the controls held.
    Write();
    OnSelAddressSpace();
    OnSelReadCommand();
    OnSelDataSize();
    OnSelOutputType();
}

// ---- Dispatch from the widgets

void MasterPage::OnKillFocus(int id) {
    switch (id) {
    case kBurst: OnKillFocusBurstLength(); break;
    case kStart: OnKillFocusStartAddress(); break;
    case kEnd: OnKillFocusEndAddress(); break;
    case kLocal: OnKillFocusLocalAddress(); break;
    case kDevice: OnKillFocusDeviceNo(); break;
    case kFunction: OnKillFocusFunctionNo(); break;
    case kReg: OnKillFocusRegisterNo(); break;
    case kEndReg: OnKillFocusEndRegisterNo(); break;
    // Typing already goes to the same handler; its comparison with lastFile_ makes this second
    // call harmless for an unchanged name.
    case kFile: OnChangeFileName(); break;
    default: break;
    }
}

void MasterPage::OnSelChange(int id) {
    switch (id) {
    case kSpace: OnSelAddressSpace(); break;
    case kRead: OnSelReadCommand(); break;
    case kSize: OnSelDataSize(); break;
    case kOutput: OnSelOutputType(); break;
    default: break;
    }
}

void MasterPage::OnTextChanged(int id) {
    if (id == kFile) OnChangeFileName();
}

void MasterPage::OnCommand(int command) {
    switch (command) {
    case kCmdExecute: OnExecute(); break;
    case kCmdQuit: OnQuit(); break;
    case kCmdNext: OnNext(); break;
    case kCmdSame: OnSame(); break;
    case kCmdPrev: OnPrev(); break;
    default: break;
    }
}

// ---- Rules (entry points)

void MasterPage::OnSelAddressSpace() {
    Read();
    AddressSpaceRule();
    Write();
}
void MasterPage::OnSelReadCommand() {
    Read();
    ReadCommandRule();
    Write();
}
void MasterPage::OnSelDataSize() {
    Read();
    DataSizeRule();
    Write();
}
void MasterPage::OnSelOutputType() {
    Read();
    OutputTypeRule();
    Write();
}
void MasterPage::OnKillFocusBurstLength() {
    Read();
    BurstRule();
    Write();
}
void MasterPage::OnKillFocusStartAddress() {
    Read();
    StartRule();
    Write();
}
void MasterPage::OnKillFocusEndAddress() {
    Read();
    EndRule();
    Write();
}
void MasterPage::OnKillFocusLocalAddress() {
    Read();
    LocalRule();
    Write();
}
void MasterPage::OnKillFocusDeviceNo() {
    Read();
    // Keeps five bits, 0 to 1F: 25 becomes 5, and unreadable text becomes 0.
    v_.device = WriteHex(Hex32Or0(v_.device) & 0x1F);
    Write();
}
void MasterPage::OnKillFocusFunctionNo() {
    Read();
    // Keeps three bits, 0 to 7: 9 becomes 1.
    v_.function = WriteHex(Hex32Or0(v_.function) & 7);
    Write();
}
void MasterPage::OnKillFocusRegisterNo() {
    Read();
    RegisterRule(false);
    Write();
}
void MasterPage::OnKillFocusEndRegisterNo() {
    Read();
    RegisterRule(true);
    Write();
}

void MasterPage::OnChangeFileName() {
    // Goes without Read, so a half-typed burst or repeat count raises no message while a file name
    // is being entered. For the same reason it updates just the two address controls instead of
    // calling Write.
    const std::string name = C(kFile).text;
    v_.file = name;
    const bool changed = !name.empty() && name != lastFile_;
    // Stored before the probe, so a file that cannot be read is not tried again until the name
    // changes.
    lastFile_ = name;
    if (!changed || !reader_) return;
    const std::optional<std::string> head = reader_(name);
    if (!head) return;
    const std::optional<MemoryFileRange> range = ProbeMemoryFileHeader(*head, false);
    if (!range) return;
    v_.start = WriteHex(range->start);
    v_.end = WriteHex(range->end);
    C(kStart).text = v_.start;
    C(kEnd).text = v_.end;
}

// ---- Rules (on the values)

void MasterPage::AddressSpaceRule() {
    const int sel = v_.space;
    const bool host = Host();
    const int a = AddressDigits();
    if (IsCaseA()) {
        // Entry 1 takes the source from local memory, so the read command and source increment
        // have no use; entry 2 does the same for the destination.
        for (int id : {1605, 1606, 1615, 1616}) Enable(id, sel != 1);
        for (int id : {1609, 1610, 1619, 1620}) Enable(id, sel != 2);
        if (host)
            for (int id : {1605, 1606, 1609, 1610, 1621, 1622, 1623}) Show(id, false);
        // A local memory address gets six digits, a bus address the width from AddressDigits. The
        // limits come before the cuts, which read them, and the address rules then work on the
        // shortened texts.
        Limit(kStart, sel == 1 ? 6 : a);
        Limit(kEnd, sel == 2 ? 6 : a);
        Limit(kLocal, sel == 1 || sel == 2 ? 6 : 8);
        CutText(v_.start, kStart);
        CutText(v_.end, kEnd);
        StartRule();
        EndRule();
        LocalRule();
    } else {
        const bool memory = sel == 0;
        // The command choice and burst length apply to memory space alone, which is entry 0.
        for (int id : {1605, 1606, 1609, 1610, 1621, 1622, 1623}) Enable(id, memory);
        if (host) {
            // A Cycle Sequence keeps this list on a host bus because it also chooses between
            // reading and writing.
            if (Kind() != kMasterCycleSequence) {
                Show(1605, false);
                Show(1606, false);
            }
            for (int id : {1609, 1610, 1621, 1622, 1623}) Show(id, false);
        }
        if (ConfigByNumber()) {
            for (int id : kStartEnd) Show(id, false);
            for (int id : kConfigControls) ShowEnable(id, true);
            // The loop above turned on all ten configuration controls; the end register goes off
            // again unless the page displays a range.
            ShowEnable(1643, Kind() == kMasterDisplay);
            ShowEnable(1644, Kind() == kMasterDisplay);
            Limit(kBus, 2);
            Limit(kDevice, 2);
            Limit(kFunction, 1);
            // Three digits on a host bus and two otherwise, in line with the masks 3FF and 3F in
            // RegisterRule.
            Limit(kReg, host ? 3 : 2);
            Limit(kEndReg, host ? 3 : 2);
        } else {
            // Coming back from configuration numbers, fields hidden by the descriptor stay hidden,
            // such as an end address on a page that has none.
            for (int id : kStartEnd)
                if (!Hidden(id)) ShowEnable(id, true);
            for (int id : kConfigControls) ShowEnable(id, false);
        }
        Limit(kLocal, 6);
        if (sel >= 1) {
            if (Kind() == kMasterCycleSequence) {
                Enable(1605, true);
                Enable(1606, true);
                SetItems(kRead, lists::kReadWrite);
                // The list has shrunk to read and write, so a selection such as 3 from the memory
                // list no longer exists and falls back to read.
                if (v_.read != 0 && v_.read != 1) v_.read = 0;
            }
            // Outside memory space an access moves at most 4 bytes: a burst of 0 or 16 becomes 4,
            // while 2 stays.
            if (v_.burst == 0 || v_.burst > 4) v_.burst = 4;
            Limit(kStart, 8);
            Limit(kEnd, 8);
            RefillSizeList(lists::kSizes32);
            if (sel >= 2) {
                // Entry 2 and above fix the size at index 2, 4 bytes, and lock the list; entry 1
                // still allows 1, 2 or 4 bytes.
                v_.size = 2;
                Enable(kSize, false);
            } else {
                Enable(kSize, true);
                v_.size = std::min(v_.size, 2);
            }
        } else {
            if (Kind() == kMasterCycleSequence) SetItems(kRead, List(kListRead));
            Limit(kStart, a);
            Limit(kEnd, a);
            Enable(kSize, true);
            // Back in memory space the descriptor's own sizes return, and the index is held to the
            // last of them.
            RefillSizeList(List(kListSize));
            v_.size = std::min(v_.size, static_cast<int>(C(kSize).items.size()) - 1);
        }
        CutText(v_.start, kStart);
        CutText(v_.end, kEnd);
        CutText(v_.local, kLocal);
    }
    // These run last because they depend on the size list, the limits and the enabled burst
    // settled above.
    BurstRule();
    ReadCommandRule();
    OutputTypeRule();
}

void MasterPage::ReadCommandRule() {
    const MasterBus bus = Bus();
    if (Kind() == kMasterCycleSequence) {
        // One list serves both directions here. In memory space on a board bus it follows the
        // command table, so entries from 3 are writes; in the two-entry list, entry 1 is the
        // write. A read needs no output pattern, so that list is disabled.
        const bool write = bus.host ? v_.read > 0 : (v_.space == 0 ? v_.read > 2 : v_.read > 0);
        Enable(1626, write);
        Enable(1627, write);
        OutputTypeRule();
    }
    // The remaining restrictions belong to bus type 1, and the Exercise page always works with 8
    // bytes.
    if (bus.busType != 1 || Kind() == kMasterExercise) return;
    // The size is carried in bytes because the same index can mean another size once the list is
    // replaced.
    int bytes = SizeBytes();
    Enable(kSize, v_.space < 2);
    // Without a read list there is no plain read to restrict, so -1 passes as a bursting command.
    const int c = List(kListRead) ? v_.read : -1;
    const auto burstLimit = [this] {
        if (v_.burst == 0 || v_.burst > 4) v_.burst = 4;
    };
    bool burstOn = true;
    const char* list = List(kListSize);
    if (c != 0 && v_.space == 0) {
        // bursts and every size of the descriptor
    } else if (Kind() == kMasterDma) {
        // A DMA is restricted just when it reads the bus with the plain command, entry 0;
        // direction 1 reads local memory instead. The restriction is a 4-byte size and a burst of
        // at most 4.
        if (!(v_.space == 1 || c != 0)) {
            burstOn = false;
            burstLimit();
            bytes = 4;
            list = lists::kDmaSizes32;
        }
    } else {
        // The plain read, and any access outside memory space, goes no wider than 4 bytes.
        if (bytes == 8) bytes = 4;
        burstOn = false;
        burstLimit();
        list = lists::kSizes32;
    }
    // The burst's enabled state must be set before BurstRule, which lets an enabled burst alone
    // change the data size.
    for (int id : kBurstControls) Enable(id, burstOn);
    RefillSizeList(list);
    v_.size = SizeIndexOf(bytes);
    BurstRule();
    DataSizeRule();
}

void MasterPage::DataSizeRule() {
    if (Kind() == kMasterExercise) return;
    const int d = SizeBytes();
    // Here the burst follows the size, the reverse of BurstRule. One or two bytes set the burst to
    // that number; wider sizes round it down on bus types 0 and 1, so 10 with 8 bytes becomes 8.
    if (C(kBurst).shown) {
        const int bus = Bus().busType;
        if (d == 1) v_.burst = 1;
        else if (d == 2) v_.burst = 2;
        else if (bus == 0 || bus == 1) v_.burst -= v_.burst % static_cast<std::uint32_t>(d);
    }
    v_.value = KeepLast(v_.value, static_cast<std::size_t>(2 * d));
    Limit(kValue, 2 * d);
    // On the DMA page the smallest transfer length is one data unit, so a new size can raise it.
    LocalRule();
}

void MasterPage::OutputTypeRule() {
    if (!C(kOutput).shown) return;
    // While the output list is off, as for a reading Cycle Sequence, both dependent fields go off
    // too. Otherwise type 5 opens the local address, type 0 the value, and the other types
    // neither.
    const bool on = C(kOutput).enabled;
    Enable(1611, v_.output == 5 && on);
    Enable(kLocal, v_.output == 5 && on);
    Enable(1628, v_.output == 0 && on);
    Enable(kValue, v_.output == 0 && on);
}

void MasterPage::BurstRule() {
    if (!C(kBurst).shown) return;
    int d = SizeBytes();
    std::uint32_t b = v_.burst;
    // A disabled burst (I/O, configuration, a single-doubleword read) does
    // not override the size those fix.
    if (b != 0 && C(kBurst).enabled) {
        // A short burst dictates the size: 1 gives 1 byte, 2 and 3 give 2, and 4 to 7 give 4. A
        // burst of 0 leaves the size alone, and longer ones accept 4 or 8 bytes.
        if (b == 1) d = 1;
        else if (b <= 3) d = 2;
        else if (b <= 7) d = 4;
        else if (d == 1 || d == 2) d = 8;
    }
    if (!allow8_ && d == 8) d = 2;
    const int bus = Bus().busType;
    if (bus == 0) {
        // Bus type 0 takes whole data units: a burst of 6 first sets the size to 4, then becomes 4
        // itself. Type 1 accepts any count up to 4095. Above its bound, either type falls back to
        // 0.
        b -= b % static_cast<std::uint32_t>(d);
        if (b > 4092) b = 0;
    } else if (bus == 1) {
        if (b > 4095) b = 0;
    }
    v_.burst = b;
    // The index is looked up in the current list, which may be shorter than the size asks for. The
    // Exercise page has a fixed size and keeps its selection.
    if (Kind() != kMasterExercise) v_.size = SizeIndexOf(d);
    v_.value = KeepLast(v_.value, static_cast<std::size_t>(2 * d));
    Limit(kValue, 2 * d);
    LocalRule();
}

void MasterPage::StartRule() {
    std::uint64_t s = Hex64Or0(v_.start), e = Hex64Or0(v_.end);
    switch (Kind()) {
    case kMasterDisplay:
        // Display moves the end, never the start: start 2000 with end 1000 gives 20FF. The end
        // also stays within FFFF of the start.
        if (e < s) e = s + 0xFF;
        if (e - s > 0xFFFF) e = s + 0xFFFF;
        break;
    case kMasterFill: case kMasterTest: case kMasterCompare: case kMasterCycleSequence: case kMasterExercise:
        if (e < s) e = s;
        break;
    case kMasterDma:
        // Direction 1 starts in local memory, so the address wraps there: with 0x800000 bytes,
        // 800010 becomes 10. The mask works because both local sizes are powers of two.
        if (v_.space == 1) s &= localSize_ - 1;
        break;
    case kMasterLoadMemory: case kMasterSaveMemory:
        if (e < s) e = s;
        // File transfers start and end on multiples of 4; rounding both down keeps their order.
        s &= ~std::uint64_t(3);
        e &= ~std::uint64_t(3);
        break;
    // Kinds without an address range keep their texts as typed.
    default: LocalRule(); return;
    }
    v_.start = WriteHex(s);
    v_.end = WriteHex(e);
    LocalRule();
}

void MasterPage::EndRule() {
    std::uint64_t s = Hex64Or0(v_.start), e = Hex64Or0(v_.end);
    switch (Kind()) {
    case kMasterDisplay:
        // Display repairs its end here too, while the range kinds below move the start down to the
        // end just entered.
        if (e < s) e = s + 0xFF;
        if (e - s > 0xFFFF) e = s + 0xFFFF;
        break;
    case kMasterFill: case kMasterTest: case kMasterCompare: case kMasterCycleSequence: case kMasterExercise:
        if (e < s) s = e;
        break;
    case kMasterDma:
        // In direction 2 the destination is the local side, so here the end address wraps.
        if (v_.space == 2) e &= localSize_ - 1;
        break;
    case kMasterLoadMemory: case kMasterSaveMemory:
        if (e < s) s = e;
        s &= ~std::uint64_t(3);
        e &= ~std::uint64_t(3);
        break;
    default: LocalRule(); return;
    }
    v_.start = WriteHex(s);
    v_.end = WriteHex(e);
    LocalRule();
}

void MasterPage::LocalRule() {
    std::uint64_t l = Hex64Or0(v_.local);
    switch (Kind()) {
    case kMasterDisplay: case kMasterFill: case kMasterTest: case kMasterCompare: case kMasterCycleSequence:
    case kMasterExercise:
        l &= localSize_ - 1;
        break;
    // On the DMA page this field is the transfer length. It may not run past local memory: with
    // 0x800000 bytes, direction 1 and start 7FFFF0, a length of 100 is cut to 10.
    case kMasterDma: {
        const std::uint64_t size = localSize_;
        const std::uint64_t s = Hex64Or0(v_.start);
        const std::uint64_t e = Hex64Or0(v_.end) & 0xFFFFFFFFu;
        std::uint64_t max = 64 * size;
        if (v_.space == 1) max = s < size ? size - s : 0;
        else if (v_.space == 2) max = e < size ? size - e : 0;
        const std::uint64_t d = static_cast<std::uint64_t>(SizeBytes());
        if (l > max) l = max;
        // At least one data unit is moved, so a length of 0 with a 4-byte size becomes 4.
        if (l < d) l = d;
        break;
    }
    default: return;
    }
    v_.local = WriteHex(l);
}

void MasterPage::RegisterRule(bool endRegister) {
    // Entry 3, the board's configuration access, has registers 0 to 3F; a host bus goes up to 3FF.
    const std::uint32_t mask = v_.space == 3 ? 0x3F : 0x3FF;
    const std::uint32_t r = Hex32Or0(v_.reg) & mask;
    std::uint32_t er = Hex32Or0(v_.endReg) & mask;
    if (!endRegister) v_.reg = WriteHex(r);
    if (Kind() == kMasterDisplay) {
        // Only Display ties the two registers together. On a host bus, register 10 with end 0 gets
        // an end of 4F.
        if (er < r) er = (r + 0x3F) & mask;
        v_.endReg = WriteHex(er);
    } else if (endRegister) {
        v_.endReg = WriteHex(er);
    }
}

// ---- Interactive commands

void MasterPage::SelectDmaChannel(int channel) {
    // Channels count from 1 and list entries from 0; other numbers are ignored.
    if (channel != 1 && channel != 2) return;
    Read();
    v_.channel = channel - 1;
    Write();
}

void MasterPage::SetInteractiveState(bool addressPrompt, bool valuePrompt, const std::string& addressText,
                                     const std::string& valueText, bool interactive) {
    interactive_ = interactive;
    // Takes in what the user has typed before the prompt's texts replace parts of it.
    Read();
    if (addressPrompt || valuePrompt) {
        for (int id = kMasterFirstControl; id <= kMasterLastControl; ++id) {
            if (!Hidden(id)) Show(id, true);
            // Starts with everything disabled, so that just the prompted fields accept input.
            Enable(id, false);
        }
        const bool config = ConfigByNumber();
        if (addressPrompt) {
            // The loop has shown whatever the descriptor allows, so the controls that
            // AddressSpaceRule hides on a host bus must be hidden again.
            if (Host()) {
                if (Kind() != kMasterCycleSequence) {
                    Show(1605, false);
                    Show(1606, false);
                }
                for (int id : {1609, 1610, 1621, 1622, 1623}) Show(id, false);
            }
            if (config) {
                for (int id : kStartEnd) Show(id, false);
                for (int id : kConfigControls) Show(id, true);
                ShowEnable(1641, true);
                ShowEnable(kReg, true);
                // "bus:device:function:register"
                std::string* fields[4] = {&v_.bus, &v_.device, &v_.function, &v_.reg};
                // Saved before the pieces overwrite v_.reg, to tell how far the window moves.
                const std::uint32_t oldReg = Hex32Or0(v_.reg);
                std::size_t at = 0;
                // "0:1f:0:10" fills the four fields in turn. Parsing stops at the first unreadable
                // piece or the end of the text, and the remaining fields keep their values.
                for (int i = 0; i < 4 && at <= addressText.size(); ++i) {
                    const std::size_t colon = addressText.find(':', at);
                    const std::string piece = addressText.substr(at, colon == std::string::npos ? std::string::npos
                                                                                                 : colon - at);
                    const std::optional<std::uint32_t> n = ReadHex32(piece);
                    if (!n) break;
                    *fields[i] = WriteHex(*n);
                    if (colon == std::string::npos) break;
                    at = colon + 1;
                }
                if (Kind() == kMasterDisplay) {
                    // The end register moves with the start: from 0 to 40, an end of 3F becomes
                    // 7F. Moving back works as well, since the 32-bit difference wraps and wraps
                    // back in the sum.
                    const std::uint32_t moved = Hex32Or0(v_.reg) - oldReg;
                    v_.endReg = WriteHex(static_cast<std::uint32_t>(Hex32Or0(v_.endReg) + moved));
                }
            } else {
                ShowEnable(1603, true);
                ShowEnable(kStart, true);
                if (const std::optional<std::uint64_t> a = ReadHex64(addressText)) {
                    const std::uint64_t old = Hex64Or0(v_.start);
                    // Keeps the length of the window: a move from 1000 to 1100 takes the end from
                    // 10FF to 11FF.
                    if (Kind() == kMasterDisplay) v_.end = WriteHex(Hex64Or0(v_.end) + (*a - old));
                    v_.start = WriteHex(*a);
                }
            }
        }
        if (valuePrompt) {
            ShowEnable(1628, true);
            ShowEnable(kValue, true);
            v_.value = KeepLast(valueText, static_cast<std::size_t>(2 * SizeBytes()));
        }
        // The value comes first when both are prompted; otherwise the focus goes to whichever
        // field carries the address in this space.
        if (interactive) RequestFocus(valuePrompt ? kValue : (config ? kReg : kStart));
    } else {
        // After the last prompt the states are rebuilt from the descriptor, and the rules then
        // reapply what the current selections demand.
        ApplyDescriptorStates(false);
        AddressSpaceRule();
        ReadCommandRule();
        DataSizeRule();
        OutputTypeRule();
        StartRule();
    }
    Write();
}

void MasterPage::OnQuit() {
    // A DMA is stopped by a command of its own; the other pages answer the prompt with the quit
    // step.
    if (Kind() == kMasterDma) Execute("dma_abort");
    else Step(527, " ");
}

void MasterPage::OnReturnKey(int id) {
    Read();
    if (!interactive_) return;
    if (Kind() != kMasterDisplay && Kind() != kMasterModify && Kind() != kMasterWrite) return;
    if (id == kValue) {
        if (v_.value.empty()) Step(525, " ");
        else Step(529, Upper(v_.value));
    } else if (id == kStart || id == kReg) {
        // On configuration pages the register field takes the place of the address. An empty
        // answer sends the next step, a filled one step 528 with its text.
        const std::string& text = id == kStart ? v_.start : v_.reg;
        if (text.empty()) Step(525, " ");
        else Step(528, Upper(text));
    }
}

// ---- Execute

void MasterPage::OnExecute() {
    Read();
    // Unreadable start, value and register texts fall back to the last good number, whereas end
    // and local count as 0.
    if (const auto s = ReadHex64(v_.start)) startNum_ = *s;
    if (const auto s = ReadHex64(v_.value)) valueNum_ = *s;
    if (const auto s = ReadHex32(v_.reg)) regNum_ = *s;
    // BuildLine copies these texts into the line, so they are normalised before it runs; Write
    // then shows the same numbers on the page.
    v_.value = WriteHex(valueNum_);
    v_.start = WriteHex(startNum_);
    v_.end = WriteHex(Hex64Or0(v_.end));
    v_.local = WriteHex(Hex32Or0(v_.local));
    Execute(BuildLine());
    Write();
}

std::string MasterPage::BuildLine() {
    // Each line is a list of arguments with a parallel list of flags, where true marks one that
    // may be left out, mostly because it equals the page default. The two lists must keep the same
    // length and order.
    const MasterBus bus = Bus();
    const bool host = bus.host;
    const MasterPageDefaults& d = defaults_;
    const std::uint64_t end = Hex64Or0(v_.end);
    const std::uint32_t local = Hex32Or0(v_.local);
    const std::uint32_t function = Hex32Or0(v_.function);
    const std::uint32_t endReg = Hex32Or0(v_.endReg);
    const int bytes = Kind() == kMasterDma ? 4 << std::max(0, v_.size) : 1 << std::max(0, v_.size);
    const std::string start = v_.start;
    const std::string size = std::to_string(bytes);
    const std::string burst = std::to_string(v_.burst);
    const std::string repeat = std::to_string(v_.repeat);
    const std::string value = v_.output == 0 ? v_.value : PatternToken(v_.output);
    const char* spaceTok = v_.space == 1 ? "i" : v_.space == 2 ? "c" : "m";
    const bool memory = v_.space == 0;
    // Outside memory space the command choice does not apply, so the plain read and write entries,
    // 0 and 3, are used.
    const std::string readTok = CommandToken(bus.busType, host, memory ? v_.read : 0);
    const std::string writeTok = CommandToken(bus.busType, host, memory ? v_.write + 3 : 3);

    const bool spaceDef = v_.space == static_cast<int>(d.space);
    const bool sizeDef = static_cast<std::uint32_t>(bytes) == d.dataSize;
    const bool burstDef = v_.burst == d.burst;
    const bool readDef = v_.read == static_cast<int>(d.read);
    const bool writeDef = v_.write + 3 == static_cast<int>(d.write);
    const bool repeatDef = v_.repeat == d.repeat;
    // The local address matters just for output type 5, and 0 need not be spelled out.
    const bool localOff = v_.output != 5 || local == 0;
    const bool walkingOne = v_.output == 2;
    const bool outputDef = v_.output == static_cast<int>(d.output);

    const std::string endText = v_.end;
    const std::string localText = v_.local;
    // Relies on the order of the kinds: those up to kMasterWrite have a configuration word, with
    // "cw" for the one that is neither Display nor Modify.
    const bool config = ConfigByNumber() && Kind() <= kMasterWrite;
    if (config) {
        const char* word = Kind() == kMasterDisplay ? "cd" : Kind() == kMasterModify ? "cm" : "cw";
        std::vector<std::string> args = {word, v_.bus, v_.device, v_.function, v_.reg};
        std::vector<bool> drop = {false, false, false, function == 0, regNum_ == 0};
        if (Kind() == kMasterDisplay) {
            args.push_back(v_.endReg);
            // An end register 3F above the start may be left out; the display line below does the
            // same for an end address FF above its start.
            drop.push_back(endReg == regNum_ + 0x3F);
        }
        return JoinDropping(args, drop);
    }

    switch (Kind()) {
    case kMasterDisplay:
        if (host)
            return JoinDropping({"d", start, spaceTok, size, endText},
                                {false, false, spaceDef, sizeDef, end == startNum_ + 0xFF});
        return JoinDropping({"d", start, spaceTok, size, burst, readTok, endText},
                            {false, false, spaceDef, sizeDef, burstDef, readDef || !memory, end == startNum_ + 0xFF});
    case kMasterModify:
        if (host) return JoinDropping({"m", start, spaceTok, size}, {false, false, spaceDef, sizeDef});
        return JoinDropping({"m", start, spaceTok, size, readTok, writeTok},
                            {false, false, spaceDef, sizeDef, readDef || !memory, writeDef || !memory});
    case kMasterWrite:
        if (host) return JoinDropping({"w", start, spaceTok, size}, {false, false, spaceDef, sizeDef});
        return JoinDropping({"w", start, spaceTok, size, burst, writeTok},
                            {false, false, spaceDef, sizeDef, burstDef, writeDef || !memory});
    case kMasterFill:
        if (host)
            return JoinDropping({"f", start, endText, value, spaceTok, size, localText},
                                {false, false, false, false, spaceDef, sizeDef, localOff});
        return JoinDropping({"f", start, endText, value, spaceTok, size, burst, writeTok, localText},
                            {false, false, false, false, spaceDef, sizeDef, burstDef, writeDef || !memory, localOff});
    case kMasterDma: {
        // Indexed by the direction in v_.space, with "pp" when nothing valid is selected.
        static const char* const kDir[] = {"pp", "lp", "pl"};
        const std::string dir = v_.space >= 0 && v_.space < 3 ? kDir[v_.space] : "pp";
        return JoinDropping(
            {"dma", std::to_string(v_.channel + 1), start, endText, localText, size, dir, repeat, burst,
             CommandToken(bus.busType, host, v_.read), CommandToken(bus.busType, host, v_.write + 3),
             v_.srcInc == 1 ? "0" : "1", v_.dstInc == 1 ? "0" : "1", v_.startDma == 1 ? "1" : "0"},
            {false, false, false, false, false, sizeDef, v_.space == static_cast<int>(d.direction), repeatDef, burstDef,
             readDef, writeDef, v_.srcInc == 0, v_.dstInc == 0, v_.startDma == static_cast<int>(d.startDma)});
    }
    case kMasterTest:
    case kMasterCompare: {
        const char* word = Kind() == kMasterTest ? "t" : "c";
        // Test may leave out the walking-one pattern whatever the page default is, while Compare
        // leaves out its default output type.
        const bool lastValue = Kind() == kMasterTest ? walkingOne : outputDef;
        if (host)
            return JoinDropping({word, start, endText, value, repeat, spaceTok, size, localText},
                                {false, false, false, lastValue, repeatDef, spaceDef, sizeDef, localOff});
        if (Kind() == kMasterTest)
            return JoinDropping({word, start, endText, value, repeat, spaceTok, size, burst, readTok, writeTok, localText},
                                {false, false, false, lastValue, repeatDef, spaceDef, sizeDef, burstDef,
                                 readDef || !memory, writeDef || !memory, localOff});
        return JoinDropping({word, start, endText, value, repeat, spaceTok, size, burst, readTok, localText},
                            {false, false, false, lastValue, repeatDef, spaceDef, sizeDef, burstDef, readDef || !memory,
                             localOff});
    }
    case kMasterCycleSequence: {
        if (host) {
            const std::string cmd = v_.read > 0 ? "w" : "r";
            return JoinDropping({"q", start, endText, repeat, spaceTok, size, cmd, value, localText},
                                {false, false, false, repeatDef, spaceDef, sizeDef, readDef, v_.read == 0 || walkingOne,
                                 v_.read == 0 || localOff});
        }
        // Has to agree with the test in ReadCommandRule, which enables the output fields for
        // writes; a read may leave out pattern and local address.
        const bool write = memory ? v_.read > 2 : v_.read > 0;
        // Outside memory space entry 1 means write, but entry 1 of the command table is a read, so
        // the write token is taken from entry 3.
        const std::string cmd = !memory && v_.read > 0 ? CommandToken(bus.busType, host, 3)
                                                        : CommandToken(bus.busType, host, v_.read);
        return JoinDropping({"q", start, endText, repeat, spaceTok, size, burst, cmd, value, localText},
                            {false, false, false, repeatDef, spaceDef, sizeDef, burstDef, v_.read == static_cast<int>(d.read),
                             !write || walkingOne, !write || localOff});
    }
    case kMasterExercise:
        // The size is fixed for this kind, so its line carries neither a size nor an address
        // space.
        if (host)
            return JoinDropping({"x", start, endText, value, repeat, localText},
                                {false, false, false, walkingOne, repeatDef, localOff});
        return JoinDropping({"x", start, endText, value, repeat, burst, CommandToken(bus.busType, host, v_.read),
                             CommandToken(bus.busType, host, v_.write + 3), localText},
                            {false, false, false, walkingOne, repeatDef, burstDef, readDef, writeDef, localOff});
    case kMasterSpecial: return JoinDropping({"special", v_.value}, {false, valueNum_ == 0});
    case kMasterIntack: return "intack";
    case kMasterLoadMemory: return "l " + start + " " + endText + " " + v_.file;
    case kMasterSaveMemory: return "s " + start + " " + endText + " " + v_.file;
    default: return {};
    }
}

} // namespace exer::pages
