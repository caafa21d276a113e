#pragma once
// The IPMI log's trigger settings, their texts in the trigger dialog and
// the conversions between the two, and their values in the "IpmiLog"
// settings section.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat { class SettingsStore; }

namespace logs {

// Data trigger type bits.
inline constexpr std::uint8_t kTriggerAddress = 0x01;
inline constexpr std::uint8_t kTriggerDirection = 0x02;
inline constexpr std::uint8_t kTriggerValue = 0x04;

struct IpmiTrigger {
    bool onData = false;
    bool onEvent1 = false;
    bool onEvent2 = false;
    bool onReset = false;
    bool halt = false;
    std::uint8_t event1Mask = 0;
    std::uint8_t event1Value = 0;
    std::uint8_t event2Mask = 0;
    std::uint8_t event2Value = 0x3F;
    std::uint8_t dataType = 0;
    std::uint8_t headMask = 0;
    std::uint8_t headValue = 0;
    std::uint8_t dataValue = 0;

    bool Armed() const { return onData || onEvent1 || onEvent2 || onReset; }
    bool operator==(const IpmiTrigger&) const = default;
};

// The trigger dialog's fields.
struct IpmiTriggerTexts {
    bool halt = false, onData = false, onEvent1 = false, onEvent2 = false, onReset = false;
    std::string address, direction, value;
    std::string ga = "XXX";
    std::string ps0, ps1, enable;
};

// The GA letter of a pin value (0 G, 1 P, 2 U, 3 X).
char GaLetter(unsigned pin);

IpmiTriggerTexts TriggerTexts(const IpmiTrigger& trigger, bool rightAlign);
// The trigger rebuilt from the fields (everything cleared first).
IpmiTrigger TriggerFromTexts(const IpmiTriggerTexts& texts, bool rightAlign);

IpmiTrigger LoadTrigger(const plat::SettingsStore& store, std::string_view key);
void SaveTrigger(plat::SettingsStore& store, std::string_view key, const IpmiTrigger& trigger);

} // namespace logs
