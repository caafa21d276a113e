#pragma once
// The IPMI log's word decoder: captured 16-bit words (data words with their
// NACK bit, START, STOP, ENABLE#, GA / present-signal and reset control
// words) become one text line per bus transaction or event, with the line
// kinds and colours of the log and the trigger marks "T  " / "   ".
// One decoder per bar, on the GUI thread.

#include "panes/logs/IpmiTrigger.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace logs {

// Line kinds.
enum IpmiKind : int {
    kIpmiUnexpected = 0,   // unexpected words, transactions without data
    kIpmiState = 1,        // logging state messages
    kIpmiData = 2,         // transactions
    kIpmiEvent = 3,
    kIpmiReset = 4,
    kIpmiTriggerLine = 5,
};

inline constexpr std::uint32_t kIpmiDarkBlue = 0xA80000u;   // RGB 0,0,168
inline constexpr std::uint32_t kIpmiOrange = 0x00C8FFu;     // RGB 255,200,0
inline constexpr std::uint32_t kIpmiGreen = 0x009600u;      // RGB 0,150,0
inline constexpr std::uint32_t kIpmiBlack = 0x000000u;

// Word layout.
inline constexpr std::uint16_t kIpmiControlBit = 0x0200;
inline constexpr std::uint16_t kIpmiNackBit = 0x0100;
inline constexpr unsigned IpmiCode(std::uint16_t word) { return (word >> 10) & 7u; }
enum IpmiCode : unsigned { kCodeStart = 0, kCodeStop = 1, kCodeEnable = 2, kCodeGa = 3, kCodeReset = 4 };

struct IpmiDisplay {
    bool rightAlign = false;
    bool showData = true;
    bool showEvent = true;
    bool showReset = true;
    bool advancedDecode = true;
};

struct IpmiLine {
    int kind = kIpmiUnexpected;
    std::string text;
    int result = -1;   // the advanced decoder's result, -1 without it
};

// The kind a line is added with: 0, 2, 3 or 4 whose text begins "T " is a trigger line.
int FinalIpmiKind(int kind, std::string_view text);
bool IpmiKindShown(int kind, const IpmiDisplay& display);
std::uint32_t IpmiLineColor(int kind, int result);

// The words of a command 314 data reply: N (bytes, offset 4) / 2 words from
// offset 8, only as many as lie inside the payload.
std::vector<std::uint16_t> IpmiWordsFromReply(const std::uint8_t* payload, std::size_t length);

// The address text of a transaction's first byte.
std::string IpmiAddressText(std::uint8_t address, bool rightAlign);

class CIpmiDecoder {
public:
    // The protocol decoding of one transaction (words as collected, the
    // address first); returns the result (colour code), writes text.
    using AdvancedDecode = std::function<int(const std::uint16_t* words, std::uint32_t count, std::string& text)>;

    void SetTrigger(const IpmiTrigger& trigger);   // armed follows, triggered is cleared
    const IpmiTrigger& Trigger() const { return trigger_; }
    void SetDisplay(const IpmiDisplay& display) { display_ = display; }
    const IpmiDisplay& Display() const { return display_; }
    IpmiDisplay& Display() { return display_; }
    void SetAdvancedDecode(AdvancedDecode decode) { advanced_ = std::move(decode); }
    bool HasAdvancedDecode() const { return static_cast<bool>(advanced_); }
    void SetDebugMode(bool on) { debugMode_ = on; }

    // A start or restart of logging: triggered, collector and flags cleared.
    void Restart();

    // One word; the lines it gives are appended to out.
    void Process(std::uint16_t word, std::vector<IpmiLine>& out);

    bool Armed() const { return armed_; }
    bool Triggered() const { return triggered_; }
    bool Synchronised() const { return synchronised_; }
    // Logging is to stop (by the trigger).
    bool StopWanted() const { return triggered_ && (trigger_.halt || debugMode_); }

private:
    void DecodeEvent(std::uint16_t word, std::vector<IpmiLine>& out);
    void DecodeFrame(bool endedByStop, std::vector<IpmiLine>& out);
    const char* TakePrefix(bool hit);

    IpmiTrigger trigger_;
    IpmiDisplay display_;
    AdvancedDecode advanced_;
    bool debugMode_ = false;
    bool armed_ = false;
    bool triggered_ = false;
    bool synchronised_ = false;
    bool inside_ = false;
    std::vector<std::uint16_t> collector_;
};

} // namespace logs
