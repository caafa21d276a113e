// The readers of the instrument's replies: each takes exactly what it needs
// and gives nothing for a payload too short (or of the wrong size).
#include "app/DeviceReplies.h"

#include "comm/DeviceCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Lays the words end to end, four bytes each, so {1, 2, 3} becomes a 12-byte payload with the
// second word at offset 4.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> b(words.size() * 4);
    std::size_t i = 0;
    for (std::uint32_t w : words) qb::comm::WriteLe32(b.data() + 4 * i++, w);
    return b;
}

TEST(DeviceReplies, ShortPayloadsGiveNothing)
{
    const std::vector<std::uint8_t> three = Words({1, 2, 3});
    // The buffer keeps its 12 bytes and only the stated length varies from 0 to 11, so the readers
    // must judge by length alone.
    for (std::uint32_t length = 0; length < 12; ++length) {
        SCOPED_TRACE(length);
        const std::uint8_t* p = length ? three.data() : nullptr;
        EXPECT_EQ(app::ReadProgressReply(p, length).has_value(), false);
        EXPECT_EQ(app::ReadChecksumsReply(p, length, false).has_value(), false);
        // With the flag set, two checksums are enough and 8 bytes pass; without it all three words
        // are required.
        EXPECT_EQ(app::ReadChecksumsReply(p, length, true).has_value(), length >= 8);
        EXPECT_EQ(app::ReadResetIrqOptionReply(p, length).has_value(), length >= 8);
        EXPECT_EQ(app::ReadRunStateReply(p, length).has_value(), length >= 4);
        EXPECT_EQ(app::ReadSensorReply(p, length).has_value(), false);
        // A missing word also reads as 1, so this line cannot tell the two apart; the payload {0}
        // in the last test does.
        EXPECT_EQ(app::ReadLinkEventReply(p, length), 1u);   // the first word is 1, or absent
    }
    EXPECT_FALSE(app::ReadProgressReply(Words({1, 2, 3, 4}).data(), 16));   // exactly three words
    // One spare byte keeps the oversized length below inside the allocation.
    const std::vector<std::uint8_t> sensors(kSensorReadingsSize + 1, 7);
    EXPECT_TRUE(app::ReadSensorReply(sensors.data(), kSensorReadingsSize));
    EXPECT_FALSE(app::ReadSensorReply(sensors.data(), kSensorReadingsSize + 1));
}

TEST(DeviceReplies, ProgressPercentAndText)
{
    // The percentage is done * 100 / total, so 50 of 200 gives 25, and a total of 0 counts as
    // finished. The last row would exceed an int: the expected 2147483520 is 2^31 - 128, the
    // largest float below 2^31. Kind 2 has a percentage but no text.
    const struct { std::uint32_t kind, done, total; int percent; const char* text; } cases[] = {
        {1, 50, 200, 25, "Programming Flash: 25%"},
        {3, 7, 0, 100, "Calculating Checksums: 100%"},
        {2, 1, 1, 100, ""},
        {1, 0xFFFFFFFF, 1, 2147483520, "Programming Flash: 2147483520%"},
    };
    for (const auto& c : cases) {
        const auto b = Words({c.kind, c.done, c.total});
        const auto r = app::ReadProgressReply(b.data(), 12);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->percent, c.percent);
        EXPECT_EQ(r->text, c.text);
    }
}

TEST(DeviceReplies, WordsChecksumsAndRunStates)
{
    const auto b = Words({0x12345678, 0x9ABCDEF0, 0x0F0F0F0F});
    EXPECT_EQ(*app::ReadChecksumsReply(b.data(), 12, false),
              "Halvarex Flash checksums:\n\n Flash 1: 0x12345678\n Flash 2: 0x9ABCDEF0\n Flash 3: 0x0F0F0F0F");
    EXPECT_EQ(*app::ReadChecksumsReply(b.data(), 8, true),
              "Halvarex Flash checksums:\n\n Flash 1: 0x12345678\n Flash 2: 0x9ABCDEF0\n Flash 3: Not present");
    // A first word of 3 comes back as 1, not as the raw value.
    EXPECT_EQ(*app::ReadResetIrqOptionReply(Words({3, 0}).data(), 8), 1);
    EXPECT_EQ(app::ReadLinkEventReply(Words({0}).data(), 4), 0u);

    EXPECT_STREQ(app::FindRunState(HOST_CMD_ANALYZER_STATUS, 2).longText, "Analyzer triggered, sampling...");
    // Codes outside a command's table still yield an entry, as 99 and 0xFFFFFFFF show, whereas a
    // command without run states throws.
    EXPECT_STREQ(app::FindRunState(HOST_CMD_PCHK_STATUS, 99).shortText, "Undefined Error");
    EXPECT_EQ(app::FindRunState(HOST_CMD_STATISTICS_STATUS, 0xFFFFFFFF).kind, 2);
    EXPECT_THROW(app::FindRunState(HOST_CMD_BOARD_INFO, 0), std::invalid_argument);
}

} // namespace
