/*
 * Converts a trigger between mask and value bytes, dialog texts and stored numbers. A clear mask
 * or type bit becomes an empty text or X, and an empty text leaves its bit clear, so both
 * directions agree on which fields count. The two text conversions need the same rightAlign, since
 * it decides whether the address is shifted. Settings hold the raw bytes and don't depend on it.
 */
#include "panes/logs/IpmiTrigger.h"

#include "platform/SettingsStore.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace logs {

// Only the low two bits count, so callers can pass a shifted byte unmasked: 0x24 shifted by 4, 2
// and 0 gives U, P and G.
char GaLetter(unsigned pin)
{
    static constexpr char kLetters[] = {'G', 'P', 'U', 'X'};
    return kLetters[pin & 3];
}

namespace {

std::string Hex2(unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFFu);
    return buffer;
}

// Parsing stops at the first character that isn't a hex digit, and text without digits gives 0.
// Only the low byte is kept, so "1A5" gives 0xA5.
std::uint8_t ReadHex(const std::string& text)
{
    return static_cast<std::uint8_t>(std::strtoul(text.c_str(), nullptr, 16) & 0xFFu);
}

// Empty text marks a bit outside the mask, which keeps it apart from a wanted "0".
std::string Bit(bool maskSet, unsigned value, unsigned bit)
{
    if (!maskSet) return {};
    return ((value >> bit) & 1u) ? "1" : "0";
}

} // namespace

IpmiTriggerTexts TriggerTexts(const IpmiTrigger& t, bool rightAlign)
{
    IpmiTriggerTexts x;
    x.halt = t.halt;
    x.onData = t.onData;
    x.onEvent1 = t.onEvent1;
    x.onEvent2 = t.onEvent2;
    x.onReset = t.onReset;
    // Right-aligned, a head value of 0x41 shows as address "20" with direction "R"; otherwise it
    // shows as "41" and the direction stays empty.
    if (t.dataType & kTriggerAddress) x.address = Hex2(rightAlign ? t.headValue >> 1 : t.headValue);
    if (rightAlign && (t.dataType & kTriggerDirection)) x.direction = (t.headValue & 1) ? "R" : "W";
    if (t.dataType & kTriggerValue) x.value = Hex2(t.dataValue);
    x.ga = "XXX";
    // One masked pair is enough to take all three letters from the value. An unmasked pair still
    // reads X while its value bits are 11, as TriggerFromTexts stores them: mask 0x30 with value
    // 0x1F gives "PXX".
    if (t.event2Mask & 0x3F) {
        x.ga[0] = GaLetter(t.event2Value >> 4);
        x.ga[1] = GaLetter(t.event2Value >> 2);
        x.ga[2] = GaLetter(t.event2Value);
    }
    x.ps1 = Bit(t.event2Mask & 0x80, t.event2Value, 7);
    x.ps0 = Bit(t.event2Mask & 0x40, t.event2Value, 6);
    x.enable = Bit(t.event1Mask & 0x01, t.event1Value, 0);
    return x;
}

IpmiTrigger TriggerFromTexts(const IpmiTriggerTexts& x, bool rightAlign)
{
    IpmiTrigger t;
    // The default of 0x3F has to go, because the pairs are ORed in below and could never lose a
    // bit.
    t.event2Value = 0;
    t.halt = x.halt;
    t.onData = x.onData;
    t.onEvent1 = x.onEvent1;
    t.onEvent2 = x.onEvent2;
    t.onReset = x.onReset;
    if (rightAlign) {
        if (!x.address.empty()) {
            t.dataType |= kTriggerAddress;
            t.headMask |= 0xFE;
            // Doubling frees bit 0 for the direction: "20" becomes 0x40, or 0x41 with "R". The
            // cast drops the top bit of an address above 7F.
            t.headValue |= static_cast<std::uint8_t>(ReadHex(x.address) * 2);
        }
        if (!x.direction.empty()) {
            t.dataType |= kTriggerDirection;
            t.headMask |= 0x01;
            // Any other letter leaves the bit 0 under a set mask, which TriggerTexts shows as "W".
            if (x.direction[0] == 'R' || x.direction[0] == 'r') t.headValue |= 0x01;
        }
    } else if (!x.address.empty()) {
        t.dataType |= kTriggerAddress;
        t.headMask = 0xFF;
        t.headValue |= ReadHex(x.address);
    }
    if (!x.value.empty()) {
        t.dataType |= kTriggerValue;
        t.dataValue = ReadHex(x.value);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = i < x.ga.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(x.ga[i]))) : 'X';
        // The first letter lands in bits 5-4, the second in 3-2 and the third in 1-0. "GPX" gives
        // value 0x07 and mask 0x3C; a missing or unknown letter counts as X.
        const unsigned shift = static_cast<unsigned>(4 - 2 * i);
        unsigned value = 3, mask = 0;
        if (c == 'G') value = 0, mask = 3;
        else if (c == 'P') value = 1, mask = 3;
        else if (c == 'U') value = 2, mask = 3;
        t.event2Mask |= static_cast<std::uint8_t>(mask << shift);
        t.event2Value |= static_cast<std::uint8_t>(value << shift);
    }
    if (!x.ps0.empty()) {
        t.event2Mask |= 0x40;
        // The low bit of the character code is the digit itself for '0' (0x30) and '1' (0x31).
        t.event2Value |= static_cast<std::uint8_t>((static_cast<unsigned char>(x.ps0[0]) & 1u) << 6);
    }
    if (!x.ps1.empty()) {
        t.event2Mask |= 0x80;
        t.event2Value |= static_cast<std::uint8_t>((static_cast<unsigned char>(x.ps1[0]) & 1u) << 7);
    }
    if (!x.enable.empty()) {
        t.event1Mask |= 0x01;
        t.event1Value |= static_cast<std::uint8_t>(static_cast<unsigned char>(x.enable[0]) & 1u);
    }
    return t;
}

// The fallbacks equal the defaults of IpmiTrigger (63 is 0x3F), so an empty section loads as a
// default trigger.
IpmiTrigger LoadTrigger(const plat::SettingsStore& s, std::string_view key)
{
    IpmiTrigger t;
    auto byte = [&](const char* name, std::uint32_t fallback) {
        return static_cast<std::uint8_t>(s.GetDword(key, name, fallback) & 0xFFu);
    };
    t.onData = s.GetDword(key, "TriggerOnData", 0) != 0;
    t.onEvent1 = s.GetDword(key, "TriggerOnEvent1", 0) != 0;
    t.onEvent2 = s.GetDword(key, "TriggerOnEvent2", 0) != 0;
    t.onReset = s.GetDword(key, "TriggerOnReset", 0) != 0;
    t.halt = s.GetDword(key, "HaltOnTrigger", 0) != 0;
    t.event1Mask = byte("Event1TriggerMask", 0);
    t.event1Value = byte("Event1TriggerValue", 0);
    t.event2Mask = byte("Event2TriggerMask", 0);
    t.event2Value = byte("Event2TriggerValue", 63);
    t.dataType = byte("DataTriggerType", 0);
    t.headMask = byte("DataTriggerHeadMask", 0);
    t.headValue = byte("DataTriggerHeadValue", 0);
    t.dataValue = byte("DataTriggerValue", 0);
    return t;
}

// The value names must stay the same as in LoadTrigger, or a setting silently falls back to its
// default.
void SaveTrigger(plat::SettingsStore& s, std::string_view key, const IpmiTrigger& t)
{
    s.SetDword(key, "TriggerOnData", t.onData);
    s.SetDword(key, "TriggerOnEvent1", t.onEvent1);
    s.SetDword(key, "TriggerOnEvent2", t.onEvent2);
    s.SetDword(key, "TriggerOnReset", t.onReset);
    s.SetDword(key, "HaltOnTrigger", t.halt);
    s.SetDword(key, "Event1TriggerMask", t.event1Mask);
    s.SetDword(key, "Event1TriggerValue", t.event1Value);
    s.SetDword(key, "Event2TriggerMask", t.event2Mask);
    s.SetDword(key, "Event2TriggerValue", t.event2Value);
    s.SetDword(key, "DataTriggerType", t.dataType);
    s.SetDword(key, "DataTriggerHeadMask", t.headMask);
    s.SetDword(key, "DataTriggerHeadValue", t.headValue);
    s.SetDword(key, "DataTriggerValue", t.dataValue);
}

} // namespace logs
