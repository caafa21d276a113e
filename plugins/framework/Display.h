#pragma once
// The four-character front-panel display and its indicator (process-wide).
// The simulated board has no panel: showing a text only keeps it, under the
// display lock, so that others can read what would be shown.

#include <cstdint>
#include <mutex>
#include <string>

namespace sim {

enum class DisplayMode { Standing = 0, Restore = 1, Passing = 2 };

class CDisplay {
public:
    static CDisplay& Instance();

    // Packs the first four characters (missing ones become spaces; null packs 0).
    static std::uint32_t Pack(const char* text);
    static std::string Unpack(std::uint32_t packed);

    void Show(const char* text, DisplayMode mode);
    void PulseIndicator();
    void ToggleBlink();

    std::uint32_t Standing() const;
    std::uint32_t Shown() const;
    std::string ShownText() const { return Unpack(Shown()); }
    unsigned PulseCount() const;
    bool Blink() const;
    void Reset();

private:
    mutable std::mutex displayLock_;
    mutable std::mutex indicatorLock_;
    std::uint32_t standing_ = 0x20202020;
    std::uint32_t shown_ = 0x20202020;
    bool blink_ = false;
    unsigned pulses_ = 0;
};

} // namespace sim
