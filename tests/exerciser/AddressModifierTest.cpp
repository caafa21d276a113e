// The 30 VME address modifiers and the user-defined codes through the
// three lookups: single-cycle (m), transfer with broadcast (w) and without
// (d), by mnemonic and by code.
#include "ExerciserTestSupport.h"

#include "exerciser/ExerciserCmdParser.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Am {
    const char* mnemonic;
    std::uint32_t code;
    bool data64, block, single, broadcast;
};

// The modifier table as the VME command descriptions give it.
constexpr Am kTable[] = {
    {"A64MBLT", 0x00, 1, 1, 0, 0},        {"A64D", 0x01, 0, 0, 1, 0},         {"A64BLT", 0x03, 0, 1, 0, 0},
    {"A64LCK", 0x04, 0, 0, 1, 0},         {"A32LCK", 0x05, 0, 0, 1, 0},       {"A32nMBLT", 0x08, 1, 1, 0, 0},
    {"A32nD", 0x09, 0, 0, 1, 0},          {"A32nP", 0x0A, 0, 0, 1, 0},        {"A32nBLT", 0x0B, 0, 1, 0, 0},
    {"A32sMBLT", 0x0C, 1, 1, 0, 0},       {"A32sD", 0x0D, 0, 0, 1, 0},        {"A32sP", 0x0E, 0, 0, 1, 0},
    {"A32sBLT", 0x0F, 0, 1, 0, 0},        {"A16nD", 0x29, 0, 0, 1, 0},        {"A16LCK", 0x2C, 0, 0, 1, 0},
    {"A16sD", 0x2D, 0, 0, 1, 0},          {"CRCSR", 0x2F, 0, 0, 1, 0},        {"A24LCK", 0x32, 0, 0, 1, 0},
    {"A24nMBLT", 0x38, 1, 1, 0, 0},       {"A24nD", 0x39, 0, 0, 1, 0},        {"A24nP", 0x3A, 0, 0, 1, 0},
    {"A24nBLT", 0x3B, 0, 1, 0, 0},        {"A24sMBLT", 0x3C, 1, 1, 0, 0},     {"A24sD", 0x3D, 0, 0, 1, 0},
    {"A24sP", 0x3E, 0, 0, 1, 0},          {"A24sBLT", 0x3F, 0, 1, 0, 0},      {"A32D64_2eSST", 0x2011, 1, 1, 0, 0},
    {"A64D64_2eSST", 0x2012, 1, 1, 0, 0}, {"A32D64_2eSSTBC", 0x2021, 1, 1, 0, 1},
    {"A64D64_2eSSTBC", 0x2022, 1, 1, 0, 1},
};
static_assert(std::size(kTable) == 30);

std::uint32_t Word(const CExerciserCmdParser& p, std::size_t at) {
    const auto b = p.Payload();
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void CheckModifier(CExerciserCmdParser& p, const std::string& word, const Am& am) {
    SCOPED_TRACE(word);
    // Single-cycle lookup: m <addr> <am> 8 (data size 8 becomes 4).
    ASSERT_EQ(p.ParseCommand("m 1000 " + word + " 8"), am.single ? 1 : 0) << p.GetErrorText();
    if (am.single) {
        EXPECT_EQ(Word(p, 8), am.code);
        EXPECT_EQ(Word(p, 12), 4u);
    } else {
        EXPECT_EQ(p.GetErrorText(), "Invalid address modifier " + word + "!");
    }
    // Transfer without broadcast: d <addr> <am> 4 16 (block length forced to
    // 1 without block transfer; data size 8 with 64-bit data).
    ASSERT_EQ(p.ParseCommand("d 1000 " + word + " 4 16"), am.broadcast ? 0 : 1) << p.GetErrorText();
    if (!am.broadcast) {
        EXPECT_EQ(Word(p, 8), am.code);
        EXPECT_EQ(Word(p, 12), am.data64 ? 8u : 4u);
        EXPECT_EQ(Word(p, 16), am.block ? 16u : 1u);
    } else {
        EXPECT_EQ(p.GetErrorText(), "Invalid address modifier " + word + "!");
    }
    // Transfer with broadcast: w <addr> <am> 2 16 fails exactly for block
    // modifiers without 64-bit data (data size 2 with a block above 1).
    const bool refused = am.block && !am.data64;
    ASSERT_EQ(p.ParseCommand("w 1000 " + word + " 2 16"), refused ? 0 : 1) << p.GetErrorText();
    if (refused) {
        EXPECT_EQ(p.GetErrorText(), "Data size 1 or 2 not allowed when burst length is > 1!");
    } else {
        EXPECT_EQ(Word(p, 8), am.code);
        EXPECT_EQ(Word(p, 12), am.data64 ? 8u : 2u);
        EXPECT_EQ(Word(p, 16), am.block ? 16u : 1u);
    }
}

} // namespace

TEST(ExerciserAddressModifiers, TheThirtyRowsByMnemonicAndCode) {
    exertest::CFakeDocument doc;
    CExerciserCmdParser p(2, 0, 0, &doc);
    for (const Am& am : kTable) {
        CheckModifier(p, am.mnemonic, am);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", am.code);
        CheckModifier(p, hex, am);
        std::snprintf(hex, sizeof hex, "%X", am.code);
        CheckModifier(p, hex, am);
    }
}

TEST(ExerciserAddressModifiers, UserDefinedCodesAreSingleCycleInEveryLookup) {
    exertest::CFakeDocument doc;
    CExerciserCmdParser p(2, 0, 0, &doc);
    for (std::uint32_t code = 0x10; code <= 0x1F; ++code) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", code);
        CheckModifier(p, hex, Am{"", code, false, false, true, false});
    }
    // Codes outside the table and the user range, and mnemonics in another case.
    for (const char* word : {"2", "6", "7", "20", "28", "40", "2013", "12345", "a32sd", "A32SD", "A40D"}) {
        EXPECT_EQ(p.ParseCommand(std::string("w 1000 ") + word), 0) << word;
        EXPECT_EQ(p.GetErrorText(), std::string("Invalid address modifier ") + word + "!");
    }
}
