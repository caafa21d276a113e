/*
 * Keeps two packed texts, the standing one and the one shown now, so that a passing text can later
 * give way to the standing one. The texts and the blink flag share one lock; the pulse count has
 * its own, so counting does not wait for a text update.
 */
#include "plugins/framework/Display.h"

namespace sim {

CDisplay& CDisplay::Instance()
{
    static CDisplay instance;
    return instance;
}

std::uint32_t CDisplay::Pack(const char* text)
{
    if (!text)
        return 0;
    std::uint32_t packed = 0;
    bool ended = false;
    // The first character lands in the top byte: "AB" gives 0x41422020. Once 'ended' is set, text
    // is not read again, as its storage may stop at the terminator.
    for (int i = 0; i < 4; ++i) {
        if (!ended && text[i] == '\0')
            ended = true;
        const std::uint8_t c = ended ? ' ' : static_cast<std::uint8_t>(text[i]);
        packed = (packed << 8) | c;
    }
    return packed;
}

std::string CDisplay::Unpack(std::uint32_t packed)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((packed >> shift) & 0xFF);
        // Zero bytes are dropped, so a packed 0 gives an empty text, while padding spaces stay.
        if (c)
            text += c;
    }
    return text;
}

void CDisplay::Show(const char* text, DisplayMode mode)
{
    std::lock_guard<std::mutex> lock(displayLock_);
    switch (mode) {
    case DisplayMode::Standing:
        standing_ = Pack(text);
        shown_ = standing_;
        break;
    case DisplayMode::Passing:
        shown_ = Pack(text);
        break;
    // The text argument is not read in this mode.
    case DisplayMode::Restore:
        shown_ = standing_;
        break;
    }
}

void CDisplay::PulseIndicator()
{
    std::lock_guard<std::mutex> lock(indicatorLock_);
    ++pulses_;
}

void CDisplay::ToggleBlink()
{
    std::lock_guard<std::mutex> lock(displayLock_);
    blink_ = !blink_;
}

std::uint32_t CDisplay::Standing() const
{
    std::lock_guard<std::mutex> lock(displayLock_);
    return standing_;
}

std::uint32_t CDisplay::Shown() const
{
    std::lock_guard<std::mutex> lock(displayLock_);
    return shown_;
}

unsigned CDisplay::PulseCount() const
{
    std::lock_guard<std::mutex> lock(indicatorLock_);
    return pulses_;
}

bool CDisplay::Blink() const
{
    std::lock_guard<std::mutex> lock(displayLock_);
    return blink_;
}

void CDisplay::Reset()
{
    std::lock_guard<std::mutex> lock(displayLock_);
    // Four spaces, the same as at construction. The pulse count keeps its value.
    standing_ = shown_ = 0x20202020;
    blink_ = false;
}

} // namespace sim
