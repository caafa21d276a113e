// The texts made of the exerciser's answers: dump lines, split completion
// messages, status error texts and the status report, against lines
// written out by hand.

#include "exerciser/ExerciserReplyTexts.h"
#include "exerciser/ExerciserStateBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Pads an expected bus dump line up to its character column. A missing item costs its hex digits
// plus one separating blank: at width 4 that is 9 characters, so two missing items give 18 and
// three give 27; at width 8 one missing item gives 17.
std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Sixteen bytes fill a line. An item prints its highest-addressed byte first, so at width 2 the
// bytes 00 01 read as 0100, while the character column stays in address order.
TEST(ExerciserDumpLines, WidthsOneTwoFourEight) {
    Bytes letters;
    for (int i = 0; i < 16; ++i) letters.push_back(static_cast<std::uint8_t>('A' + i));
    EXPECT_EQ(exer::BusDumpLines(0x1000, 1, 0, letters),
              Lines{"00001000: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ABCDEFGHIJKLMNOP"});

    // The values 0 to 15 are control characters, so the character column is all dots and the hex
    // digits alone show the byte order.
    Bytes seq;
    for (int i = 0; i < 16; ++i) seq.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(exer::BusDumpLines(0x1000, 2, 0, seq),
              Lines{"00001000: 0100 0302 0504 0706 0908 0B0A 0D0C 0F0E ................"});

    // Two words of four: the two missing items are blanks, the characters line up.
    EXPECT_EQ(exer::BusDumpLines(0x2000, 4, 0, Bytes{0x78, 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89}),
              Lines{"00002000: 12345678 89ABCDEF" + Blanks(18) + " xV4....."});

    // The short last line is padded before the characters but not after them: eight bytes give
    // eight characters and the line ends there.
    EXPECT_EQ(exer::BusDumpLines(0x3000, 8, 0, Bytes{1, 2, 3, 4, 5, 6, 7, 8}),
              Lines{"00003000: 0807060504030201" + Blanks(17) + " ........"});

    // 20 bytes: a full line and a line of one item.
    Bytes twenty(20, 0x30);
    // The second label is 0x10 plus the 16 bytes of the first line. The 4 bytes left over make one
    // item, padded for three missing ones.
    EXPECT_EQ(exer::BusDumpLines(0x10, 4, 0, twenty),
              (Lines{"00000010: 30303030 30303030 30303030 30303030 0000000000000000",
                     "00000020: 30303030" + Blanks(27) + " 0000"}));
}

// The start is rounded down to a multiple of the width: 0x1002 becomes 0x1000 at width 4, and
// 0x1006 becomes 0x1000 at width 8. A byte that was not received prints as two dots in its own
// digit position, so leading gaps stand at the right end of the item. The character column has no
// place for such bytes: two received bytes give two characters.
TEST(ExerciserDumpLines, StartInsideAWordShowsTheWordsLabel) {
    // Two bytes from 0x1002: the word at 0x1000, its two low bytes missing.
    EXPECT_EQ(exer::BusDumpLines(0x1002, 4, 0, Bytes{0xAA, 0xBB}), Lines{"00001000: BBAA...." + Blanks(27) + " .."});
    // Six bytes from 0x1006 with width 8: the eight-byte item at 0x1000.
    EXPECT_EQ(exer::BusDumpLines(0x1006, 8, 0, Bytes{0x41, 0x42}),
              Lines{"00001000: 4241............" + Blanks(17) + " AB"});
    // The count ends inside a word: the missing high bytes come first.
    EXPECT_EQ(exer::BusDumpLines(0x1000, 4, 0, Bytes{1, 2, 3, 4, 5, 6}),
              Lines{"00001000: 04030201 ....0605" + Blanks(18) + " ......"});
}

// Here the label stays 0x1002 and the four bytes form one whole item; with the rounding of the
// test above they would be split over two. The byte 0x22, a quotation mark in ASCII, is expected
// as a dot, so being printable is not enough to appear in the character column.
TEST(ExerciserDumpLines, AddressSpacesTenAndElevenAreNeverAligned) {
    for (std::uint32_t space : {10u, 11u})
        EXPECT_EQ(exer::BusDumpLines(0x1002, 4, space, Bytes{0x11, 0x22, 0x33, 0x44}),
                  Lines{"00001002: 44332211" + Blanks(27) + " ..3D"})
            << space;
}

// Labels are taken modulo 0x800000: 0x800010 shows as 00000010, and the line after 007FFFF0 starts
// again at 00000000. Unlike the bus dump, a short line gets no padding, so one blank separates the
// last item from the characters.
TEST(ExerciserDumpLines, LocalLabelsWrapAtEightMegabytes) {
    EXPECT_EQ(exer::LocalDumpLines(0x800010, 4, Bytes{1, 2, 3, 4}), Lines{"00000010: 04030201 ...."});
    EXPECT_EQ(exer::LocalDumpLines(0x7FFFF0, 4, Bytes(20, 0x61)),
              (Lines{"007FFFF0: 61616161 61616161 61616161 61616161 aaaaaaaaaaaaaaaa",
                     "00000000: 61616161 aaaa"}));
}

// The last part of the label counts four-byte registers, not bytes, so a 16-byte line moves it
// from 004 to 008. Registers print high byte first, as in the bus dump, and 0x40, the at sign,
// shows as a dot.
TEST(ExerciserDumpLines, ConfigurationDumpFourRegistersALine) {
    Bytes regs;
    for (int i = 0; i < 20; ++i) regs.push_back(static_cast<std::uint8_t>(0x40 + i));
    EXPECT_EQ(exer::ConfigDumpLines(1, 2, 3, 4, regs),
              (Lines{"01:02:3:004: 43424140 47464544 4B4A4948 4F4E4D4C .ABCDEFGHIJKLMNO",
                     "01:02:3:008: 53525150" + Blanks(27) + " PQRS"}));
    // The four parts are hexadecimal with fixed widths of 2, 2, 1 and 3 digits, so 0x3F becomes
    // 03F.
    EXPECT_EQ(exer::ConfigLocationText(0xA, 0x1F, 7, 0x3F), "0A:1F:7:03F:");
}

TEST(ExerciserSplitCompletion, ClassesAndIndexNames) {
    // Packs the attribute word: class from bit 28, index from bit 20, lower address from bit 12,
    // byte count from bit 0. The arguments are not masked, so an oversized one would spill into
    // its neighbour. For example attr(5, 0x12, 0x35, 0x123) is 0x51235123.
    const auto attr = [](std::uint32_t cls, std::uint32_t index, std::uint32_t lower, std::uint32_t count) {
        return cls << 28 | index << 20 | lower << 12 | count;
    };
    // Class 5 has no table of index names, so its index line ends after the number. Numbers are
    // right-aligned to three digits before the h.
    EXPECT_EQ(exer::SplitCompletionLines(attr(5, 0x12, 0x35, 0x123)),
              (Lines{"Message Class           :   5h - Reserved", "Message Index           :  12h",
                     "Remaining Lower Address :  35h", "Remaining Byte Count    : 123h"}));
    // The rows sit on the edges of the name tables: the first index without a name in classes 0
    // and 1, and 0x7F against 0x80 in class 2, where Reserved changes to Device Specific Error.
    // The last row fills class and index with ones, which shows that neither field leaks into the
    // other.
    const struct {
        std::uint32_t cls, index;
        const char* line0;
        const char* line1;
    } cases[] = {
        {0, 0, "Message Class           :   0h - Write Completion", "Message Index           :   0h - Normal Completion"},
        {0, 1, "Message Class           :   0h - Write Completion", "Message Index           :   1h - Reserved"},
        {1, 0, "Message Class           :   1h - PCI-X Bridge Error", "Message Index           :   0h - Master Abort"},
        {1, 1, "Message Class           :   1h - PCI-X Bridge Error", "Message Index           :   1h - Target Abort"},
        {1, 2, "Message Class           :   1h - PCI-X Bridge Error",
         "Message Index           :   2h - Write Data Parity Error"},
        {1, 3, "Message Class           :   1h - PCI-X Bridge Error", "Message Index           :   3h - Reserved"},
        {2, 0, "Message Class           :   2h - Completer Error", "Message Index           :   0h - Byte Count Out of Range"},
        {2, 1, "Message Class           :   2h - Completer Error",
         "Message Index           :   1h - Split Write Data Parity Error"},
        {2, 0x7F, "Message Class           :   2h - Completer Error", "Message Index           :  7Fh - Reserved"},
        {2, 0x80, "Message Class           :   2h - Completer Error", "Message Index           :  80h - Device Specific Error"},
        {15, 0xFF, "Message Class           :   Fh - Reserved", "Message Index           :  FFh"},
    };
    for (const auto& c : cases) {
        // Lower address and byte count are zero here because just the class and index lines are
        // compared. The size must be asserted first, since the next lines index the vector.
        const Lines lines = exer::SplitCompletionLines(attr(c.cls, c.index, 0, 0));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], c.line0);
        EXPECT_EQ(lines[1], c.line1);
    }
}

TEST(ExerciserStatusText, EveryStatus) {
    // Indexed by the status byte. A nullptr marks 10 and 16, whose texts depend on the rest of the
    // payload and are checked after the loop; an empty string means the status has no error text.
    // The loop bound of 18 must follow the length of this table.
    const char* texts[] = {"",
                           "Master Abort",
                           "Target Abort",
                           "Verify Error",
                           "Data Parity Abort",
                           "Address Parity Error",
                           "System Error",
                           "Retry Expired",
                           "Target disconnect",
                           "Split Completion Error",
                           nullptr,
                           "",
                           "",
                           "Out of tags",
                           "Bus Error",
                           "",
                           nullptr,
                           ""};
    for (std::uint8_t s = 0; s < 18; ++s) {
        if (!texts[s]) continue;
        // The 9 at offset 4 must not change a fixed text. The status is cast to int for the
        // failure message because a uint8_t would be streamed as a character.
        EXPECT_EQ(exer::StatusErrorText(Bytes{s, 0, 0, 0, 9, 0, 0, 0}), texts[s]) << int(s);
    }
    // A status beyond the table and a payload without even a status byte both give an empty text.
    EXPECT_EQ(exer::StatusErrorText(Bytes{200}), "");
    EXPECT_EQ(exer::StatusErrorText(Bytes{}), "");
    // 10: the text at offset 4, up to its NUL or the end of the payload.
    EXPECT_EQ(exer::StatusErrorText(Bytes{10, 0, 0, 0, 'O', 'k', 0, 'x'}), "Ok");
    // With no NUL the text ends with the payload, and a payload that stops before offset 4 gives
    // an empty text, so a short answer is never read past its end.
    EXPECT_EQ(exer::StatusErrorText(Bytes{10, 0, 0, 0, 'a', 'b'}), "ab");
    EXPECT_EQ(exer::StatusErrorText(Bytes{10, 0}), "");
    // 16 names the descriptor index plus one.
    EXPECT_EQ(exer::StatusErrorText(Bytes{16, 0, 0, 0, 4, 0, 0, 0}),
              "Out of DMA desriptors in command 5. This command may only be partially executed. Commands below will "
              "not be executed.");
}

// The leading blank belongs to the text, so values can be appended one after another. Widths 1, 2,
// 4 and 8 give two digits per byte; the unsupported width 3 takes the eight-digit form.
TEST(ExerciserValueText, FormsByWidth) {
    EXPECT_EQ(exer::ValueText(1, 0xA), " 0A");
    EXPECT_EQ(exer::ValueText(2, 0xA), " 000A");
    EXPECT_EQ(exer::ValueText(4, 0xA), " 0000000A");
    EXPECT_EQ(exer::ValueText(3, 0xA), " 0000000A");
    EXPECT_EQ(exer::ValueText(8, 0xA), " 000000000000000A");
}

// The first argument is the channel number as printed. A state past the last known one, here 5,
// gives an empty line instead of a guess.
TEST(ExerciserDmaLine, States) {
    EXPECT_EQ(exer::DmaStateLine(1, 0), "DMA 1 running");
    EXPECT_EQ(exer::DmaStateLine(2, 1), "DMA 2 waiting for trigger");
    EXPECT_EQ(exer::DmaStateLine(1, 2), "DMA 1 done");
    EXPECT_EQ(exer::DmaStateLine(1, 3), "DMA 1 aborted");
    EXPECT_EQ(exer::DmaStateLine(2, 4), "DMA 2 failed");
    EXPECT_EQ(exer::DmaStateLine(1, 5), "");
}

// ---- Status report

Lines Interrupts(const char* first, std::initializer_list<const char*> states) {
    // Sections of the report are separated by a line holding one blank, not by an empty string.
    Lines l{" ", "Interrupt:"};
    int i = 0;
    for (const char* s : states) {
        // Labels count up from the first character: "A" with four states gives A to D, "1" with
        // seven gives 1 to 7. A label is one character, so a list starting at "1" cannot go past
        // 9.
        std::string label(1, static_cast<char>(first[0] + i++));
        l.push_back(" " + label + "                           : " + s);
    }
    return l;
}

// Joins the sections in order into one list, so the reports are compared as a whole, including
// line order and separators.
Lines Join(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ExerciserStatusReport, Pci) {
    CExerciserStateBlock b;
    b.SetU32(0, 0);
    // The words of DMA channel 1 start here: state at 8, source at 12, destination at 20, size at
    // 28, direction at 32, repeat count at 36, where 0 means forever. Channel 2 repeats the layout
    // 32 bytes on, from offset 40, and is left at its reset state, Free.
    b.SetU32(8, 0);            // DMA 1 running
    b.SetU64(12, 0x1000);
    b.SetU64(20, 0x2000);
    b.SetU32(28, 0x100);
    b.SetU32(32, 1);
    b.SetU32(36, 0);
    b.SetU32(294, 1);          // memory target
    b.SetU64(298, 0x10000000);
    // The report shows the last address inside the window: 0x10000000 + 0x10000 - 1 is 1000FFFF.
    b.SetU32(306, 0x10000);
    // The interrupt lines are consecutive words from offset 370, so setting the first turns on A
    // alone.
    b.SetU32(370, 1);          // line A
    b.SetU32(72, 64);
    b.SetU32(76, 1);
    b.SetU32(84, 2);
    b.SetU32(415, 1);
    const Lines expected = Join({
        {"DMA:", " DMA channel 1               : Running", "     Source Address          : 0x1000",
         "     Destination Address     : 0x2000", "     Transfer Size           : 0x100",
         "     Direction               : PCI memory to Local memory", "     Repeat Count            : Forever",
         " DMA channel 2               : Free", " ", "Target:", " Memory Target               : 10000000-1000FFFF",
         " I/O Target                  : None"},
        Interrupts("A", {"On", "Off", "Off", "Off"}),
        {" ", "Options:", " Latency timer               : 64", " Ignore initial latency      : Off",
         " Generate SERR#              : On", " Parity checking             : Off",
         " Slot bus width control      : Force 64 bit", " Split Response              : Off",
         " Master Retry                : 255", " ", "User Input:", " Required on Test and Compare: On"},
    });
    EXPECT_EQ(exer::StatusReportLines(b, 0, 0, false), expected);
}

TEST(ExerciserStatusReport, PcixE2) {
    CExerciserStateBlock b;   // the reset block: BAR 0 64-bit memory, BAR 2 I/O
    b.SetU32(294, 1);
    b.SetU32(310, 1);
    // A base address register entry takes 20 bytes from offset 174: type at +0, address at +4,
    // mask at +12. The reset mask of entry 0 is 0x1FFF, so the range ends at F0001FFF; entry 1, at
    // 194, has mask 0xFF and ends at 000010FF.
    b.SetU64(174 + 4, 0xF0000000);
    b.SetU64(194 + 4, 0x1000);
    // Only the state is changed. The direction at 64 and the repeat count at 68 keep their reset
    // values 3 and 1, which print as No direction and 1.
    b.SetU32(40, 1);          // DMA 2 waiting, repeat 1, no direction
    const Lines expected = Join({
        {"DMA:", " DMA channel 1               : Free", " DMA channel 2               : Waiting for trigger",
         "     Source Address          : 0x0", "     Destination Address     : 0x0",
         "     Transfer Size           : 0x0", "     Direction               : No direction",
         "     Repeat Count            : 1", " ", "Target:", " Memory Target               : F0000000-F0001FFF",
         " I/O Target                  : 00001000-000010FF"},
        Interrupts("A", {"Off", "Off", "Off", "Off"}),
        {" ", "Options:", " Latency timer               : 0", " Ignore initial latency      : Off",
         " Generate SERR#              : Off", " Parity checking             : Off",
         " Slot bus width control      : Default slot operation (set on power up)",
         " Master Retry                : 255", " Retry Delay                 : 0",
         " Decode Speed                : B", " Initial Wait States         : 0",
         " Target Termination          : SpResp", " Disconnext On Next ADB Delay: 1",
         " Split Completion Error      : None", " Force PAR                   : None",
         " Force PAR64                 : None", " Assert PERR#                : Off",
         " Assert SERR#                : Off", " ", "User Input:", " Required on Test and Compare: Off"},
    });
    EXPECT_EQ(exer::StatusReportLines(b, 1, 5, false), expected);

    // Disabled targets, retry off, the other option words set.
    b.SetU32(294, 0);
    b.SetU32(310, 0);
    // Clearing this word turns retry off although the count of 255 is still stored, so the report
    // must test the switch before it prints the count.
    b.SetU32(104, 0);
    b.SetU32(118, 1);
    b.SetU32(122, 7);
    b.SetU32(130, 2);
    b.SetU32(114, 5);
    const Lines lines = exer::StatusReportLines(b, 1, 5, false);
    // Looks for single lines and ignores their order, since the full layout was compared above.
    // The Split Completion Error Index line was absent there and appears now that an error is
    // selected.
    for (const char* want : {" Memory Target               : None", " I/O Target                  : None",
                             " Master Retry                : Off", " Split Completion Error Index: 7",
                             " Force PAR                   : 1", " Target Termination          : DNxtADB"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
}

TEST(ExerciserStatusReport, Vme) {
    CExerciserStateBlock b;
    b.SetU32(0, 2);
    // On VME the memory window is read from 338 (enabled), 342 (base) and 350 (size), not from the
    // words at 294 used above. The flags at 358 and 366 add the address space names after the
    // range.
    b.SetU32(338, 1);
    b.SetU64(342, 0x8000000);
    b.SetU32(350, 0x1000);
    b.SetU32(358, 1);   // A32
    b.SetU32(366, 1);   // A16
    // Interrupt levels are consecutive words from offset 386 starting with level 1, so level n is
    // at 386 + 4 * (n - 1) and level 3 is 8 bytes on.
    b.SetU32(386 + 8, 1);   // level 3
    b.SetU32(154, 1);
    b.SetU32(162, 2);
    b.SetU32(166, 1);
    const Lines expected = Join({
        {"DMA:", " DMA channel 1               : Free", " ", "Target:",
         " Memory Target               : 08000000-08000FFF, A32, A16"},
        Interrupts("1", {"Off", "Off", "On", "Off", "Off", "Off", "Off"}),
        {" ", "Options:", " Bus Level                   : 3", " BBSY* Release               : RWD - Release When Done",
         " 2eSST Speed                 : FAST      - 256 MByte/s", " Fairness Timer              : Infinite",
         " Arbitration Type            : Priority", " Arbitration Timeout         : 256 us", " ", "User Input:",
         " Required on Test and Compare: Off"},
    });
    EXPECT_EQ(exer::StatusReportLines(b, 2, 0, false), expected);
}

// The host exerciser's window: a buffer at a bus address shows its range;
// one at bus address 0 is a host buffer no device can reach, and shows no
// address; none is None.
TEST(ExerciserStatusReport, HostExerciser) {
    // Allocation and address are separate conditions: the second and third rows both have base 0
    // and differ only in the first field. In the first row 0x10000000 + 0x800000 - 1 gives
    // 107FFFFF.
    const struct {
        std::uint32_t allocated;
        std::uint64_t base;
        const char* line;
    } cases[] = {
        {1, 0x10000000, " Memory Target               : 10000000-107FFFFF"},
        {1, 0, " Memory Target               : not available on this system"},
        {0, 0, " Memory Target               : None"},
    };
    for (const auto& c : cases) {
        CExerciserStateBlock b;
        b.SetU32(294, c.allocated);
        b.SetU64(298, c.base);
        b.SetU32(306, 0x800000);
        // The last argument selects the host form of the report, which has no DMA or interrupt
        // section and leaves the options section empty.
        EXPECT_EQ(exer::StatusReportLines(b, 0, 0, true),
                  (Lines{"Target:", c.line, " ", "Options:", " ", "User Input:", " Required on Test and Compare: Off"}))
            << c.line;
    }
}

TEST(ExerciserStateBlock, ResetDefaults) {
    CExerciserStateBlock b;
    b.Reset();
    const auto& a = b.Array();
    // Reads a little-endian word from the bytes. The top byte is made unsigned before the shift,
    // because a uint8_t promotes to int and 0x80 or more would reach the sign bit.
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(a[at] | a[at + 1] << 8 | a[at + 2] << 16 | std::uint32_t(a[at + 3]) << 24);
    };
    // Every non-zero byte of the reset block, written out from the table.
    std::map<std::size_t, std::uint8_t> want = {
        {0, 5},    {8, 2},    {32, 3},   {36, 1},   {40, 2},   {64, 3},   {68, 1},   {92, 1},   {100, 255},
        {104, 1},  {112, 3},  {126, 1},  {150, 3},  {158, 3},  {171, 1},  {174, 3},  {186, 0xFF}, {187, 0x1F},
        {194, 5},  {206, 0xFF}};
    // Entries 2 to 5 have the full mask 0xFFFFFFFF. The first of these starts at 174 + 40 + 12 =
    // 226, and the last ends at 289.
    for (std::size_t e = 2; e < 6; ++e)
        for (std::size_t k = 0; k < 4; ++k) want[174 + 20 * e + 12 + k] = 0xFF;
    // Offsets missing from the map must be zero, so a new non-zero default fails here until it is
    // added to the table.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], want.count(i) ? want[i] : 0) << "offset " << i;
    EXPECT_EQ(u32(170), 256u);
}

TEST(ExerciserStateBlock, UnalignedWordsAndShortPayloads) {
    CExerciserStateBlock b;
    // 423 bytes is the shortest payload Assign accepts; the word at 419 takes its last four bytes.
    // Offset 415 is odd, so words must be put together from bytes and not read through an aligned
    // pointer.
    std::vector<std::uint8_t> p(423, 0);
    p[415] = 0x78; p[416] = 0x56; p[417] = 0x34; p[418] = 0x12;
    p[419] = 1;
    ASSERT_TRUE(b.Assign(p));
    EXPECT_EQ(b.U32(415), 0x12345678u);
    EXPECT_EQ(b.U32(419), 1u);
    EXPECT_EQ(b.U32(126), 1u);    // delay 0 stored as 1
    EXPECT_EQ(b.U32(170), 256u);  // time-out 0 stored as 256
    const auto before = b.Array();
    // One byte too few is refused. The first CopyIn asks for 44 bytes from offset 4 of a 10-byte
    // payload; the second has enough source bytes but would end at 430, past the block. The 0xEE
    // filling makes a partial copy visible in the comparison with the saved array, so a refused
    // call must leave the block untouched.
    EXPECT_FALSE(b.Assign(std::vector<std::uint8_t>(422, 0xEE)));
    EXPECT_FALSE(b.CopyIn(std::vector<std::uint8_t>(10, 0xEE), 4, 294, 44));
    EXPECT_FALSE(b.CopyIn(std::vector<std::uint8_t>(100, 0xEE), 4, 400, 30));
    EXPECT_EQ(b.Array(), before);
}

} // namespace
