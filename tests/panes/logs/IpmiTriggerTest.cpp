// Trigger dialog texts to masks and values, and back.
#include "panes/logs/IpmiTrigger.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

using logs::IpmiTriggerTexts;
using logs::TriggerFromTexts;

// Left aligned, the typed byte is the whole first word with its direction bit, so the mask is FF
// and the direction field adds no condition.
TEST(IpmiTrigger, AddressLeftAligned)
{
    IpmiTriggerTexts x;
    x.address = "A1";
    x.direction = "R";   // ignored without right alignment
    const logs::IpmiTrigger t = TriggerFromTexts(x, false);
    EXPECT_EQ(t.dataType, 0x01);
    EXPECT_EQ(t.headMask, 0xFF);
    EXPECT_EQ(t.headValue, 0xA1);
}

// Right aligned, the typed address is the upper seven bits: 50 shifted up is A0, and R adds the
// lowest bit to make A1. Type 0x03 is address and direction together.
TEST(IpmiTrigger, AddressRightAlignedWithDirection)
{
    IpmiTriggerTexts x;
    x.address = "50";
    x.direction = "R";
    logs::IpmiTrigger t = TriggerFromTexts(x, true);
    EXPECT_EQ(t.dataType, 0x03);
    EXPECT_EQ(t.headMask, 0xFF);
    EXPECT_EQ(t.headValue, 0xA1);
    x.direction = "W";
    t = TriggerFromTexts(x, true);
    EXPECT_EQ(t.headValue, 0xA0);
    // With no address left, the direction is the one condition: type 0x02, and a mask that covers
    // bit 0 alone. The small r counts as R.
    x.address.clear();
    x.direction = "r";
    t = TriggerFromTexts(x, true);
    EXPECT_EQ(t.dataType, 0x02);
    EXPECT_EQ(t.headMask, 0x01);
    EXPECT_EQ(t.headValue, 0x01);
}

TEST(IpmiTrigger, GaAndPresentSignals)
{
    IpmiTriggerTexts x;
    // An X is two bits of 1 in the value and none in the mask, so "XXX" gives value 3F and mask 0,
    // which matches whatever event comes.
    logs::IpmiTrigger t = TriggerFromTexts(x, false);   // "XXX"
    EXPECT_EQ(t.event2Mask, 0x00);
    EXPECT_EQ(t.event2Value, 0x3F);
    x.ga = "GPU";
    x.ps0 = "1";
    x.ps1 = "0";
    t = TriggerFromTexts(x, false);
    EXPECT_EQ(t.event2Mask, 0xFF);
    EXPECT_EQ(t.event2Value, 0x46);
    // P in the middle gives mask 0C and value 04, and PS1# adds 80 to both. The two X letters
    // still put 30 and 03 into the value, and the empty PS0# leaves bit 6 clear in mask and value.
    x.ga = "XPX";
    x.ps0.clear();
    x.ps1 = "1";
    t = TriggerFromTexts(x, false);
    EXPECT_EQ(t.event2Mask, 0x8C);
    EXPECT_EQ(t.event2Value, 0x80 | 0x30 | 0x04 | 0x03);
    x.enable = "1";
    t = TriggerFromTexts(x, false);
    EXPECT_EQ(t.event1Mask, 0x01);
    EXPECT_EQ(t.event1Value, 0x01);
}

TEST(IpmiTrigger, ValueAndSwitches)
{
    IpmiTriggerTexts x;
    x.value = "3c";
    x.onData = true;
    x.halt = true;
    const logs::IpmiTrigger t = TriggerFromTexts(x, false);
    EXPECT_EQ(t.dataType, 0x04);
    EXPECT_EQ(t.dataValue, 0x3C);
    EXPECT_TRUE(t.Armed());
    EXPECT_TRUE(t.halt);
    // Halt says what follows a hit and is no condition, so it does not arm the trigger.
    IpmiTriggerTexts off;
    off.halt = true;
    EXPECT_FALSE(TriggerFromTexts(off, false).Armed());
}

TEST(IpmiTrigger, TextsFromTheSettings)
{
    logs::IpmiTrigger t;
    t.dataType = 0x07;
    t.headMask = 0xFF;
    t.headValue = 0xA1;
    t.dataValue = 0x0C;
    // CF leaves out bits 4-5, yet the first letter is expected as G and not X: the letters are
    // read from the value, C6 here, and the mask does not blank them.
    t.event2Mask = 0xCF;
    t.event2Value = 0x46 | 0x80;
    t.event1Mask = 0x01;
    t.event1Value = 0x00;
    IpmiTriggerTexts x = logs::TriggerTexts(t, true);
    EXPECT_EQ(x.address, "50");
    EXPECT_EQ(x.direction, "R");
    EXPECT_EQ(x.value, "0C");
    EXPECT_EQ(x.ga, "GPU");
    EXPECT_EQ(x.ps0, "1");
    EXPECT_EQ(x.ps1, "1");
    EXPECT_EQ(x.enable, "0");
    // The direction bit is still set in dataType, but left aligned it is part of the address byte,
    // so its field stays empty.
    x = logs::TriggerTexts(t, false);
    EXPECT_EQ(x.address, "A1");
    EXPECT_EQ(x.direction, "");
    // The defaults: nothing but "XXX".
    x = logs::TriggerTexts(logs::IpmiTrigger{}, true);
    EXPECT_EQ(x.address, "");
    EXPECT_EQ(x.value, "");
    EXPECT_EQ(x.ga, "XXX");
    EXPECT_EQ(x.ps0, "");
    EXPECT_EQ(x.enable, "");
}

TEST(IpmiTrigger, SettingsRoundTripAndDefaults)
{
    // The process id keeps parallel runs apart, and removing an old file first makes sure that the
    // defaults are what gets read.
    const std::string path = std::filesystem::temp_directory_path() / ("logs65-trigger-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(path);
    {
        plat::SettingsStore store(path);
        const logs::IpmiTrigger d = logs::LoadTrigger(store, "IpmiLog");
        EXPECT_EQ(d.event2Value, 63);
        EXPECT_FALSE(d.Armed());
        logs::IpmiTrigger t;
        t.onEvent2 = true;
        t.event2Mask = 0x30;
        t.event2Value = 0x10;
        t.headValue = 0xA1;
        logs::SaveTrigger(store, "IpmiLog", t);
        // The fallback 9 differs from the expected value, so a key that was not written cannot
        // pass for a stored one.
        EXPECT_EQ(store.GetDword("IpmiLog", "TriggerOnEvent2", 9), 1u);
        EXPECT_EQ(store.GetDword("IpmiLog", "DataTriggerHeadValue", 9), 0xA1u);
        store.SetDword("IpmiLog", "Event1TriggerMask", 0x1FF);   // 8 bits used
        EXPECT_EQ(logs::LoadTrigger(store, "IpmiLog").event1Mask, 0xFF);
        // The stored mask was changed behind the trigger's back just above, so the copy has to
        // follow before the two are compared whole.
        t.event1Mask = 0xFF;
        EXPECT_EQ(logs::LoadTrigger(store, "IpmiLog"), t);
    }
    std::filesystem::remove(path);
}

} // namespace
