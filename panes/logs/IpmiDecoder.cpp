/*
 * Turns a stream of captured bus words into text lines, one word per call of Process. Data words
 * collect in collector_ from a START until the next START or STOP, when DecodeFrame writes them as
 * one line; events and resets give their line at once. Stray words are dropped until synchronised_
 * is set, so a capture that begins mid-frame does not open with errors. TakePrefix marks the first
 * line that meets the trigger, and triggered_ keeps later ones unmarked until SetTrigger or
 * Restart.
 */
#include "panes/logs/IpmiDecoder.h"

#include "panes/logs/LogFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace logs {

namespace {

constexpr const char* kBlankPrefix = "   ";
constexpr const char* kTriggerPrefix = "T  ";

// The attribute lets the compiler check arguments against the format. GCC accepts it here on a
// declaration but not on the definition, hence the separate line.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the full length even when it had to cut, and a negative number on error;
    // the clamp turns these into 255 characters and an empty string.
    return std::string(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// Only bits set in the mask are compared, and a zero mask accepts everything. Mask 0x20 with value
// 0x20 accepts 0x60 and refuses 0x40.
bool MaskMatch(std::uint8_t mask, std::uint8_t value, std::uint8_t low)
{
    return mask == 0 || (mask & low) == (mask & value);
}

} // namespace

int FinalIpmiKind(int kind, std::string_view text)
{
    const bool candidate = kind == kIpmiUnexpected || kind == kIpmiData || kind == kIpmiEvent || kind == kIpmiReset;
    // Relies on the "T  " that TakePrefix puts in front of the text, so a change to that prefix
    // must be made here too.
    return candidate && text.substr(0, 2) == "T " ? kIpmiTriggerLine : kind;
}

bool IpmiKindShown(int kind, const IpmiDisplay& d)
{
    switch (kind) {
    case kIpmiData: return d.showData;
    case kIpmiEvent: return d.showEvent;
    case kIpmiReset: return d.showReset;
    // Trigger lines end up here, so a line already given that kind shows even when data, events
    // and resets are switched off.
    default: return true;
    }
}

std::uint32_t IpmiLineColor(int kind, int result)
{
    switch (kind) {
    case kIpmiUnexpected: return kRed;
    case kIpmiState: return kIpmiDarkBlue;
    case kIpmiData: return result == 0 ? kRed : result == 1 ? kIpmiGreen : result == 2 ? kBlue : kIpmiBlack;
    case kIpmiTriggerLine: return kIpmiOrange;
    default: return kIpmiBlack;
    }
}

std::vector<std::uint16_t> IpmiWordsFromReply(const std::uint8_t* payload, std::size_t length)
{
    std::vector<std::uint16_t> words;
    if (!payload || length < 8) return words;
    const std::uint32_t n = static_cast<std::uint32_t>(payload[4]) | static_cast<std::uint32_t>(payload[5]) << 8 |
                            static_cast<std::uint32_t>(payload[6]) << 16 | static_cast<std::uint32_t>(payload[7]) << 24;
    // The count in bytes 4 to 7, low byte first, is limited to what really arrived, and an odd
    // last byte is dropped: a count of 6 in a reply of 13 bytes leaves 5, hence two words.
    const std::size_t count = std::min<std::size_t>(n, length - 8) / 2;
    words.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        words.push_back(static_cast<std::uint16_t>(payload[8 + 2 * i] | payload[9 + 2 * i] << 8));
    return words;
}

std::string IpmiAddressText(std::uint8_t b, bool rightAlign)
{
    const char* head = nullptr;
    // The order of the tests matters, as each relies on the earlier ones: 0xF8 and above is taken
    // first, which leaves 0xF0 to 0xF7 for the 10-bit addresses.
    if (b == 0x00) head = "General Call Addr  ";
    else if (b == 0x01) head = "START byte         ";
    else if (b <= 0x03) head = "CBUS Addr          ";
    else if (b <= 0x05) head = "Res Diff Bus       ";
    else if (b <= 0x07) head = "Res Future         ";
    else if (b <= 0x0F) head = "Hs-mode m code     ";
    else if (b >= 0xF8) head = "Res Future         ";
    else if (b >= 0xF0) head = "10bit Slave Addr   ";
    if (head) return Printf("%s%02X", head, b);
    // Right-aligned, the address loses its direction bit, which is shown as a letter: 0xA1 reads
    // "50|R". Otherwise the whole byte is printed, "A1".
    if (rightAlign) return Printf("Slave Addr:        %02X|%s", b >> 1, (b & 1) ? "R" : "W");
    return Printf("Slave Addr:          %02X", b);
}

// Rearms the trigger but leaves a frame being collected alone; Restart does the reverse, dropping
// the frame and keeping the trigger settings.
void CIpmiDecoder::SetTrigger(const IpmiTrigger& trigger)
{
    trigger_ = trigger;
    armed_ = trigger.Armed();
    triggered_ = false;
}

void CIpmiDecoder::Restart()
{
    triggered_ = false;
    collector_.clear();
    inside_ = false;
    synchronised_ = false;
}

// A hit uses up the trigger, so this must be called once per line, after the hit is fully decided.
// Both prefixes are three characters wide, which keeps the columns aligned.
const char* CIpmiDecoder::TakePrefix(bool hit)
{
    if (hit && !triggered_) {
        triggered_ = true;
        return kTriggerPrefix;
    }
    return kBlankPrefix;
}

void CIpmiDecoder::Process(std::uint16_t word, std::vector<IpmiLine>& out)
{
    if (!(word & kIpmiControlBit)) {
        if (inside_) collector_.push_back(static_cast<std::uint16_t>(word & 0x1FF));
        else if (synchronised_)
            out.push_back({kIpmiUnexpected, Printf("%sUnknown Data (%04X)", kBlankPrefix, word & 0xFFu)});
        return;
    }
    switch (IpmiCode(word)) {
    case kCodeStart:
        synchronised_ = true;
        // A repeated START ends the running frame and opens the next, so inside_ stays true; even
        // a frame without any word gets its line.
        if (inside_) DecodeFrame(false, out);
        else inside_ = true;
        collector_.clear();
        break;
    case kCodeStop:
        if (inside_) {
            DecodeFrame(true, out);
            inside_ = false;
            collector_.clear();
        } else if (synchronised_) {
            out.push_back({kIpmiUnexpected, Printf("%sUnknown Type (STOP) ", kBlankPrefix)});
        }
        break;
    // Events do not end a frame: collector_ is kept, and the event's line comes out before that of
    // the frame around it.
    case kCodeEnable:
        synchronised_ = true;
        DecodeEvent(word, out);
        break;
    case kCodeGa:
        DecodeEvent(word, out);
        break;
    case kCodeReset: {
        synchronised_ = true;
        const char* prefix = TakePrefix(armed_ && trigger_.onReset);
        out.push_back({kIpmiReset, Printf("%sReset", prefix)});
        break;
    }
    default:
        if (synchronised_) out.push_back({kIpmiUnexpected, Printf("%sUnknown Type (%04X)", kBlankPrefix, word)});
        break;
    }
}

void CIpmiDecoder::DecodeEvent(std::uint16_t word, std::vector<IpmiLine>& out)
{
    const auto low = static_cast<std::uint8_t>(word & 0xFF);
    if (IpmiCode(word) == kCodeEnable) {
        const bool hit = armed_ && trigger_.onEvent1 && MaskMatch(trigger_.event1Mask, trigger_.event1Value, low);
        const char* prefix = TakePrefix(hit);
        out.push_back({kIpmiEvent, Printf("%sEvent |ENABLE#:%d|", prefix, (low >> 5) & 1)});
        return;
    }
    const bool hit = armed_ && trigger_.onEvent2 && MaskMatch(trigger_.event2Mask, trigger_.event2Value, low);
    const char* prefix = TakePrefix(hit);
    std::string ga = "Invalid";
    // Six set bits mean no valid address; otherwise the three characters come from the byte
    // shifted by 4, 2 and 0. Bits 6 and 7 are separate: 0x7F reads "Invalid" with PS0# 1 and PS1#
    // 0.
    if ((low & 0x3F) != 0x3F) ga = {GaLetter(low >> 4), GaLetter(low >> 2), GaLetter(low)};
    out.push_back({kIpmiEvent, Printf("%sEvent |GA:%7s|PS0#:%d|PS1#:%d|", prefix, ga.c_str(), (low >> 6) & 1, (low >> 7) & 1)});
}

void CIpmiDecoder::DecodeFrame(bool endedByStop, std::vector<IpmiLine>& out)
{
    const bool advanced = display_.advancedDecode && static_cast<bool>(advanced_);
    const char* end = endedByStop ? "|STOP |" : "|START|";
    const bool dataTrigger = armed_ && trigger_.onData;
    const std::uint8_t type = trigger_.dataType;
    IpmiLine line;
    std::string body;
    bool hit = false;
    if (collector_.empty()) {
        body = "Data  |START |No Contents";
        line.kind = kIpmiUnexpected;
        // A frame without an address can only meet a data trigger that sets no conditions, type 0.
        hit = dataTrigger && type == 0;
    } else {
        const auto b = static_cast<std::uint8_t>(collector_[0] & 0xFF);
        const char* ack = (collector_[0] & kIpmiNackBit) ? "Nack" : "Ack ";
        const std::string address = IpmiAddressText(b, display_.rightAlign);
        bool dataMatch = false;
        if (collector_.size() >= 2) {
            body = Printf("Data  |START |%s|%s| ", address.c_str(), ack);
            line.kind = kIpmiData;
            // Word 0 is the address, so data starts at 1. The trigger value is looked for even
            // when the advanced decoder replaces the hex bytes.
            for (std::size_t i = 1; i < collector_.size(); ++i) {
                const auto d = static_cast<std::uint8_t>(collector_[i] & 0xFF);
                if (!advanced) body += Printf("%02X ", d);
                if (dataTrigger && (type & kTriggerValue) && d == trigger_.dataValue) dataMatch = true;
            }
        } else {
            body = Printf("Data  |START |%s|%s|No Data", address.c_str(), ack);
            line.kind = kIpmiUnexpected;
        }
        if (dataTrigger) {
            const bool headSet = (type & (kTriggerAddress | kTriggerDirection)) != 0;
            const bool dataSet = (type & kTriggerValue) != 0;
            // The mask picks the bits that count: mask 0xFE with value 0xA0 accepts both 0xA0 and
            // 0xA1, that is, either direction.
            const bool head = headSet && (trigger_.headMask & b) == (trigger_.headValue & trigger_.headMask);
            // When address and value are both asked for, both must match; one alone decides by
            // itself, and with neither, every frame that has an address is a hit.
            hit = headSet && dataSet ? head && dataMatch : headSet ? head : dataSet ? dataMatch : true;
        }
        if (collector_.size() >= 2 && advanced) {
            std::string decoded;
            // The decoder receives the collected words whole, address and acknowledge bits
            // included, not just the data bytes.
            line.result = advanced_(collector_.data(), static_cast<std::uint32_t>(collector_.size()), decoded);
            body += decoded;
        }
    }
    line.text = std::string(TakePrefix(hit)) + body + end;
    const bool advancedUsed = advanced && collector_.size() >= 2;
    // Comes after TakePrefix on purpose: in debug mode a result of 0 uses up the trigger without
    // marking this line, and later hits stay unmarked as well.
    if (advancedUsed && line.result == 0 && debugMode_) triggered_ = true;
    out.push_back(std::move(line));
}

} // namespace logs
