#pragma once
// The rows of the Current Status page: the four function lines (analyzer,
// statistics, protocol checker, exerciser) with state, colour and lamp, the
// interrupt and DMA lamps, the exerciser's target windows and the host PC
// memory window, and the layout (rows and widest row in characters).
// The function lines are guarded by a lock; everything else belongs to the
// GUI thread.

#include "comm/WdSystemMemory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace logs {

// Lamp bitmaps.
enum Lamp : unsigned {
    kLampGreenOff = 225,
    kLampGreenOn = 226,
    kLampRedOff = 227,
    kLampRedOn = 228,
    kLampYellowOff = 229,
    kLampYellowOn = 230,
};

// What the page needs of the connected board.
struct BoardFacts {
    std::int32_t busType = 5;            // 0 PCI, 1 PCI-X, 2 VME, 4 PCI Express, 5 none
    std::int32_t adapterType = -1;
    std::uint32_t capabilityFlags = 0;
    bool IsVme() const { return busType == 2; }
    bool IsHostExerciser() const { return (capabilityFlags & 0x20000000u) != 0; }
};

// The exerciser's target BAR list as the page reads it.
struct TargetBarEntry {
    std::uint32_t type = 0;   // 0 no further entries, 5 I/O, any other memory
    std::uint64_t base = 0;
    std::uint64_t size = 0;
};
struct TargetBarList {
    std::array<TargetBarEntry, 6> bars{};
    std::uint32_t memoryTargetEnabled = 0;
    std::uint32_t ioTargetEnabled = 0;
};

struct TargetWindows {
    std::uint32_t memoryEnabled = 0;
    std::uint64_t memoryBase = 0;
    std::uint32_t memorySize = 0;
    std::uint32_t ioEnabled = 0;
    std::uint64_t ioBase = 0;
    std::uint32_t ioSize = 0;
};

struct MemorySlave {
    std::uint32_t enabled = 0;
    std::uint64_t base = 0;
    std::uint32_t size = 0;
};

// Colours of the indicator labels.
enum class LabelColor { kButtonText, kGrayText };

class CCurrentStatus {
public:
    static constexpr int kLines = 4;
    static constexpr int kSlots = 7;

    struct Line {
        std::string text;
        int state = 0;
        std::uint32_t color = 0xFF000000u;   // kNormalColor
        unsigned lamp = kLampGreenOff;
    };
    struct Indicator {
        std::string label;
        LabelColor color = LabelColor::kGrayText;
        unsigned lamp = kLampGreenOff;
    };

    using BoardSource = std::function<BoardFacts()>;
    using ExerciserSource = std::function<bool()>;
    explicit CCurrentStatus(BoardSource board = {}, ExerciserSource exerciserEnabled = {});

    static std::string Label(int index, bool hostExerciser);

    void SetTimeFormat(const std::string& format) { timeFormat_ = format; }
    const std::string& TimeFormat() const { return timeFormat_; }

    // Time stamp (the page's format), one blank and the text.
    void SetStatusLine(int index, int state, const std::string& text);
    // Label and text; indexes outside 0 to 3 are ignored. State 0 normal,
    // 1 blue, 2 red, any other keeps the colour.
    void SetLine(int index, int state, const std::string& text);
    // Id 0 means the dark green lamp.
    void SetModuleBitmap(int index, unsigned bitmapId);
    void SetDmaState(int channel, int state);
    void SetInterruptLines(const std::array<std::uint32_t, 4>& lines);
    void SetInterruptLevels(const std::array<std::uint32_t, 7>& levels);
    void SetPcMemoryTarget(const WdSystemMemory_T& memory);
    void SetTargetBars(const TargetBarList& list);
    void SetTargetWindows(const TargetWindows& windows);
    void SetMemorySlave(const MemorySlave& slave);

    Line GetLine(int index) const;
    const Indicator& Slot(int index) const { return slots_.at(static_cast<std::size_t>(index)); }
    const Indicator& Dma(int index) const { return dma_.at(static_cast<std::size_t>(index)); }
    const std::string& MemoryText() const { return memoryText_; }
    const std::string& IoText() const { return ioText_; }
    const std::string& PcMemoryText() const { return pcMemoryText_; }

    // The labels as the board shows them (done before each paint).
    void ApplyBoardLabels();

    // Rows and widest row (characters) of the page; charWidth in pixels for
    // the lamps of the indicator row.
    struct Extent {
        int rows = 0;
        int widestChars = 0;
    };
    Extent Layout(int charWidth) const;

    bool ExerciserEnabled() const { return exerciserEnabled_ ? exerciserEnabled_() : false; }
    BoardFacts Board() const { return board_ ? board_() : BoardFacts{}; }

private:
    static void SetIndicator(Indicator& slot, bool active);

    BoardSource board_;
    ExerciserSource exerciserEnabled_;
    mutable std::mutex mutex_;   // the function lines
    std::array<Line, kLines> lines_{};
    std::array<Indicator, kSlots> slots_{};
    std::array<Indicator, 2> dma_{};
    std::string memoryText_ = "Target Memory   : (Unknown)";
    std::string ioText_ = "Target I/O      : (Unknown)";
    std::string pcMemoryText_ = "PC Target Memory: (Unknown)";
    std::string timeFormat_ = "%X";
};

} // namespace logs
