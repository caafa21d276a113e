#pragma once
// The four-character status words that the display rotates through once a
// host has identified itself, and the ring of selected words.

#include "plugins/framework/SensorRecord.h"

#include <array>
#include <cstdint>
#include <string>

namespace sim {

class CStatusWords {
public:
    static constexpr int kEntries = 15;
    enum Entry {
        kConn = 0, kVoltage12 = 1, kVoltage14 = 2, kVoltage16 = 3,
        kTempMaxC = 4, kTempMaxF = 5, kTempCC = 6, kTempCF = 7,
        kClock = 8, kBus = 9, kAnalyzer = 10, kChecker = 11, kStatistics = 12,
        kUnit2 = 13, kLinkWidth = 14,
    };

    CStatusWords();

    // Mask bit k selects entry k + 1; nothing selected leaves entry 0 alone.
    void SelectRotation(std::uint32_t mask);
    // The current entry's text; the current entry moves on in the ring.
    std::string Next();
    // true when the updated entry is the only entry of the ring.
    bool UpdateUnitState(std::uint32_t unit, std::uint32_t state);
    void UpdateFromSensors(const SensorRecord& record);
    void SetBusText(std::uint32_t busMode);
    void SetClockText(const std::string& shortText);
    void SetLinkWidthText(std::uint32_t width);

    std::string Text(int entry) const;
    bool InRing(int entry) const;
    int Current() const { return current_; }
    bool OnlyEntry(int entry) const;

private:
    void Set(int entry, const std::string& text);
    void RenderSensorEntry(int entry, const SensorRecord& r);
    static bool SourceDiffers(int entry, const SensorRecord& a, const SensorRecord& b);

    int current_ = 0;
    std::array<std::array<char, 5>, kEntries> text_{};
    std::array<std::uint8_t, kEntries> next_{};
    std::array<bool, kEntries> inRing_{};
    SensorRecord kept_{};
    bool haveRecord_ = false;
};

} // namespace sim
