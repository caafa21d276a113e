// DMA, local memory, interrupt, target, option, I/O, retrain, user input
// and command list commands of the PCI family (local memory, DMA abort,
// I/O, user input and command lists serve the VME set too).
#include "exerciser/ExerciserCmdParser.h"

#include "appbase/TargetWindowSize.h"
#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/ExerciserPayloadWriter.h"
#include "platform/Text.h"

using exer::CPayloadWriter;
using exer::U32;

// Needs channel, source, destination and transfer size; the rest have defaults. With "1 1000 2000
// 100" channel 1 moves 0x100 bytes from PCI to PCI in units of 4, once, with the plain read and
// write commands and both addresses counting up. The transfer size is hex, while the data size,
// repeat count and burst length are decimal.
int CExerciserCmdParser::ParseDma(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::X64, Conv::X64, Conv::X, Conv::D, Conv::W, Conv::D,
                                     Conv::D, Conv::W,   Conv::W,   Conv::D, Conv::D, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 4, 13, s)) return 0;
    const std::uint64_t channel = s.v[0].num;
    std::uint64_t src = s.v[1].num, dst = s.v[2].num;
    const std::uint32_t transfer = U32(s.v[3].num);
    const std::uint64_t size = s.n > 4 ? s.v[4].num : 4;
    const std::string_view dirWord = s.n > 5 ? s.v[5].word : "pp";
    const std::uint32_t repeat = s.n > 6 ? U32(s.v[6].num) : 1, burst = s.n > 7 ? U32(s.v[7].num) : 0;
    const std::string_view read = s.n > 8 ? s.v[8].word : "r", write = s.n > 9 ? s.v[9].word : "w";
    const std::uint64_t srcIncr = s.n > 10 ? s.v[10].num : 1, dstIncr = s.n > 11 ? s.v[11].num : 1;
    const std::uint64_t onTrigger = s.n > 12 ? s.v[12].num : 0;

    if (channel != 1 && channel != 2) return Failf("Wrong channel number : %u.", U32(channel));
    if (!ParseDataSize(size)) return 0;
    // ParseDataSize serves other commands as well, so the narrower choice for DMA, 4 or 8, is made
    // here.
    if (size != 4 && size != 8) return Failf("Illegal DataSize %u!", U32(size));
    // Also turns down a transfer of 0, since the size is at least 4 by now.
    if (transfer < size) return Failf("Illegal transfer size %u!", transfer);
    std::uint32_t dir = 0;
    if (dirWord == "pp") dir = 0;
    else if (dirWord == "pl") dir = 1;
    else if (dirWord == "lp") dir = 2;
    else return Failf("Invalid direction  %s.", std::string(dirWord).c_str());
    std::uint32_t readCmd = 0, writeCmd = 0;
    // The local side has no bus command. For "pl" the write word is not looked at and for "lp" the
    // read word is not; the payload carries 0 in that place.
    if (dir != 1 && (!ParseWriteCommand('m', write, writeCmd) || !CheckDataSizeForCommand(U32(size), writeCmd))) return 0;
    if (dir != 2 && (!ParseReadCommand('m', read, readCmd) || !CheckDataSizeForCommand(U32(size), readCmd))) return 0;
    // Aligned before the range check, so that the check tests the same addresses that go into the
    // payload.
    src = AlignToDataSize(src, U32(size));
    dst = AlignToDataSize(dst, U32(size));
    if (dir == 0) {
        if (transfer > 0x20000000u)
            return Failf("Max transfer size when transfering from PCI to PCI is 0x%x bytes!", 0x20000000u);
    } else {
        // Of the two addresses only the local one is held against the local memory size. The sum
        // is the first address after the transfer, so it may equal the size: with 0x800000 bytes,
        // 0x100 bytes at 0x7FFF00 fit exactly, and 0x104 do not.
        const std::uint64_t localStart = dir == 1 ? dst : src;
        if (localStart + transfer > m_localMemorySize && !HostSkipsLocalChecks())
            return Fail("Local memory out of range with given PCI memory area!");
        // Comes before the 0 or 1 checks, so a wrong increment on the local side is reported with
        // this text.
        if ((dir == 1 ? dstIncr : srcIncr) != 1) return Fail("Address increment for local address must be enabled!");
    }
    if (srcIncr > 1) return Fail("Source address increment must have value 0 or 1.");
    if (dstIncr > 1) return Fail("Destination address increment must have value 0 or 1.");
    if (onTrigger > 1) return Fail("Start on trigger must have value 0 or 1.");
    // Set only after all checks, so a refused command leaves the default of 4.
    m_dataSize = static_cast<int>(size);
    // The order of the fields is the layout of the message: eleven 32-bit words and two 64-bit
    // addresses fill the 60 bytes. A new field changes the size given to the writer too.
    return Succeed(516, CPayloadWriter(60).U32(U32(channel)).U64(src).U64(dst).U32(transfer).U32(U32(size)).U32(dir)
                            .U32(repeat).U32(burst).U32(dir == 2 ? 0 : readCmd).U32(dir == 1 ? 0 : writeCmd)
                            .U32(U32(srcIncr)).U32(U32(dstIncr)).U32(U32(onTrigger)).Take());
}

// Takes up to two channels. They fill the two words in the order typed, not by channel number: "2"
// gives 2 and 0, and no argument gives 0 and 0.
int CExerciserCmdParser::ParseDmaAbort(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 0, 2, s)) return 0;
    std::uint32_t ch[2] = {0, 0};
    for (std::size_t i = 0; i < s.n; ++i) {
        ch[i] = U32(s.v[i].num);
        if (ch[i] != 1 && ch[i] != 2) return Failf("Wrong channel number: %u", ch[i]);
    }
    return Succeed(517, CPayloadWriter(8).U32(ch[0]).U32(ch[1]).Take());
}

int CExerciserCmdParser::ParseIntack(const std::string& args) { return ParseNoArguments(args, 509); }

int CExerciserCmdParser::ParseSpecial(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 0, 1, s)) return 0;
    // Without an argument the data word is 0.
    return Succeed(510, CPayloadWriter(4).U32(s.n ? U32(s.v[0].num) : 0).Take());
}

int CExerciserCmdParser::ParseScan(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::D, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 0, 3, s)) return 0;
    // All three flags are on unless given, and arguments replace them from the left: "0" gives 0,
    // 1, 1.
    std::uint32_t flags[3] = {1, 1, 1};
    for (std::size_t i = 0; i < s.n; ++i) {
        if (s.v[i].num > 1) return Fail("Parameter must be 0 or 1 (Disable/Enable).");
        flags[i] = U32(s.v[i].num);
    }
    return Succeed(513, CPayloadWriter(12).U32(flags[0]).U32(flags[1]).U32(flags[2]).Take());
}

// Serves both Ld and Lm, which differ only in the code passed in. The address must lie below the
// local memory size, so with the default of 0x800000 the address 7FFFFF is taken and 800000 is
// refused.
int CExerciserCmdParser::ParseLocalDisplay(const std::string& args, std::uint32_t code) {
    if (LocalMemoryMissing()) return 0;
    static constexpr Conv convs[] = {Conv::X, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 1, 2, s)) return 0;
    const std::uint32_t address = U32(s.v[0].num);
    const std::uint64_t size = s.n > 1 ? s.v[1].num : 4;
    if (address >= m_localMemorySize && !HostSkipsLocalChecks()) return Fail("Address outside Local User Memory Area!");
    if (!ParseDataSize(size)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(code, CPayloadWriter(8).U32(address).U32(U32(size)).Take());
}

// The end address belongs to the range. On an E2 exerciser with 8192 bytes "0 1FFF" covers the
// whole memory and an end of 2000 is refused. The order of start and end is checked even where
// HostSkipsLocalChecks lifts the bounds.
int CExerciserCmdParser::ParseLocalFill(const std::string& args) {
    if (LocalMemoryMissing()) return 0;
    static constexpr Conv convs[] = {Conv::X, Conv::X, Conv::W, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 3, 4, s)) return 0;
    const std::uint32_t start = U32(s.v[0].num), end = U32(s.v[1].num);
    const std::uint64_t size = s.n > 3 ? s.v[3].num : 4;
    if (!CheckRangeOrder(start, end)) return 0;
    if (!HostSkipsLocalChecks()) {
        if (start >= m_localMemorySize) return Fail("Start Address is outside Local User Memory Area!");
        if (end >= m_localMemorySize) return Fail("End Address is outside Local User Memory Area!");
    }
    if (!ParseDataSize(size)) return 0;
    std::uint32_t pattern = 0;
    std::uint64_t value = 0;
    // Comes after the range and size checks because the pattern is judged against them. It gives a
    // kind and a value, and both go into the payload.
    if (!ParsePattern(s.v[2].word, U32(size), start, end, 0, pattern, value)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(521, CPayloadWriter(24).U32(start).U32(end).U32(U32(size)).U32(pattern).U64(value).Take());
}

int CExerciserCmdParser::ParseLocalCopy(const std::string& args) {
    if (LocalMemoryMissing()) return 0;
    static constexpr Conv convs[] = {Conv::X, Conv::X, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 3, 3, s)) return 0;
    const std::uint32_t start = U32(s.v[0].num), end = U32(s.v[1].num), dst = U32(s.v[2].num);
    // A start above the end would make the length wrap.
    if (!CheckRangeOrder(start, end)) return 0;
    // Start needs no check of its own, as it is not above the end. The destination sum is made in
    // 64 bits; in 32 bits a destination near 4 GB would wrap to a small address and pass.
    if (!HostSkipsLocalChecks() &&
        (end >= m_localMemorySize || std::uint64_t{dst} + (end - start) >= m_localMemorySize))
        return Fail("Copy outside Local User Memory Area!");
    m_dataSize = 4;
    // The payload order differs from the typed order: start, destination, then end minus start. "0
    // FF 1000" sends 0, 0x1000 and 0xFF.
    return Succeed(522, CPayloadWriter(12).U32(start).U32(dst).U32(end - start).Take());
}

// Three forms share one 28-byte payload. A host gives a window size, an E2 exerciser only the
// window type, and the others a base, a window type and a shadow address. Fields that a form lacks
// stay 0.
int CExerciserCmdParser::ParseTarget(const std::string& args) {
    std::uint32_t enable = 0, windowType = 0, shadowGiven = 0;
    std::uint64_t base = 0, shadow = 0;
    Scan s;
    if (m_hostMode) {
        static constexpr Conv convs[] = {Conv::D, Conv::W};
        if (!ScanArgs(args, convs, 1, 2, s)) return 0;
        if (s.v[0].num > 1) return Fail("Target disable/enable must have value 0 or 1.");
        enable = U32(s.v[0].num);
        const std::optional<std::uint32_t> size = app::tables::FindTargetWindowSize(s.n > 1 ? s.v[1].word : "64K");
        if (!size) return Fail(app::tables::kIllegalSizeParameter);
        // In host mode the window size travels in the field that holds the base address in the
        // other form.
        base = *size;
    } else {
        std::string_view space = "m";
        if (IsE2()) {
            static constexpr Conv convs[] = {Conv::D, Conv::W};
            if (!ScanArgs(args, convs, 1, 2, s)) return 0;
            if (s.n > 1) space = s.v[1].word;
        } else {
            static constexpr Conv convs[] = {Conv::D, Conv::X64, Conv::W, Conv::X64};
            if (!ScanArgs(args, convs, 1, 4, s)) return 0;
            if (s.n > 1) base = s.v[1].num;
            if (s.n > 2) space = s.v[2].word;
            // The flag tells a shadow address typed as 0 from one that was not given.
            if (s.n > 3) shadow = s.v[3].num, shadowGiven = 1;
        }
        if (s.v[0].num > 1) return Fail("Target disable/enable must have value 0 or 1.");
        enable = U32(s.v[0].num);
        if (space == "m") windowType = 0;
        else if (space == "i") windowType = 1;
        else return Fail("Wrong window type!");
    }
    return Succeed(512, CPayloadWriter(28).U32(enable).U32(windowType).U64(base).U32(shadowGiven).U64(shadow).Take());
}

int CExerciserCmdParser::ParseInterrupt(const std::string& args) {
    // The enable, a blank, then up to four line letters written together.
    static constexpr Conv convs[] = {Conv::D};
    // ScanArgs does not fit here, because the letters form one word of variable length. The number
    // is converted by the scanner, then passed over by hand to reach the letters.
    Scan s;
    std::string letters;
    s.n = exer::ScanArguments(args, convs, s.v);
    if (s.n == 1) {
        std::size_t p = 0;
        while (p < args.size() && exer::IsBlank(args[p])) ++p;
        while (p < args.size() && exer::IsDecDigit(args[p])) ++p;
        while (p < args.size() && exer::IsBlank(args[p])) ++p;
        letters.assign(args, p, std::min<std::size_t>(4, args.size() - p));
    }
    // Letters are only collected after a converted number, so passing this test means that s.v[0]
    // is set and at least one letter follows.
    if (s.n + letters.size() < 2) return Fail("Too few parameters!");
    if (exer::CountTokens(args) > 5) return Fail("Too many parameters!");
    // Only four letters were kept, so a fifth makes the printed text shorter than the input and is
    // refused. Other text after the letters fails in the same way.
    const std::string again = exer::ReprintArguments(convs, s.v, 1) + " " + letters;
    if (!plat::EqualsNoCase(again, exer::TrimBlanks(args))) return Fail("Wrong parameter!");
    std::uint32_t selected[4] = {0, 0, 0, 0};
    for (char c : letters) {
        // The comparison above ignores case, but an upper case letter stops here, as does a blank
        // between letters. A letter given twice simply selects its line again.
        if (c < 'a' || c > 'd') return Fail("Wrong parameters!");
        selected[c - 'a'] = 1;
    }
    const std::uint32_t enable = U32(s.v[0].num);
    CPayloadWriter w(32);
    // Two words for each line, a to d: whether it is selected, then its new state. "1 ac" gives 1
    // 1, 0 0, 1 1, 0 0, and "0 b" gives 0 0, 1 0, 0 0, 0 0, so switching b off differs from
    // leaving it out.
    for (std::uint32_t sel : selected) w.U32(sel).U32(sel ? enable : 0);
    return Succeed(515, w.Take());
}

int CExerciserCmdParser::ParseInterruptExercise(const std::string& args) {
    static constexpr Conv convs[] = {Conv::C, Conv::D, Conv::D, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 1, 4, s)) return 0;
    const char c = s.v[0].ch;
    std::uint32_t line = 0;
    if (c >= 'a' && c <= 'd') line = static_cast<std::uint32_t>(c - 'a' + 1);
    else if (c != '0') return Fail("Wrong interrupt parameter!");
    const std::uint32_t on = s.n > 1 ? U32(s.v[1].num) : 20, off = s.n > 2 ? U32(s.v[2].num) : 30;
    const std::uint32_t repeat = s.n > 3 ? U32(s.v[3].num) : 1;
    if (on == 0) return Fail("Wrong parameter, time_on must at least be 1ms");
    if (off == 0) return Fail("Wrong parameter, time_off must at least be 1ms");
    return Succeed(574, CPayloadWriter(13).U8(line).U32(on).U32(off).U32(repeat).Take());
}

namespace {

constexpr const char* kEnableMessage = "Enable new input or reset to default must have value 0 or 1 (Disable/Enable).";

} // namespace

// opt of the PCI and PCI-X exercisers, and of the PCI-X E2 exerciser (no
// split response; a 0 word and a 0 split word in the payload). Values are
// kept in the PCI-X order: enable, latency timer, SERR, parity, bus width,
// ignore initial latency, split response, master retry.
int CExerciserCmdParser::ParseOptions(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::D, Conv::D, Conv::D, Conv::D, Conv::D, Conv::D, Conv::D};
    const bool e2 = IsE2();
    // The counts include the leading enable: seven for E2, eight for PCI-X and six for PCI, which
    // has neither split response nor master retry as arguments.
    const std::size_t max = e2 ? 7 : IsPcix() ? 8 : 6;
    // Argument position of each value slot (the E2 form has no split response).
    static constexpr std::size_t kSlots[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // 99 lies above any argument count, so slot 6 is never read from the input. Master retry then
    // moves up to argument 6.
    static constexpr std::size_t kE2Slots[8] = {0, 1, 2, 3, 4, 5, 99, 6};
    const std::size_t* slots = e2 ? kE2Slots : kSlots;
    Scan s;
    if (!ScanArgs(args, std::span<const Conv>(convs, max), 1, max, s)) return 0;
    std::uint32_t v[8];
    // An enable of 0 resets to fixed values and takes nothing else. The latency timer becomes 64
    // for PCI-X including E2 and 0 for PCI, and master retry becomes 255.
    if (s.v[0].num == 0) {
        if (s.n > 1) return Fail("Too many parameters!");
        const std::uint32_t reset[8] = {0, IsPcix() ? 64u : 0u, 0, 0, 0, 0, e2 ? 0u : 1u, 255};
        std::copy(std::begin(reset), std::end(reset), v);
    } else if (s.v[0].num == 1) {
        static constexpr std::size_t kOffsets[8] = {0,
                                                    kExerStateLatencyTimer,
                                                    kExerStateSerr,
                                                    kExerStateParity,
                                                    kExerStateBusWidth,
                                                    kExerStateIgnoreInitLatency,
                                                    kExerStateSplitResponse,
                                                    kExerStateMasterRetry};
        // Options left out keep the exerciser's current value. On E2, "1 32" sets the latency
        // timer to 32 and takes the others from the state block. Slot 0 is skipped since the
        // enable itself is not sent, so its offset of 0 is not used.
        for (std::size_t i = 1; i < 8; ++i) v[i] = slots[i] < s.n ? U32(s.v[slots[i]].num) : StateWord(kOffsets[i]);
        if (e2) v[6] = 0;
    } else {
        return Fail(kEnableMessage);
    }
    // These limits apply to the defaults as well, so a value in the state block that is out of
    // range is refused like a typed one.
    if (v[1] > 255) return Fail("Latency timer must be between 0 - 255.");
    if (v[2] > 1) return Fail("Generate SERR must have value 0 or 1 (Disable/Enable).");
    if (v[3] > 1) return Fail("Parity checking must have value 0 or 1 (Disable/Enable).");
    if (v[4] > 2) return Fail("Bus width must have value 0, 1 or 2.");
    if (v[5] > 1) return Fail("Ignore initial latency must have value 0 or 1. (Disable/Enable)");
    if (v[6] > 1) return Fail("Split response enable must have value 0 or 1. (Disable/Enable)");
    if (v[7] > 255) return Fail("Master retry must be between 0 - 255.");
    // Eight words. The sixth tells the two layouts apart: 0 for E2, where the split word after it
    // is 0 too, and 1 for PCI and PCI-X.
    return Succeed(514, CPayloadWriter(32).U32(v[1]).U32(v[2]).U32(v[3]).U32(v[4]).U32(v[5]).U32(e2 ? 0 : 1).U32(v[6])
                            .U32(v[7]).Take());
}

namespace {

// Words of the PCI-X E2 extended options and their codes.
bool DecodeSpeed(std::string_view w, std::uint32_t& code) {
    // B, C and SUB are other spellings of 3, 4 and 6. Case matters.
    if (w == "B" || w == "3") code = 3;
    else if (w == "C" || w == "4") code = 4;
    else if (w == "5") code = 5;
    else if (w == "SUB" || w == "6") code = 6;
    else if (w == "7") code = 7;
    else return false;
    return true;
}
// Turns the stored code back into a word, so a default goes through the same DecodeSpeed as typed
// text. Unknown codes, among them the 0 of a missing state block, read as B.
std::string_view DecodeSpeedWord(std::uint32_t code) {
    switch (code) {
    case 4: return "C";
    case 5: return "5";
    case 6: return "SUB";
    case 7: return "7";
    default: return "B";
    }
}
// The position in the array is the code that goes into the payload, so the order must not change.
constexpr std::string_view kTargetTerms[] = {"SpResp", "Data", "TAbort", "SDtaPhD", "Retry", "DNxtADB"};
bool ForcePar(std::string_view w, std::uint32_t& code) {
    // The code is one above the typed digit, because 0 stands for None: "0" gives 1 and "1" gives
    // 2.
    if (w == "None") code = 0;
    else if (w == "0") code = 1;
    else if (w == "1") code = 2;
    else return false;
    return true;
}
std::string_view ForceParWord(std::uint32_t code) { return code == 1 ? "0" : code == 2 ? "1" : "None"; }

} // namespace

// Checks each value before the count, so a bad value is named even when the line has other faults:
// "1 2 x" complains about retry enable, not about the x. That is why it scans by itself and does
// not call ScanArgs. An enable of 0 sends fixed values and takes no more arguments; with 1, what
// is left out comes from the state block.
int CExerciserCmdParser::ParseE2ExtOptions(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::D, Conv::D, Conv::W, Conv::D, Conv::W,
                                     Conv::W, Conv::D, Conv::W, Conv::W, Conv::D, Conv::D};
    Scan s;
    s.n = exer::ScanArguments(args, convs, s.v);
    // Called only for its message: an empty line gives "Too few parameters!", a first argument
    // that is no number "Wrong parameter!". The comma makes the result 0.
    if (s.n == 0) return CheckArgumentCount(args, 0, 1, 12), 0;
    const std::uint64_t enable = s.v[0].num;
    if (enable > 1) return Fail(kEnableMessage);
    // These starting values are what an enable of 0 sends; with 1 they are all replaced or
    // confirmed below.
    std::uint32_t retryEnable = 1, retryDelay = 0, decode = 3, wait = 4, term = 0, splitOn = 0, splitValue = 0;
    std::uint32_t nextAdb = 1, par = 0, par64 = 0, perr = 0, serr = 0;
    if (enable == 0) {
        if (!CheckArgumentCount(args, s.n, 1, 1)) return 0;
    } else {
        // Defaults: the exerciser's current values.
        std::uint64_t cur[12] = {};
        std::string splitText;
        cur[1] = StateWord(kExerStateRetryEnable);
        cur[2] = StateWord(kExerStateRetryDelay);
        cur[4] = StateByte(kExerStateWaitStates);
        cur[7] = StateWord(kExerStateNextAdbDelay);
        cur[10] = StateWord(kExerStatePerr);
        cur[11] = StateWord(kExerStateSerrAssert);
        const std::string_view decodeDefault = DecodeSpeedWord(StateByte(kExerStateDecodeSpeed));
        const std::uint32_t termCode = StateWord(kExerStateTargetTerm);
        // The stored code is tested before it indexes the array; one above 5 reads as SpResp.
        const std::string_view termDefault = termCode < 6 ? kTargetTerms[termCode] : "SpResp";
        // The default is written as hex text because it passes through the same parsing as a typed
        // value. The string is declared outside the branch so that the views taken from it stay
        // valid.
        if (StateWord(kExerStateSplitErrEnabled)) splitText = plat::Format("%x", StateWord(kExerStateSplitErrValue));
        else splitText = "None";
        auto num = [&](std::size_t i) { return i < s.n ? s.v[i].num : cur[i]; };
        auto word = [&](std::size_t i, std::string_view def) { return i < s.n ? s.v[i].word : def; };

        if (num(1) > 1) return Fail("Retry enable must have value 0 or 1 (Disable/Enable).");
        if (num(2) > 65535) return Fail("Retry delay must be between 0 - 65535.");
        if (!DecodeSpeed(word(3, decodeDefault), decode)) return Fail("Decode speed must be 3-7, 'B', 'C', or 'SUB'.");
        // Applies to the default too. With an empty state block the stored value reads as 0, so
        // "1" alone is refused here.
        if (num(4) < 4 || num(4) > 15) return Fail("Force wait states must be between 4-15.");
        const std::string_view termWord = word(5, termDefault);
        // 6 is one past the last code and marks a word that was not found.
        term = 6;
        for (std::uint32_t i = 0; i < 6; ++i)
            if (termWord == kTargetTerms[i]) term = i;
        if (term == 6)
            return Fail("Force target term must be 'SpResp', 'TAbort', 'SDtaPhD', 'Retry', or 'DNxtADB'.");
        const std::string_view splitWord = word(6, splitText);
        if (splitWord != "None") {
            std::uint64_t v = 0;
            if (!exer::ParseHexText(splitWord, 16, v) || v > 0xFF)
                return Fail("Split Completion Error must be 'None', or a hex value in range 0-FF).");
            // A separate flag is needed because 0 is a valid error value: "0" sends 1 and 0,
            // "None" sends 0 and 0.
            splitOn = 1;
            splitValue = U32(v);
        }
        if (!ForcePar(word(8, ForceParWord(StateWord(kExerStateForcePar))), par))
            return Fail("Force PAR must be 'None', '0'or '1'.");
        if (num(7) < 1 || num(7) > 4095) return Fail("Disconnect on next ADB delay must be between 1 - 4095.");
        if (!ForcePar(word(9, ForceParWord(StateWord(kExerStateForcePar64))), par64))
            return Fail("Force PAR64 must be 'None', '0'or '1'.");
        if (num(10) > 1) return Fail("PERR_assert must have value 0 or 1.");
        if (num(11) > 1) return Fail("SERR_assert must have value 0 or 1.");
        if (!CheckArgumentCount(args, s.n, 1, 12)) return 0;
        retryEnable = U32(num(1));
        retryDelay = U32(num(2));
        wait = U32(num(4));
        nextAdb = U32(num(7));
        perr = U32(num(10));
        serr = U32(num(11));
    }
    // Unlike the check in ScanArgs, this one respects case.
    const std::string again = exer::ReprintArguments(convs, s.v, s.n);
    if (again != exer::TrimBlanks(args)) return Fail("Wrong parameter!");
    // Decode speed and wait states are single bytes, the other eleven fields 32-bit words, the
    // last of them 0; together 46 bytes.
    return Succeed(564, CPayloadWriter(46).U32(retryEnable).U32(retryDelay).U8(decode).U8(wait).U32(term).U32(splitOn)
                            .U32(splitValue).U32(nextAdb).U32(par).U32(par64).U32(perr).U32(serr).U32(0).Take());
}

// Takes up to six groups of type, base and size, and always sends six entries of 20 bytes. A BAR
// that was not given is sent with type 0, base 0 and the size FFFFFFFF.
int CExerciserCmdParser::ParseBar(const std::string& args) {
    static constexpr Conv convs[] = {Conv::W, Conv::X64, Conv::X64, Conv::W, Conv::X64, Conv::X64,
                                     Conv::W, Conv::X64, Conv::X64, Conv::W, Conv::X64, Conv::X64,
                                     Conv::W, Conv::X64, Conv::X64, Conv::W, Conv::X64, Conv::X64};
    Scan s;
    if (!ScanArgs(args, convs, 0, 18, s, true)) return 0;
    // A count that is no multiple of three names no whole BAR.
    if (s.n % 3) return Fail("Wrong parameter!");
    CPayloadWriter w(120);
    for (std::size_t bar = 0; bar < 6; ++bar) {
        if (bar * 3 >= s.n) {
            w.U32(0).U64(0).U64(0xFFFFFFFFu);
            continue;
        }
        const std::string_view type = s.v[bar * 3].word;
        std::uint32_t code = 0;
        if (type == "m") code = 1;
        else if (type == "mn") code = 2;
        else if (type == "m64") code = 3;
        else if (type == "mn64") code = 4;
        else if (type == "i") code = 5;
        else return Fail("Wrong BAR type!");
        const std::uint64_t size = s.v[bar * 3 + 2].num;
        // The size is a mask that must be an unbroken run of ones from bit 0, at least 0xF. For
        // FFF, adding 1 gives 1000 and the AND is 0; for FEF it gives FF0, the AND is FE0, and the
        // mask is refused.
        if (size < 0xF || (size & (size + 1)) != 0) return Fail("All significant bits of the size parameter must be 1!");
        // Clears the base bits under the mask, so a base of 12345 with the size FFF is sent as
        // 12000.
        w.U32(code).U64(s.v[bar * 3 + 1].num & ~size).U64(size);
    }
    return Succeed(568, w.Take());
}

int CExerciserCmdParser::ParseIo(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 1, 2, s)) return 0;
    if (s.v[0].num > 3) return Fail("Port must be between 0 and 3.");
    if (s.n > 1 && s.v[1].num > 1) return Fail("Value must be 0 or 1 (Low/High).");
    // The first word says whether a value was given. "2 0" sends 1, 2, 0; "2" alone sends 0, 2, 1,
    // where the last word is only a filler.
    return Succeed(565, CPayloadWriter(12).U32(s.n > 1 ? 1 : 0).U32(U32(s.v[0].num)).U32(s.n > 1 ? U32(s.v[1].num) : 1)
                            .Take());
}

int CExerciserCmdParser::ParseRetrain(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X, Conv::X, Conv::X, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 2, 4, s)) return 0;
    // Function and extended sync may be left out and are then 0, so "1 0" sends 1, 0, 0, 0. The
    // default function goes through CheckConfigAddress like a typed one.
    const std::uint64_t function = s.n > 2 ? s.v[2].num : 0, sync = s.n > 3 ? s.v[3].num : 0;
    if (!CheckConfigAddress(s.v[0].num, s.v[1].num, function)) return 0;
    if (sync > 1) return Fail("Extended sync must be 0 or 1");
    return Succeed(575, CPayloadWriter(16).U32(U32(s.v[0].num)).U32(U32(s.v[1].num)).U32(U32(function)).U32(U32(sync))
                            .Take());
}

// Makes the checks of ScanArgs by hand to get other messages: a second argument is a "Wrong
// parameter!" here, not one too many.
int CExerciserCmdParser::ParseUserInput(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D};
    const std::size_t tokens = exer::CountTokens(args);
    if (tokens == 0) return Fail("Too few parameters!");
    Scan s;
    s.n = exer::ScanArguments(args, convs, s.v);
    if (s.n != 1 || tokens > 1) return Fail("Wrong parameter!");
    if (exer::ReprintArguments(convs, s.v, 1) != exer::TrimBlanks(args)) return Fail("Wrong parameter!");
    if (s.v[0].num > 1) return Fail("Parameter must be 0 or 1 (Disable/Enable).");
    return Succeed(539, CPayloadWriter(4).U32(U32(s.v[0].num)).Take());
}

// Reads an optional repeat count and then a file name. It works on the text that was only trimmed,
// so zeros in the name survive.
int CExerciserCmdParser::ParseCommandList(std::string_view args) {
    m_code = 0;   // a failed file command leaves no code
    const std::vector<std::string> tokens = args.empty() ? std::vector<std::string>{} : plat::Split(args, ' ');
    std::uint32_t repeat = 1;
    if (!tokens.empty()) {
        bool digits = !tokens[0].empty();
        for (char c : tokens[0]) digits = digits && exer::IsDecDigit(c);
        // The text was not normalised, so leading zeros are removed here. "007" becomes "7", and a
        // lone "0" stays because one digit is always kept.
        std::string_view t = tokens[0];
        while (t.size() > 1 && t[0] == '0') t.remove_prefix(1);
        if (!digits || !exer::ParseDecText(t, repeat)) return Fail("Illegal repeat count!");
    }
    // The name was split at its blanks and is put together again from the second token on: "3 my
    // list.txt" gives 3 repeats and the name "my list.txt".
    std::string name;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (i > 1) name.push_back(' ');
        name += tokens[i];
    }
    if (name.size() > 259) return Fail("File name too long!");
    // An empty name is passed on without asking the file system, so the command also works with a
    // count alone or no arguments, which means one repeat.
    if (!name.empty() && !FileExists(name)) return Fail("File does not exist!");
    return Succeed(552, CPayloadWriter(264).U32(repeat).Text(name, 260).Take());
}
