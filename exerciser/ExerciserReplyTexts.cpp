/*
 * Turns reply payloads and the exerciser's state block into lines of text for display; nothing is
 * written to a window here. The three dump functions work out a start and a label for each line
 * and leave the layout to ItemLines, which swaps bytes into number order and adds the character
 * column. The status report reads the state block field by field and picks its sections by bus
 * type, variant and host mode. Codes outside a name table give an empty or a default text instead
 * of indexing past the table.
 */
#include "exerciser/ExerciserReplyTexts.h"

#include "exerciser/ExerciserStateBlock.h"
#include "platform/Text.h"

#include <cinttypes>
#include <functional>

namespace exer {

namespace {

using plat::Format;

// Any other width, zero included, becomes 4. ItemLines steps by the width and would never finish a
// line with zero.
std::uint32_t NormalWidth(std::uint32_t width) { return width == 1 || width == 2 || width == 8 ? width : 4; }

// Plain ASCII ranges, independent of the locale. Blanks and punctuation count as not printable and
// show as a dot.
bool Printable(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const char* OnOff(std::uint32_t v) { return v ? "On" : "Off"; }

// Lines of items over [lineStart, lineStart + pre + data.size()): the first
// pre bytes are missing (before the dump's start). Items of width bytes,
// perLine bytes a line; a missing byte of an item shows as "..". With fill,
// the items after the data are blanks so that the characters line up.
std::vector<std::string> ItemLines(std::size_t pre, std::uint32_t width, std::span<const std::uint8_t> data,
                                   std::size_t perLine, bool fill,
                                   const std::function<std::string(std::size_t lineOffset)>& label) {
    std::vector<std::string> lines;
    // Offsets run from the start of the first line, not from the data, so byte k of the layout is
    // data[k - pre].
    const std::size_t span = pre + data.size();
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t lineOff = 0; lineOff < span; lineOff += perLine) {
        std::string text = label(lineOff);
        std::string chars;
        for (std::size_t itemOff = lineOff; itemOff < lineOff + perLine; itemOff += width) {
            if (itemOff >= span) {
                if (!fill) break;
                // One blank and two digits a byte, the room a real item takes: 9 columns at width
                // 4.
                text.append(2 * width + 1, ' ');
                continue;
            }
            text.push_back(' ');
            // Runs from the highest byte down, so a little-endian item reads as a number: bytes 78
            // 56 34 12 show as 12345678.
            for (std::size_t j = width; j-- > 0;) {
                const std::size_t k = itemOff + j;
                // With pre 2 and width 4, data AA BB gives the first item "BBAA....": the missing
                // low bytes stand on the right.
                if (k < pre || k >= span) {
                    text += "..";
                } else {
                    const std::uint8_t b = data[k - pre];
                    text.push_back(kHex[b >> 4]);
                    text.push_back(kHex[b & 15]);
                }
            }
            // Characters follow memory order, unlike the digits. Missing bytes add nothing, so the
            // column of a line with a gap is shorter.
            for (std::size_t j = 0; j < width; ++j) {
                const std::size_t k = itemOff + j;
                if (k >= pre && k < span) chars.push_back(Printable(data[k - pre]) ? static_cast<char>(data[k - pre]) : '.');
            }
        }
        text.push_back(' ');
        text += chars;
        lines.push_back(std::move(text));
    }
    return lines;
}

} // namespace

// The first byte is the code. An empty payload and an unknown code both give empty text.
std::string StatusErrorText(std::span<const std::uint8_t> payload) {
    if (payload.empty()) return {};
    switch (payload[0]) {
    case 1: return "Master Abort";
    case 2: return "Target Abort";
    case 3: return "Verify Error";
    case 4: return "Data Parity Abort";
    case 5: return "Address Parity Error";
    case 6: return "System Error";
    case 7: return "Retry Expired";
    case 8: return "Target disconnect";
    case 9: return "Split Completion Error";
    case 10: {
        // This code brings its own text from byte 4 on, ended by a NUL or by the end of the
        // payload.
        std::string text;
        for (std::size_t i = 4; i < payload.size() && payload[i] != 0; ++i) text.push_back(static_cast<char>(payload[i]));
        return text;
    }
    case 13: return "Out of tags";
    case 14: return "Bus Error";
    case 16:
        // The command index counts from zero, so a stored 4 is shown as command 5.
        return Format("Out of DMA desriptors in command %d. This command may only be partially executed. Commands "
                      "below will not be executed.",
                      static_cast<int>(Le32At(payload, 4) + 1));
    default: return {};
    }
}

// The width sets only the least number of digits and does not mask the value: 1FFh at width 1
// gives " 1FF". The leading blank belongs to the text, so values can be joined directly.
std::string ValueText(std::uint32_t width, std::uint64_t value) {
    switch (width) {
    case 1: return Format(" %02" PRIX64, value);
    case 2: return Format(" %04" PRIX64, value);
    case 8: return Format(" %016" PRIX64, value);
    default: return Format(" %08" PRIX64, value);
    }
}

std::vector<std::string> BusDumpLines(std::uint64_t address, std::uint32_t width, std::uint32_t space,
                                      std::span<const std::uint8_t> data) {
    // Has to come before the modulo below, which would divide by zero at width 0.
    width = NormalWidth(width);
    std::uint64_t lineStart = address;
    // An unaligned start is rounded down and the skipped bytes become pre: 1006h at width 8 starts
    // the line at 1000h with pre 6. Widths 2 and 4 round to 4. Spaces 10 and 11 keep the exact
    // address, so their dumps have no gap.
    if (space != 10 && space != 11 && address % width != 0) lineStart = address & ~std::uint64_t(width == 8 ? 7 : 3);
    const std::size_t pre = static_cast<std::size_t>(address - lineStart);
    // The label captures locals by reference, which holds because ItemLines has called it for the
    // last time before it returns.
    return ItemLines(pre, width, data, 16, true,
                     [&](std::size_t off) { return Format("%08" PRIX64 ":", lineStart + off); });
}

std::vector<std::string> LocalDumpLines(std::uint32_t address, std::uint32_t width,
                                        std::span<const std::uint8_t> data) {
    width = NormalWidth(width);
    // No alignment and no fill: the first line starts at the given address, and on a short last
    // line the characters follow the last item directly.
    return ItemLines(0, width, data, 16, false, [&](std::size_t off) {
        // Labels keep 23 bits and wrap: the line after 7FFFF8 is 000008.
        return Format("%08X:", static_cast<unsigned>((address + off) & 0x7FFFFFu));
    });
}

std::string ConfigLocationText(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t reg) {
    return Format("%02X:%02X:%01X:%03X:", bus, device, function, reg);
}

// reg counts dwords, not bytes, so each 16-byte line moves it by 4: register 010 is followed by
// 014.
std::vector<std::string> ConfigDumpLines(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                         std::uint32_t reg, std::span<const std::uint8_t> data) {
    return ItemLines(0, 4, data, 16, true, [&](std::size_t off) {
        return ConfigLocationText(bus, device, function, reg + static_cast<std::uint32_t>(off / 4));
    });
}

std::vector<std::string> SplitCompletionLines(std::uint32_t attribute) {
    // The class is in bits 31-28 and the index in bits 27-20; below follow the lower address in
    // bits 18-12 and the byte count in bits 11-0. 20105010h gives class 2, index 1, address 5 and
    // count 10h.
    const std::uint32_t cls = attribute >> 28, index = (attribute >> 20) & 0xFF;
    static const char* const kClass[] = {"Write Completion", "PCI-X Bridge Error", "Completer Error"};
    std::vector<std::string> lines;
    lines.push_back(Format("Message Class           : %3Xh - %s", cls, cls < 3 ? kClass[cls] : "Reserved"));
    // Index names exist only for classes 0 to 2; for higher classes the bare number is shown.
    if (cls < 3) {
        const char* name = "Reserved";
        if (cls == 0 && index == 0) name = "Normal Completion";
        if (cls == 1 && index < 3) name = index == 0 ? "Master Abort" : index == 1 ? "Target Abort" : "Write Data Parity Error";
        // In class 2 the whole upper half, 80h to FFh, shares one name, while 2 to 7Fh stay
        // reserved.
        if (cls == 2) name = index == 0 ? "Byte Count Out of Range" : index == 1 ? "Split Write Data Parity Error"
                           : index >= 0x80 ? "Device Specific Error" : "Reserved";
        lines.push_back(Format("Message Index           : %3Xh - %s", index, name));
    } else {
        lines.push_back(Format("Message Index           : %3Xh", index));
    }
    lines.push_back(Format("Remaining Lower Address : %3Xh", (attribute >> 12) & 0x7F));
    lines.push_back(Format("Remaining Byte Count    : %3Xh", attribute & 0xFFF));
    return lines;
}

// A state above 4 gives an empty string, not a line with a blank state.
std::string DmaStateLine(int channel, std::uint32_t state) {
    static const char* const kStates[] = {"running", "waiting for trigger", "done", "aborted", "failed"};
    if (state > 4) return {};
    return Format("DMA %d %s", channel, kStates[state]);
}

// Builds the report in the order DMA, target, interrupts, options, user input. Host mode leaves
// out the DMA section, and off VME also the I/O target, the interrupts and the option values,
// though the "Options:" heading stays. The VME branches are tested first, so a VME report keeps
// its interrupts and options in host mode.
std::vector<std::string> StatusReportLines(const CExerciserStateBlock& b, int busType, int variant, bool hostMode) {
    std::vector<std::string> out;
    const bool vme = busType == 2;
    const bool e2 = busType == 1 && variant == 5;
    const auto add = [&](std::string s) { out.push_back(std::move(s)); };

    if (!hostMode) {
        add("DMA:");
        // VME reports one DMA channel, the other buses two.
        for (int channel = 1; channel <= (vme ? 1 : 2); ++channel) {
            const std::size_t base = CExerciserStateBlock::DmaBase(channel);
            const std::uint32_t state = b.U32(base + kDmaState);
            add(Format(" DMA channel %d               : %s", channel,
                       state == 0 ? "Running" : state == 1 ? "Waiting for trigger" : state <= 4 ? "Free" : ""));
            // Only a running or waiting channel has a transfer to describe; a free one ends with
            // its state line.
            if (state > 1) continue;
            static const char* const kPci[] = {"PCI memory to PCI memory", "PCI memory to Local memory",
                                               "Local memory to PCI memory", "No direction"};
            static const char* const kVme[] = {"VME memory to VME memory", "VME memory to Local memory",
                                               "Local memory to VME memory", "No direction"};
            const std::uint32_t dir = b.U32(base + kDmaDirection);
            add(Format("     Source Address          : 0x%01" PRIX64, b.U64(base + kDmaSource)));
            add(Format("     Destination Address     : 0x%01" PRIX64, b.U64(base + kDmaDestination)));
            add(Format("     Transfer Size           : 0x%01X", b.U32(base + kDmaSize)));
            add(Format("     Direction               : %s", dir < 4 ? (vme ? kVme : kPci)[dir] : ""));
            // Zero means repeat without end, not no repeat.
            const std::uint32_t repeat = b.U32(base + kDmaRepeat);
            add(repeat ? Format("     Repeat Count            : %d", static_cast<int>(repeat))
                       : std::string("     Repeat Count            : Forever"));
        }
        add(" ");
    }

    add("Target:");
    // Expects an inclusive end; each caller works it out from what its entry stores.
    const auto range = [](const char* what, std::uint64_t from, std::uint64_t to) {
        return Format("%s%08" PRIX64 "-%08" PRIX64, what, from, to);
    };
    const char* kMem = " Memory Target               : ";
    const char* kIo = " I/O Target                  : ";
    const bool memOn = b.U32(kExerStateMemTarget) != 0, ioOn = b.U32(kExerStateIoTarget) != 0;
    if (e2) {
        bool anyMem = false, anyIo = false;
        // Two passes over the same entries, so that memory ranges come before I/O ranges whatever
        // their order in the block.
        for (std::size_t pass = 0; pass < 2; ++pass) {
            // Entries in order until they cover the six BAR registers; a
            // 64-bit memory entry covers two.
            for (std::size_t index = 0, reg = 0; index < 6 && reg < 6; ++index) {
                const std::size_t entry = kExerStateBars + 20 * index;
                const std::uint32_t type = b.U32(entry);
                const std::uint64_t base = b.U64(entry + 4), last = b.U64(entry + 12);
                if (pass == 0 && memOn && type != 0 && type != 5) {
                    // The entry holds the offset of the last byte, not a size, so nothing is
                    // subtracted: base 10000000h with FFFh gives 10000000-10000FFF.
                    add(range(kMem, base, base + last));
                    anyMem = true;
                }
                if (pass == 1 && ioOn && type == 5) {
                    add(range(kIo, base, base + last));
                    anyIo = true;
                }
                // Advances even for entries that print nothing, since they still occupy registers.
                // Three 64-bit entries fill all six and end the walk after index 2.
                reg += type == 3 || type == 4 ? 2 : 1;
            }
            // Stays inside the loop so that "None" for memory is added before the second pass adds
            // I/O lines.
            if (pass == 0 && !anyMem) add(std::string(kMem) + "None");
        }
        if (!anyIo) add(std::string(kIo) + "None");
    } else if (vme) {
        const std::size_t t = kExerStateVmeTarget;
        if (b.U32(t)) {
            const std::uint64_t base = b.U64(t + 4);
            // Here the block holds a size, hence the minus 1: 1000h bytes at 08000000h end at
            // 08000FFF.
            std::string line = range(kMem, base, base + b.U32(t + 12) - 1);
            if (b.U32(t + 16)) line += ", A64";
            if (b.U32(t + 20)) line += ", A32";
            if (b.U32(t + 24)) line += ", A24";
            if (b.U32(t + 28)) line += ", A16";
            add(line);
        } else {
            add(std::string(kMem) + "None");
        }
    } else {
        const std::size_t m = kExerStateMemTarget, io = kExerStateIoTarget;
        // An enabled target with base address zero is reported as unavailable in host mode only;
        // elsewhere zero is printed as an ordinary base.
        if (hostMode && memOn && b.U64(m + 4) == 0)
            add(std::string(kMem) + "not available on this system");   // a host buffer off the bus
        else
            add(memOn ? range(kMem, b.U64(m + 4), b.U64(m + 4) + b.U32(m + 12) - 1) : std::string(kMem) + "None");
        if (!hostMode)
            add(ioOn ? range(kIo, b.U64(io + 4), b.U64(io + 4) + b.U32(io + 12) - 1) : std::string(kIo) + "None");
    }

    if (vme) {
        add(" ");
        add("Interrupt:");
        // Levels count from 1 but their words from 0, so level 3 is read 8 bytes into the table.
        for (int level = 1; level <= 7; ++level)
            add(Format(" %d                           : %s", level,
                       OnOff(b.U32(kExerStateVmeInterrupts + 4 * static_cast<std::size_t>(level - 1)))));
    } else if (!hostMode) {
        add(" ");
        add("Interrupt:");
        for (int line = 0; line < 4; ++line)
            add(Format(" %c                           : %s", 'A' + line,
                       OnOff(b.U32(kExerStatePciInterrupts + 4 * static_cast<std::size_t>(line)))));
    }

    add(" ");
    add("Options:");
    if (vme) {
        static const char* const kBbsy[] = {"ROR - Release On Request", "RWD - Release When Done",
                                            "ROC - Release On Clear", "RNE - Release Never"};
        static const char* const kSpeed[] = {"VERYSLOW  - 146 MByte/s", "SLOW      - 171 MByte/s",
                                             "MEDIUM    - 205 MByte/s", "FAST      - 256 MByte/s",
                                             "ULTRAFAST - 320 MByte/s"};
        static const char* const kFair[] = {"None", "20 us", "Infinite"};
        const std::uint32_t bbsy = b.U32(kExerStateVmeBbsyRelease), speed = b.U32(kExerStateVme2esstSpeed),
                            fair = b.U32(kExerStateVmeFairness), arb = b.U32(kExerStateVmeArbitration);
        std::uint32_t timeout = b.U32(kExerStateVmeTimeout);
        // A stored zero stands for the longest timeout and is shown as 256 us.
        if (timeout == 0) timeout = 256;
        add(Format(" Bus Level                   : %d", static_cast<int>(b.U32(kExerStateVmeBusLevel))));
        add(Format(" BBSY* Release               : %s", bbsy < 4 ? kBbsy[bbsy] : ""));
        add(Format(" 2eSST Speed                 : %s", speed < 5 ? kSpeed[speed] : ""));
        add(Format(" Fairness Timer              : %s", fair < 3 ? kFair[fair] : ""));
        add(Format(" Arbitration Type            : %s", arb == 0 ? "Round Robin" : arb == 1 ? "Priority" : ""));
        add(Format(" Arbitration Timeout         : %d us", static_cast<int>(timeout)));
    } else if (!hostMode) {
        const std::uint32_t width = b.U32(kExerStateBusWidth);
        add(Format(" Latency timer               : %d", static_cast<int>(b.U32(kExerStateLatencyTimer))));
        add(Format(" Ignore initial latency      : %s", OnOff(b.U32(kExerStateIgnoreInitLatency))));
        add(Format(" Generate SERR#              : %s", OnOff(b.U32(kExerStateSerr))));
        add(Format(" Parity checking             : %s", OnOff(b.U32(kExerStateParity))));
        // Only 1 and 2 force a width; every other value reads as the default.
        add(Format(" Slot bus width control      : %s", width == 1   ? "Force 32 bit"
                                                        : width == 2 ? "Force 64 bit"
                                                                     : "Default slot operation (set on power up)"));
        if (e2) {
            static const char* const kTerm[] = {"SpResp", "Data", "TAbort", "SDtaPhD", "Retry", "DNxtADB"};
            static const char* const kForce[] = {"None", "0", "1"};
            // Decode speed and wait states are read as single bytes, the other options here as
            // u32. Codes other than 4 to 7 show as "B".
            const std::uint8_t speed = b.U8(kExerStateDecodeSpeed);
            const std::uint32_t term = b.U32(kExerStateTargetTerm), par = b.U32(kExerStateForcePar),
                                par64 = b.U32(kExerStateForcePar64);
            // The retry count is shown only while its enable word is set; the branch for other
            // variants prints the count without such a test.
            if (b.U32(kExerStateRetryEnable))
                add(Format(" Master Retry                : %d", static_cast<int>(b.U32(kExerStateMasterRetry))));
            else
                add(Format(" Master Retry                : %s", "Off"));
            add(Format(" Retry Delay                 : %d", static_cast<int>(b.U32(kExerStateRetryDelay))));
            add(Format(" Decode Speed                : %s", speed == 4   ? "C"
                                                            : speed == 5 ? "5"
                                                            : speed == 6 ? "SUB"
                                                            : speed == 7 ? "7"
                                                                         : "B"));
            add(Format(" Initial Wait States         : %d", static_cast<int>(b.U8(kExerStateWaitStates))));
            add(Format(" Target Termination          : %s", term < 6 ? kTerm[term] : ""));
            add(Format(" Disconnext On Next ADB Delay: %d", static_cast<int>(b.U32(kExerStateNextAdbDelay))));
            // The label differs between the two cases: the index appears only when the error is
            // enabled, otherwise the line says "None".
            if (b.U32(kExerStateSplitErrEnabled))
                add(Format(" Split Completion Error Index: %d", static_cast<int>(b.U32(kExerStateSplitErrValue))));
            else
                add(" Split Completion Error      : None");
            add(Format(" Force PAR                   : %s", par < 3 ? kForce[par] : ""));
            add(Format(" Force PAR64                 : %s", par64 < 3 ? kForce[par64] : ""));
            add(Format(" Assert PERR#                : %s", OnOff(b.U32(kExerStatePerr))));
            add(Format(" Assert SERR#                : %s", OnOff(b.U32(kExerStateSerrAssert))));
        } else {
            add(Format(" Split Response              : %s", OnOff(b.U32(kExerStateSplitResponse))));
            add(Format(" Master Retry                : %d", static_cast<int>(b.U32(kExerStateMasterRetry))));
        }
    }

    // Added for every bus type and mode, so the report ends with the user input setting.
    add(" ");
    add("User Input:");
    add(Format(" Required on Test and Compare: %s", OnOff(b.U32(kExerStateUserInput))));
    return out;
}

} // namespace exer
