// The preparation of a run before its first test: the analyzer records it,
// the exerciser is set to defaults, the IUT's configuration space is saved,
// the other devices are switched off, the IUT's decoders are enabled, its
// BARs and expansion ROM are placed at free addresses, the instrument's own
// windows are opened and the configuration space is saved again. A state
// machine that the exerciser's replies drive, one command at a time.
#include "checker/compliance/CComplianceTestExecuter.h"

#include "platform/Text.h"

#include <cinttypes>

namespace compliance {

namespace {

// No case of TestRunPreInitialization has this number, so it lands in the default branch, which
// runs PreInitFailurePath. A new state must not take this value.
constexpr int kErrorState = 24;
// A power of two, as Align needs. InstrumentWindows passes the same window to the exerciser as its
// last offset, 0xFF.
constexpr std::uint64_t kIoWindow = 256;

// A running address moved up to the next multiple of the power of two size.
void Align(std::uint64_t& address, std::uint64_t size)
{
    // Adding size and clearing the low bits rounds up: 0x1100 with size 0x1000 becomes 0x2100,
    // then 0x2000. An aligned address stays put, and size 0 changes nothing. If the next multiple
    // would be 2^64 the result wraps to 0, which FitsBelow2To64 then refuses for a nonzero size.
    if (size != 0 && (address & (size - 1)) != 0)
        address = (address + size) & ~(size - 1);
}

// Below 4 GB with room for size from address.
bool FitsBelow4G(std::uint64_t address, std::uint64_t size)
{
    // A range may end exactly at 4 GB: 0xFFFFF000 has room for 0x1000. The running address is then
    // 0x100000000 and the next request fails on its upper half. The all-ones address counts as no
    // address at all.
    return (address >> 32) == 0 && address != 0xFFFFFFFFu && size <= (std::uint64_t{1} << 32) - address;
}

// Room below 2^64: an address of 0 leaves none (the space counts modulo 2^64).
bool FitsBelow2To64(std::uint64_t address, std::uint64_t size)
{
    // The unsigned subtraction gives the distance to 2^64. It is 0 for address 0, so a running
    // address that wrapped past the top has no room for a nonzero size.
    return address != ~std::uint64_t{0} && size <= (std::uint64_t{0} - address);
}

std::string Hex(std::uint64_t v) { return plat::Format("0x%" PRIX64, v); }

// "cannot be used" texts: the empty space below 4 GB, or "0x0" at or above it.
std::string SpaceText32(const char* head, std::uint64_t address, std::uint64_t iutNeeds, std::uint64_t window,
                        bool withIut = true)
{
    // Same address test as in FitsBelow4G, so the subtraction below cannot go negative.
    const bool below = (address >> 32) == 0 && address != 0xFFFFFFFFu;
    const std::uint64_t empty = below ? (std::uint64_t{1} << 32) - address : 0;
    std::string text = std::string(head) + "\nEmpty space under 4G: " + (below ? Hex(empty) : std::string("0x0"));
    // The instrument's own windows pass withIut false; iutNeeds is then ignored.
    if (withIut)
        text += "\nIUT requires: " + Hex(iutNeeds);
    return text + "\nHalvarex requires: " + Hex(window);
}

std::string SpaceText64(std::uint64_t address, std::uint64_t iutNeeds, std::uint64_t window, bool withIut = true)
{
    const char* head = "IUT 64 bit Memory start address set in Compliance Checker settings cannot be used!";
    if (address == ~std::uint64_t{0})
        return std::string(head) + "\nEmpty space: 0x0" + (withIut ? "\nIUT requires: " + Hex(iutNeeds) : "") +
               "\nHalvarex requires: " + Hex(window) + ".";
    return std::string(head) + "\nEmpty space: " + Hex(std::uint64_t{0} - address) +
           (withIut ? "\nIUT requires: " + Hex(iutNeeds) : "") + "\nHalvarex requires: " + Hex(window);
}

constexpr const char* kIoHead = "IUT IO start address set in Compliance Checker settings cannot be used!";
constexpr const char* kMemHead = "IUT 32 bit Memory start address set in Compliance Checker settings cannot be used!";

// Both fields must be 0: an entry that reads 0 but has a size still counts as a BAR.
bool Unused(const CompCheckBar& bar) { return bar.raw == 0 && bar.size == 0; }

} // namespace

// Ends the preparation with an error. The failure path runs inside this call and has stopped the
// run by the time it returns, so callers must return at once and send no further command.
void CComplianceTestExecuter::PreInitError(const std::string& text)
{
    // Texts collect one per line, and PreInitFailurePath later reports each line as a result of
    // its own.
    if (!preInitError_.empty())
        preInitError_ += "\n";
    preInitError_ += text;
    TestRunPreInitialization(kErrorState);
}

// For steps that send no command and so get no reply to carry them on: the next state runs at
// once, inside the current call.
void CComplianceTestExecuter::PreInitNext(int state)
{
    TestRunPreInitialization(state);
}

void CComplianceTestExecuter::PreInitFailurePath()
{
    // Cleared before anything is reported: while running_ still holds, a later call of
    // TestRunPreInitialization then returns without running a state.
    preInitializing_ = false;
    preInitState_ = 0;
    devicePass_ = false;
    std::size_t start = 0;
    // Splits the text at line breaks, one result per line; an empty text gives none. For the last
    // line end is npos, and substr then takes all that is left.
    while (start <= preInitError_.size() && !preInitError_.empty()) {
        const std::size_t end = preInitError_.find('\n', start);
        host_.AddResult(kResultError, preInitError_.substr(start, end - start), "");
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    host_.AddResult(kResultError, "Compliance Checker Initialization failed!", "");
    StopRun();
}

// After the BARs of one kind: the next kind present, the ROM, or the windows.
int CComplianceTestExecuter::StateAfterBars(int done) const
{
    // The argument is the state just finished, 10 for I/O and 11 for 32-bit memory. In barKinds
    // bit 0 stands for I/O BARs, bit 1 for 32-bit and bit 2 for 64-bit memory BARs.
    const std::uint32_t kinds = iut_.barKinds;
    // With kinds 7 and memory enabled, 10 leads to 11 and 11 leads to 12. With memory disabled
    // both memory states are skipped, since one enable bit covers them.
    if (done < 11 && (kinds & 2))
        return iutMemEnabled_ ? 11 : (romDefined_ ? 13 : 19);
    if (done < 12 && (kinds & 4))
        return iutMemEnabled_ ? 12 : (romDefined_ ? 13 : 19);
    return romDefined_ ? 13 : 19;
}

// Runs one state, which either sends a single command and returns or moves on through PreInitNext.
// The state number is stored before the switch, so it is already current when a command goes out.
void CComplianceTestExecuter::TestRunPreInitialization(int state)
{
    // The run was stopped while a reply was outstanding: the preparation's flags are reset and the
    // failure is reported, but no state runs and StopRun is not called again.
    if (!running_) {
        preInitializing_ = false;
        preInitState_ = 0;
        devicePass_ = false;
        host_.AddResult(kResultError, "Compliance Checker Initialization failed!", "");
        return;
    }
    if (!preInitializing_)
        return;
    preInitState_ = state;
    const bool pcix = BusMode() == 1;
    switch (state) {
    case 0:
        preInitError_.clear();
        ResetAnalyzerSetup();
        // The analyzer records the preparation; its sampling report runs state 1.
        RunAnalyzer("s");
        break;
    case 1: ExecuteCmdExer(plat::Format("%s 0", "opt")); break;
    // The second set of defaults is sent in PCI-X mode only. Conventional PCI sends nothing here,
    // so no reply would come and the next state has to be started directly.
    case 2:
        if (pcix)
            ExecuteCmdExer(plat::Format("%s 0", "optx"));
        else
            PreInitNext(3);
        break;
    case 3:
        // Cleared before the read so that state 6 can tell whether this read delivered the bytes,
        // and not an earlier one.
        configSpaceSaved_ = false;
        ExecuteCmdExer(plat::Format("%s 0x0 c %d", "rb", 256));
        break;
    case 4: DisableDevicesNotUnderTest(true); break;
    // Runs before state 6 checks the saved bytes, so DecideAdBusWidth tests their size itself.
    case 5:
        DecideAdBusWidth();
        PreInitNext(6);
        break;
    case 6: {
        // Bytes 4 and 5, the Command register, are read just below, hence at least 6 bytes.
        if (!configSpaceSaved_ || configSpace_.size() < 6) {
            PreInitError("Failed to read the configuration space of the IUT");
            return;
        }
        // The register's low byte comes first. Bits already set are kept and enables are only
        // added: 0x0100 with I/O, memory and master gives 0x0107. Bits 16 and up stay 0; they line
        // up with the PCI Status register, whose error bits are cleared by writing 1.
        std::uint32_t command = configSpace_[4] | (std::uint32_t{configSpace_[5]} << 8);
        if (iutIoEnabled_)
            command |= 1;
        // An expansion ROM answers only when the Memory Space bit is set as well as its own enable
        // bit, so a ROM alone is reason enough to set it.
        if (iutMemEnabled_ || romDefined_)
            command |= 2;
        if (iutMaster_)
            command |= 4;
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", 4, command));
        break;
    }
    // Reads the Command register back, because a device may leave a bit at 0. CheckEnableBits
    // judges the value in state 8.
    case 7: ExecuteCmdExer(plat::Format("%s 0x%x c", "rd", 4)); break;
    case 8:
        CheckEnableBits();
        PreInitNext(9);
        break;
    case 9: {
        preInitError_.clear();
        // The placing states return after each command and pick up from these counters, so they
        // must start at 0. The cursor is shared by all three kinds.
        barCursor_ = placedIo_ = placedMem_ = placedMem64_ = 0;
        const std::uint32_t kinds = iut_.barKinds & 7;
        int next = -1;
        // Picks the first kind that is present and enabled, in the order I/O, 32-bit, 64-bit. With
        // kinds 3 and I/O disabled but memory enabled it starts at 11. If nothing qualifies, next
        // stays -1 and the ROM or the windows follow.
        switch (kinds) {
        case 1: next = iutIoEnabled_ ? 10 : -1; break;
        case 2:
        case 6: next = iutMemEnabled_ ? 11 : -1; break;
        case 3:
        case 7: next = iutIoEnabled_ ? 10 : (iutMemEnabled_ ? 11 : -1); break;
        case 4: next = iutMemEnabled_ ? 12 : -1; break;
        case 5: next = iutIoEnabled_ ? 10 : (iutMemEnabled_ ? 12 : -1); break;
        default: break;
        }
        PreInitNext(next >= 0 ? next : (romDefined_ ? 13 : 19));
        break;
    }
    case 10: PlaceIoBars(); break;
    case 11: PlaceMemoryBars(); break;
    case 12: PlaceMemory64Bars(); break;
    case 13: case 14: case 15: case 16: case 17: case 18: ExpansionRomState(state); break;
    case 19: case 20: case 21: InstrumentWindows(state); break;
    // The second save holds the addresses placed since state 3, so the flag is cleared again
    // before reading.
    case 22:
        configSpaceSaved_ = false;
        ExecuteCmdExer(plat::Format("%s 0x0 c %d", "rb", 256));
        break;
    case 23: FinishPreInitialization(); break;
    // kErrorState arrives here, as would any other number without a case.
    default: PreInitFailurePath(); break;
    }
}

void CComplianceTestExecuter::DecideAdBusWidth()
{
    // The bus counts as 64 bits wide only if both the board and the IUT are. It starts as false,
    // so the early return for a missing capability leaves it at 32 bits.
    systemBus64_ = false;
    const bool board64 = (hw_.capabilityFlags & kHwCapBus64) != 0;
    // Outside PCI-X mode the IUT's width comes from a flag already held; in PCI-X mode it is read
    // from the device's PCI-X capability.
    if (BusMode() != 1) {
        systemBus64_ = board64 && iut64BitDevice_;
        return;
    }
    // The capability list of the saved bytes; a pointer outside them or a
    // list that loops ends the walk as not found.
    std::uint32_t pointer = configSpace_.size() > 0x34 ? (configSpace_[0x34] & 0xFCu) : 0;
    bool found = false;
    std::uint32_t at = 0;
    // Entries are 4-byte aligned, so 256 bytes hold at most 64 of them. A list without a loop
    // therefore ends within 64 steps.
    for (int steps = 0; pointer >= 4 && steps < 64; ++steps) {
        // Eight bytes are needed, because the status register read below fills offsets 4 to 7 of
        // the capability.
        if (pointer + 8 > configSpace_.size())
            break;
        // 7 is the PCI capability ID of PCI-X.
        if (configSpace_[pointer] == 7) {
            found = true;
            at = pointer;
            break;
        }
        // The second byte of an entry points to the next one. Its two low bits are reserved and
        // masked off, and a pointer of 0 ends the loop.
        pointer = configSpace_[pointer + 1] & 0xFCu;
    }
    if (!found) {
        host_.AddResult(kResultError, "No PCI-X capabillity found, unable to check if IUT has a 64 bit AD bus", "");
        return;
    }
    const std::uint32_t status = configSpace_[at + 4] | (std::uint32_t{configSpace_[at + 5]} << 8) |
                                 (std::uint32_t{configSpace_[at + 6]} << 16) |
                                 (std::uint32_t{configSpace_[at + 7]} << 24);
    // Bit 16 of the PCI-X status register marks a 64-bit device. It is bit 0 of the byte at offset
    // 6, so 0x01 there sets it.
    systemBus64_ = board64 && (status & (1u << 16)) != 0;
}

void CComplianceTestExecuter::CheckEnableBits()
{
    // Takes the reply to the read of state 7; the Command register is its lower half. A bit that
    // did not stick is reported and its feature dropped, but the preparation goes on, and state 9
    // then passes over that feature.
    const std::uint32_t command = exerResult_ & 0xFFFF;
    if (iutIoEnabled_ && !(command & 1)) {
        host_.AddResult(kResultError,
                        "Failed to enable IO Space bit in Command Register, even if scan showed that IUT has IO Space "
                        "BAR",
                        "");
        iutIoEnabled_ = false;
    }
    // An enabled flag alone is not enough to report a memory BAR; the scan must also have found
    // one of either width.
    const bool memory = (iut_.barKinds & 6) != 0 && iutMemEnabled_;
    if ((memory || romDefined_) && !(command & 2)) {
        const char* what = memory && romDefined_ ? "Memory Space BAR and Expansion ROM"
                           : memory              ? "Memory Space BAR"
                                                 : "Expansion ROM";
        host_.AddResult(kResultError,
                        plat::Format("Failed to enable Memory Space bit in Command Register, even if scan showed that "
                                     "IUT has %s",
                                     what),
                        "");
        // One bit enables memory BARs and the ROM alike, so both are given up together.
        iutMemEnabled_ = false;
        romDefined_ = false;
    }
    if (iutMaster_ && !(command & 4)) {
        host_.AddResult(kResultError,
                        "Failed to enable Bus Master bit in Command Register. The IUT cannot act as a Master device.",
                        "");
        iutMaster_ = false;
        iutMasterCycleCap_ = 0;
    }
}

void CComplianceTestExecuter::PlaceIoBars()
{
    // Places one BAR per call: the command goes out, and the reply enters the state again to
    // continue at barCursor_. The limit of 6 is the number of BAR registers in a PCI type 0
    // header.
    const int entries = static_cast<int>(std::min<std::uint32_t>(iut_.barCount, 6));
    while (barCursor_ < entries && placedIo_ < static_cast<int>(iut_.ioBars)) {
        CompCheckBar& bar = iut_.bars[static_cast<std::size_t>(barCursor_)];
        if (Unused(bar) || bar.kind != 1) {
            ++barCursor_;
            continue;
        }
        const std::uint64_t size = bar.size;
        // 4 bytes is the smallest range a PCI I/O BAR can ask for. The test also catches size 0,
        // which Align and the room check would let through.
        if (size < 4) {
            PreInitError(plat::Format("IUT IO Space BAR size is too small (0x%" PRIX64 " Bytes)", size));
            return;
        }
        // A BAR can only hold a multiple of its own size. From 0x1010 a BAR of 0x100 goes to
        // 0x1100 and the next free address is 0x1200.
        Align(placeIo_, size);
        if (!FitsBelow4G(placeIo_, size)) {
            PreInitError(SpaceText32(kIoHead, placeIo_, size, kIoWindow));
            return;
        }
        bar.assigned = placeIo_;
        // Remembers the largest I/O BAR, which FinishPreInitialization makes the tests' I/O
        // target. Among equal sizes the first one stays.
        if (size > ioBarSize_) {
            ioBar_ = barCursor_;
            ioBarSize_ = size;
        }
        // Cursor, count and running address all move on before the command is sent, so that its
        // reply finds them ready for the next BAR.
        const int index = barCursor_++;
        ++placedIo_;
        const std::uint64_t address = placeIo_;
        placeIo_ += size;
        // BAR registers start at configuration offset 0x10 and are 4 bytes apart: index 2 is
        // written at 0x18.
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", 16 + 4 * index, static_cast<std::uint32_t>(address)));
        return;   // the reply runs this state again
    }
    // The table ran out before the number of BARs announced by the scan was placed.
    if (placedIo_ < static_cast<int>(iut_.ioBars)) {
        if (preInitError_.empty())
            preInitError_ = "Unable to initialize IUT IO Space BAR(s)";
        PreInitNext(kErrorState);
        return;
    }
    // The next kind walks the same table from the start.
    barCursor_ = placedIo_ = 0;
    PreInitNext(StateAfterBars(10));
}

void CComplianceTestExecuter::PlaceMemoryBars()
{
    // Works like PlaceIoBars, one BAR per reply, but takes its addresses from placeMem_. The
    // expansion ROM and the instrument's 32-bit window later continue from the same running
    // address.
    const int entries = static_cast<int>(std::min<std::uint32_t>(iut_.barCount, 6));
    while (barCursor_ < entries && placedMem_ < static_cast<int>(iut_.memBars)) {
        CompCheckBar& bar = iut_.bars[static_cast<std::size_t>(barCursor_)];
        if (Unused(bar) || bar.kind != 2) {
            ++barCursor_;
            continue;
        }
        const std::uint64_t size = bar.size;
        // The low 4 bits of a memory BAR hold type flags, so 16 bytes is the smallest range it can
        // describe.
        if (size < 16) {
            PreInitError(plat::Format("32 bit IUT Memory Space BAR size is too small (0x%" PRIX64 " Bytes)", size));
            return;
        }
        Align(placeMem_, size);
        if (!FitsBelow4G(placeMem_, size)) {
            PreInitError(SpaceText32(kMemHead, placeMem_, size, WindowSize()));
            return;
        }
        bar.assigned = placeMem_;
        if (size > memBar32Size_) {
            memBar32_ = barCursor_;
            memBar32Size_ = size;
        }
        const int index = barCursor_++;
        ++placedMem_;
        const std::uint64_t address = placeMem_;
        placeMem_ += size;
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", 16 + 4 * index, static_cast<std::uint32_t>(address)));
        return;
    }
    if (placedMem_ < static_cast<int>(iut_.memBars)) {
        if (preInitError_.empty())
            preInitError_ = "Unable initialize 32 bit IUT Memory Space BAR(s)";
        PreInitNext(kErrorState);
        return;
    }
    barCursor_ = placedMem_ = 0;
    PreInitNext(StateAfterBars(11));
}

void CComplianceTestExecuter::PlaceMemory64Bars()
{
    // Each 64-bit BAR takes two registers and therefore two calls: the first writes the lower half
    // and sets upperPending_, the next writes the upper half and moves on.
    const int entries = static_cast<int>(std::min<std::uint32_t>(iut_.barCount, 6));
    // Checked before the loop, because placedMem64_ already includes this BAR and the loop might
    // end without its upper half being written.
    if (upperPending_) {
        const int index = barCursor_;
        const CompCheckBar& bar = iut_.bars[static_cast<std::size_t>(index)];
        // A BAR that also serves 32-bit addresses keeps its upper half 0.
        const std::uint32_t high = index == memBar32_ ? 0 : static_cast<std::uint32_t>(bar.assigned64 >> 32);
        // Steps over both table entries, the BAR and its upper half.
        barCursor_ += 2;
        upperPending_ = false;
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", 20 + 4 * index, high));
        return;
    }
    while (barCursor_ < entries && placedMem64_ / 2 < static_cast<int>(iut_.mem64Bars)) {
        CompCheckBar& bar = iut_.bars[static_cast<std::size_t>(barCursor_)];
        // Bit 2 of a memory BAR marks the 64-bit type in PCI. The scan's kind and is64 must agree
        // with it.
        if (!(bar.raw & 4) || bar.kind != 4 || !bar.is64) {
            ++barCursor_;
            continue;
        }
        // The upper half lives in the next entry, so a 64-bit BAR cannot sit in the last one.
        if (barCursor_ + 1 >= entries || !iut_.bars[static_cast<std::size_t>(barCursor_ + 1)].valid) {
            PreInitError("IUT Memory Space BAR is 64 bits wide, but Upper 32 bits of Base Address is invalid or not "
                         "found/defined");
            return;
        }
        CompCheckBar& upper = iut_.bars[static_cast<std::size_t>(barCursor_ + 1)];
        // The full size is kept in the upper entry, not in the BAR's own.
        const std::uint64_t size = upper.size64;
        if (size < 16) {
            PreInitError(plat::Format("64 bit IUT Memory Space BAR size is too small (0x%" PRIX64 " Bytes)", size));
            return;
        }
        Align(placeMem64_, size);
        if (!FitsBelow2To64(placeMem64_, size)) {
            PreInitError(SpaceText64(placeMem64_, size, WindowSize()));
            return;
        }
        std::uint64_t low = placeMem64_;
        // Without a 32-bit memory BAR the first 64-bit one serves 32-bit addresses too.
        if ((iut_.barKinds & 2) == 0 && placedMem64_ == 0 && memBar32_ < 0) {
            Align(placeMem_, size);
            if (!FitsBelow4G(placeMem_, size)) {
                PreInitError(SpaceText32(kMemHead, placeMem_, size, WindowSize()));
                return;
            }
            bar.assigned = placeMem_;
            // Marking the BAR here is what makes the next call write 0 as its upper half. The
            // registers then hold the address below 4 GB, while assigned64 keeps the one from the
            // 64-bit space.
            memBar32_ = barCursor_;
            memBar32Size_ = static_cast<std::uint32_t>(size);
            low = placeMem_;
            placeMem_ += size;
        }
        if (size > memBar64Size_) {
            memBar64_ = barCursor_;
            memBar64Size_ = size;
        }
        bar.assigned64 = upper.assigned64 = placeMem64_;
        placeMem64_ += size;
        // Counts register entries, two per BAR; the loop condition halves it again.
        placedMem64_ += 2;
        upperPending_ = true;
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", 16 + 4 * barCursor_, static_cast<std::uint32_t>(low)));
        return;
    }
    // The device list counts both entries of a 64-bit BAR, as placing does.
    if (placedMem64_ < static_cast<int>(iut_.mem64Bars)) {
        if (preInitError_.empty())
            preInitError_ = "Unable to initialize 64 bit IUT Memory Space BAR(s)";
        PreInitNext(kErrorState);
        return;
    }
    barCursor_ = placedMem64_ = 0;
    PreInitNext(romDefined_ ? 13 : 19);
}

void CComplianceTestExecuter::ExpansionRomState(int state)
{
    if (iut_.ulHeaderType != 0 && iut_.ulHeaderType != 1) {
        PreInitError("Illegal header type for Expansion ROM");
        return;
    }
    // Only the states up to 15 are skipped without a ROM. State 16 may clear romDefined_ itself,
    // yet the decoder is still on and states 16 to 18 must run to switch it off.
    if (state <= 15 && !romDefined_) {
        PreInitNext(19);
        return;
    }
    // The Expansion ROM register is at 0x30 in a type 0 header and at 0x38 in a type 1 header.
    const unsigned offset = iut_.ulHeaderType == 0 ? 0x30 : 0x38;
    // Valid from state 14 on. State 13 has yet to choose the address and therefore uses placeMem_
    // directly.
    const std::uint32_t base = static_cast<std::uint32_t>(iutRomBase_);
    switch (state) {
    case 13: {
        iutRomSize_ = iut_.expansionRomSize;
        Align(placeMem_, iutRomSize_);
        if (!FitsBelow4G(placeMem_, iutRomSize_)) {
            const bool below = (placeMem_ >> 32) == 0 && placeMem_ != 0xFFFFFFFFu;
            PreInitError(std::string(kMemHead) + "\nFailed to set IUT Expansion ROM.\nEmpty space: " +
                         (below ? Hex((std::uint64_t{1} << 32) - placeMem_) : std::string("0x0")) +
                         "\nIUT Expansion ROM requires: " + Hex(iutRomSize_) + "\nHalvarex requires: " +
                         Hex(WindowSize()));
            return;
        }
        iutRomBase_ = placeMem_;
        // Bit 0 of the register switches the ROM's address decoder on.
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", offset, static_cast<std::uint32_t>(placeMem_) | 1u));
        break;
    }
    // The mask compares address bits 31 to 11 and the enable bit; bits 10 to 1 are left out of the
    // comparison. The result is judged in state 15, where 0 means no match.
    case 14: ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x 0x%x", "cm", offset, base | 1u, 0xFFFFF801u)); break;
    case 15:
        if (exerResult_ == 0) {
            PreInitError("Failed to set Expansion ROM base address or enable Expansion ROM address decoder.");
            return;
        }
        // A PCI ROM image begins with the bytes 0x55 and 0xAA, which read as 0xAA55 with the low
        // byte first. The mask limits the comparison to those two bytes.
        ExecuteCmdExer(plat::Format("%s 0x%x x 0x%x 0x%x", "cm", 0, 0xAA55u, 0xFFFFu));
        break;
    case 16:
        // A missing signature does not end the preparation: the ROM is reported and dropped, and
        // the states that disable its decoder still follow.
        if (exerResult_ == 0) {
            host_.AddResult(kResultError,
                            "The two first locations of the Expansion ROM do not contain the ROM signature (0xAA55).",
                            "");
            romDefined_ = false;
        }
        // The address range is used up even when the signature was missing, because the register
        // keeps this base.
        placeMem_ += iutRomSize_;
        // Writes the base without bit 0, which turns the decoder off but keeps the address. PCI
        // lets a device share one decoder between its ROM and its BARs, so the ROM must not stay
        // enabled while BARs are used.
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", offset, base));
        break;
    case 17: ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x 0x%x", "cm", offset, 0u, 1u)); break;
    default:
        // State 18 judges the comparison of bit 0 with 0. A decoder still on is fatal, unlike a
        // missing signature.
        if (exerResult_ == 0) {
            host_.AddResult(kResultError, "Unable to disable Expansion ROM decoder.", "");
            PreInitError("Unable to disable Expansion ROM decoder.");
            return;
        }
        PreInitNext(19);
        break;
    }
}

void CComplianceTestExecuter::InstrumentWindows(int state)
{
    // In PCI-X mode state 19 places all three windows with one command, and states 20 and 21 only
    // switch them on. In PCI mode state 19 does nothing, and 20 and 21 each place and open one
    // window; there is no 64-bit one.
    const bool pcix = BusMode() == 1;
    const std::uint64_t window = WindowSize();
    // Both helpers reserve a window behind the IUT's own ranges. On false the failure path has
    // already run, so the caller just leaves without sending a command.
    auto placeIo = [&]() {
        Align(placeIo_, kIoWindow);
        if (!FitsBelow4G(placeIo_, kIoWindow)) {
            PreInitError(SpaceText32(kIoHead, placeIo_, 0, kIoWindow, false));
            return false;
        }
        halvarexIoBase_ = placeIo_;
        placeIo_ += kIoWindow;
        return true;
    };
    auto placeMemory = [&]() {
        Align(placeMem_, window);
        if (!FitsBelow4G(placeMem_, window)) {
            PreInitError(SpaceText32(kMemHead, placeMem_, 0, window, false));
            return false;
        }
        halvarexMemBase_ = placeMem_;
        placeMem_ += window;
        return true;
    };
    switch (state) {
    case 19: {
        if (!pcix) {
            PreInitNext(20);
            return;
        }
        if (!placeIo() || !placeMemory())
            return;
        Align(placeMem64_, window);
        if (!FitsBelow2To64(placeMem64_, window)) {
            PreInitError(SpaceText64(placeMem64_, 0, window, false));
            return;
        }
        halvarexMemBase64_ = placeMem64_;
        placeMem64_ += window;
        // Each window is given as its base and its last offset, that is size minus 1: 0xFF for the
        // 256 bytes of I/O.
        ExecuteCmdExer(plat::Format("%s i 0x%" PRIX64 " 0x%" PRIX64 " m 0x%" PRIX64 " 0x%" PRIX64 " m64 0x%" PRIX64
                                    " 0x%" PRIX64,
                                    "bar", halvarexIoBase_, std::uint64_t{0xFF}, halvarexMemBase_, window - 1,
                                    halvarexMemBase64_, window - 1));
        break;
    }
    case 20:
        if (pcix) {
            ExecuteCmdExer(plat::Format("%s 1 i", "target"));
        } else if (placeIo()) {
            ExecuteCmdExer(plat::Format("%s 1 0x%x i", "target", static_cast<std::uint32_t>(halvarexIoBase_)));
        }
        break;
    default:
        if (pcix) {
            ExecuteCmdExer(plat::Format("%s\t1 m", "target"));
        } else if (placeMemory()) {
            ExecuteCmdExer(plat::Format("%s 1 0x%x m", "target", static_cast<std::uint32_t>(halvarexMemBase_)));
        }
        break;
    }
}

void CComplianceTestExecuter::FinishPreInitialization()
{
    // The preparation is marked as over before results are added and PostEndOfTest is called.
    preInitializing_ = false;
    preInitState_ = 0;
    devicePass_ = false;
    const std::uint32_t kinds = iut_.barKinds;
    // The index is negative when no I/O BAR was placed; the earlier base and size then stay as
    // they are.
    if ((kinds & 1) && ioBar_ >= 0) {
        iutIoBase_ = static_cast<std::uint32_t>(iut_.bars[static_cast<std::size_t>(ioBar_)].assigned);
        iutIoSize_ = ioBarSize_;
    }
    // Bit 2 is accepted too, because a 64-bit BAR may have been given an address below 4 GB in
    // place of a missing 32-bit one.
    if (((kinds & 2) || (kinds & 4)) && memBar32_ >= 0) {
        iutMemBase_ = iut_.bars[static_cast<std::size_t>(memBar32_)].assigned;
        iutMemSize_ = static_cast<std::uint32_t>(memBar32Size_);
    }
    // Uses assigned64, the address in the 64-bit space, where the block above uses assigned. One
    // BAR can supply both.
    if ((kinds & 4) && memBar64_ >= 0) {
        iutMemBase64_ = iut_.bars[static_cast<std::size_t>(memBar64_)].assigned64;
        iutMemSize64_ = static_cast<std::uint32_t>(memBar64Size_);
    }
    host_.AddResult(kResultInfo, "Compliance Checker Initialization done!", "");
    host_.AddResult(kResultInfo, " ", "");
    host_.AddResult(kResultInfo, "Test Run Start:", "");
    PostEndOfTest();
}

} // namespace compliance
