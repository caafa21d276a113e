// The Exerciser Options sheet's groups: which lines OK produces, written
// out by hand from the groups' formats and defaults.
#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/ExerciserStateBlock.h"
#include "exerciser/frame/ExerciserOptionGroups.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using exer::ExerciserOptionValues;
using exer::ExerciserSheetKind;
using Lines = std::vector<std::string>;

// The fields are bus, host flag, variant and system controller flag, in that order. The E2 sheet
// shares bus 1 with PCI-X and differs only by variant 5.
const ExerciserSheetKind kPci{0, false, 0, false};
const ExerciserSheetKind kPcix{1, false, 0, false};
const ExerciserSheetKind kE2{1, false, 5, false};
const ExerciserSheetKind kVme{2, false, 0, true};
const ExerciserSheetKind kHost{0, true, 0, false};

TEST(ExerciserOptionGroups, UnchangedGivesNoLine) {
    const ExerciserOptionValues v;
    // Lines come from comparing the values at opening with those at OK, so passing the same object
    // twice must give nothing for any of the five kinds.
    for (const ExerciserSheetKind& k : {kPci, kPcix, kE2, kVme, kHost}) EXPECT_EQ(exer::OptionLines(k, v, v), Lines{});
}

TEST(ExerciserOptionGroups, BackToDefaultsIsTheShortLine) {
    ExerciserOptionValues opened;
    opened.latencyTimer = 64;
    opened.splitResponse = false;
    const ExerciserOptionValues defaults;
    // Two values changed, yet one short line is enough: when a group ends up at its defaults, "opt
    // 0" replaces the full list of fields.
    EXPECT_EQ(exer::OptionLines(kPcix, opened, defaults), Lines{"opt 0"});
}

TEST(ExerciserOptionGroups, PerformanceLinesPerBus) {
    const ExerciserOptionValues opened;
    ExerciserOptionValues e = opened;
    e.latencyTimer = 32;
    e.parity = true;
    EXPECT_EQ(exer::OptionLines(kPci, opened, e), Lines{"opt 1 32 0 1 0 0"});
    e.latencyTimer = 300;
    e.parity = false;
    // The E2 line keeps only the low byte of the latency timer: 300 is 0x12C, and 0x2C is 44. The
    // other two buses send 300 in full.
    EXPECT_EQ(exer::OptionLines(kE2, opened, e), Lines{"opt 1 44 0 0 0 0 255"});
    // PCI-X ends with split response and master retries, E2 with the retries alone, and PCI with
    // neither.
    EXPECT_EQ(exer::OptionLines(kPcix, opened, e), Lines{"opt 1 300 0 0 0 0 1 255"});
    EXPECT_EQ(exer::OptionLines(kPci, opened, e), Lines{"opt 1 300 0 0 0 0"});
    // On PCI neither split response nor master retries count.
    ExerciserOptionValues r = opened;
    r.masterRetries = 3;
    r.splitResponse = false;
    EXPECT_EQ(exer::OptionLines(kPci, opened, r), Lines{});
    EXPECT_EQ(exer::OptionLines(kPcix, opened, r), Lines{"opt 1 0 0 0 0 0 0 3"});
}

TEST(ExerciserOptionGroups, ExtendedOptionsOfTheE2) {
    ExerciserOptionValues opened;
    opened.waitStates = 6;
    ExerciserOptionValues e = opened;
    e.waitStates = 4;
    // Wait states were opened at 6 and set to 4, the default. The group has changed but is back at
    // its defaults, so the short form is sent.
    EXPECT_EQ(exer::OptionLines(kE2, opened, e), Lines{"optx 0"});
    e.termination = 5;
    e.adbDelay = 12;
    e.splitErrorForced = true;
    // The index is kept as hexadecimal text and reaches the line as typed, without conversion.
    e.splitErrorIndex = "1F";
    e.par = 2;
    e.par64 = 1;
    e.perr = true;
    e.decodeSpeedIndex = 3;
    EXPECT_EQ(exer::OptionLines(kE2, opened, e), Lines{"optx 1 1 0 SUB 4 DNxtADB 1F 12 1 0 1 0"});
    // Not on other buses.
    EXPECT_EQ(exer::OptionLines(kPcix, opened, e), Lines{});
    // The error index only counts while an error is forced.
    ExerciserOptionValues idx = opened;
    idx.splitErrorIndex = "5";
    // The index differs from the opened one, but no error is forced, so the group counts as
    // unchanged.
    EXPECT_EQ(exer::OptionLines(kE2, opened, idx), Lines{});
}

TEST(ExerciserOptionGroups, VmeGroups) {
    const ExerciserOptionValues opened;
    ExerciserOptionValues e = opened;
    e.busLevel = 1;
    e.bbsyRelease = 1;
    EXPECT_EQ(exer::OptionLines(kVme, opened, e), Lines{"opt 1 1 RWD FAST 0"});
    e.busLevel = 2;
    EXPECT_EQ(exer::OptionLines(kVme, opened, e), Lines{"opt 1 2 RWD FAST 0"});
    ExerciserOptionValues sc = opened;
    sc.arbitration = 1;
    sc.arbitrationTimeout = 10;
    EXPECT_EQ(exer::OptionLines(kVme, opened, sc), Lines{"optx 1 p 10"});
    ExerciserSheetKind noController = kVme;
    noController.systemController = false;
    // Arbitration and its timeout changed, yet a board that is not system controller gets no optx
    // line.
    EXPECT_EQ(exer::OptionLines(noController, opened, sc), Lines{});
    ExerciserOptionValues odd = opened;
    odd.bbsyRelease = 9;   // outside the list: the first text
    odd.speed2esst = 9;
    // An index outside its list falls back to the first entry, not to the default: the untouched
    // speed above prints FAST, while the invalid one prints VERYSLOW.
    EXPECT_EQ(exer::OptionLines(kVme, opened, odd), Lines{"opt 1 3 ROR VERYSLOW 0"});
}

TEST(ExerciserOptionGroups, UserInputAndOrder) {
    const ExerciserOptionValues opened;
    ExerciserOptionValues e = opened;
    e.requireUserInput = true;
    e.serr = true;
    e.waitStates = 8;
    // The order is fixed: performance, then user input, then the extended options. The host sheet
    // is given the same changes but sends only the user input line.
    EXPECT_EQ(exer::OptionLines(kE2, opened, e), (Lines{"opt 1 0 1 0 0 0 255", "user_input 1", "optx 1 1 0 B 8 SpResp None 1 None None 0 0"}));
    EXPECT_EQ(exer::OptionLines(kHost, opened, e), Lines{"user_input 1"});
}

TEST(ExerciserOptionGroups, PageChecks) {
    EXPECT_EQ(exer::ClampWaitStates(2), 4u);
    EXPECT_EQ(exer::ClampWaitStates(20), 15u);
    EXPECT_EQ(exer::ClampWaitStates(9), 9u);
    EXPECT_EQ(exer::ClampAdbDelay(0), 1u);
    EXPECT_EQ(exer::ClampAdbDelay(5000), 4095u);
    EXPECT_EQ(exer::ErrorIndexOnLeave(""), "0");
    EXPECT_EQ(exer::ErrorIndexOnLeave("A"), "A");
    ExerciserOptionValues v;
    v.adbDelay = 0;
    v.waitStates = 2;
    // Stored values may lie outside what the page accepts. They are brought into range when it
    // opens, so a delay of 0 shows as 1 and 2 wait states show as 4.
    const ExerciserOptionValues shown = exer::PageValuesOnOpening(v);
    EXPECT_EQ(shown.adbDelay, 1u);
    EXPECT_EQ(shown.waitStates, 4u);
}

TEST(ExerciserOptionGroups, ValuesFromTheStateBlock) {
    // The block starts zeroed, so fields that are not written below read as 0.
    std::array<std::uint8_t, kExerStateBlockSize> b{};
    exer::PutLe32(b, kExerStateLatencyTimer, 77);
    exer::PutLe32(b, kExerStateMasterRetry, 9);
    // Decode speed and wait states are single bytes, while the other fields written here are
    // 32-bit little-endian. The raw value 6 is translated to list position 3, not copied.
    b[kExerStateDecodeSpeed] = 6;   // subtractive
    b[kExerStateWaitStates] = 7;
    // Stored as a number but handed to the page as hexadecimal text, so 0x1F must come back as
    // "1F".
    exer::PutLe32(b, kExerStateSplitErrValue, 0x1F);
    exer::PutLe32(b, kExerStateVmeBbsyRelease, 2);
    exer::PutLe32(b, kExerStateUserInput, 1);
    const ExerciserOptionValues v = exer::OptionsFromState(b);
    EXPECT_EQ(v.latencyTimer, 77u);
    EXPECT_EQ(v.masterRetries, 9u);
    EXPECT_EQ(v.decodeSpeedIndex, 3u);
    EXPECT_EQ(v.waitStates, 7u);
    EXPECT_EQ(v.splitErrorIndex, "1F");
    EXPECT_EQ(v.bbsyRelease, 2u);
    EXPECT_TRUE(v.requireUserInput);
}

TEST(ExerciserOptionGroups, PagesPerKind) {
    using P = std::vector<std::string>;
    EXPECT_EQ(exer::OptionPages(kPci), (P{"Performance", "User Input", "Output Settings"}));
    EXPECT_EQ(exer::OptionPages(kE2), (P{"Performance", "Protocol Violations/Overrides", "User Input", "Output Settings"}));
    EXPECT_EQ(exer::OptionPages(kVme), (P{"VME Performance", "System Controller", "User Input", "Output Settings"}));
    ExerciserSheetKind plainVme = kVme;
    // The system controller page depends on this flag and not on the bus alone; the rest of the
    // VME sheet keeps its order.
    plainVme.systemController = false;
    EXPECT_EQ(exer::OptionPages(plainVme), (P{"VME Performance", "User Input", "Output Settings"}));
    EXPECT_EQ(exer::OptionPages(kHost), (P{"User Input", "Output Settings"}));
}

} // namespace
