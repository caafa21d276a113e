/*
 * Keeps the texts, colours and lamps of a status page and measures the space they need; it draws
 * nothing itself. Setters turn incoming values into finished strings, asking the board source anew
 * whenever the wording or the rows depend on the board. ApplyBoardLabels has to run before Layout
 * after a change of board, because Layout measures the labels and texts as they stand.
 */
#include "panes/logs/CurrentStatus.h"

#include "panes/logs/LogFormat.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace logs {

namespace {

// The format must take exactly two 64-bit values. The longest result used here, two 16-digit
// numbers and a dash, is 33 characters and fits the buffer.
std::string Format(const char* format, std::uint64_t a, std::uint64_t b)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Eight digits are the minimum, not a limit: 0x1000 and 0x1FFF give "00001000-00001FFF", while an
// address above 4 GB simply gets wider.
std::string Range8(const char* head, std::uint64_t first, std::uint64_t last)
{
    return std::string(head) + Format("%08" PRIX64 "-%08" PRIX64, first, last);
}

// Padded to 18 characters like the strings of Label, so that the values line up in a fixed-width
// font.
constexpr const char* kMemoryTarget = "Memory Target   : ";
constexpr const char* kIoTarget = "I/O Target      : ";
constexpr const char* kMemorySlave = "Memory Slave    : ";
constexpr const char* kNone = "(None)";

} // namespace

CCurrentStatus::CCurrentStatus(BoardSource board, ExerciserSource exerciserEnabled)
    : board_(std::move(board)), exerciserEnabled_(std::move(exerciserEnabled))
{
    // Serves the first texts only; SetLine asks the board again each time.
    const bool host = Board().IsHostExerciser();
    for (int i = 0; i < kLines; ++i) {
        Line& line = lines_[static_cast<std::size_t>(i)];
        line.text = Label(i, host);
        line.state = 0;
        line.color = kNormalColor;
        line.lamp = kLampGreenOff;
    }
    static constexpr const char* kPciLabels[] = {"A", "B", "C", "D"};
    for (int i = 0; i < kSlots; ++i) {
        Indicator& slot = slots_[static_cast<std::size_t>(i)];
        slot.label = i < 4 ? kPciLabels[i] : "";
        slot.color = LabelColor::kGrayText;
        slot.lamp = kLampGreenOff;
    }
    dma_[0].label = "DMA1";
    dma_[1].label = "DMA2";
    dma_[0].lamp = dma_[1].lamp = kLampGreenOff;   // both in state 2 (done)
}

std::string CCurrentStatus::Label(int index, bool hostExerciser)
{
    switch (index) {
    case 0: return "Analyzer        : ";
    case 1: return "Statistics      : ";
    case 2: return "Protocol Checker: ";
    case 3: return hostExerciser ? "Host Exerciser  : " : "Exerciser       : ";
    default: return {};
    }
}

void CCurrentStatus::SetStatusLine(int index, int state, const std::string& text)
{
    SetLine(index, state, StampedLine(FormatTimeStampNow(timeFormat_), text));
}

void CCurrentStatus::SetLine(int index, int state, const std::string& text)
{
    if (index < 0 || index >= kLines) return;
    // Asked before the lock is taken, so the board source never runs while mutex_ is held.
    const std::string label = Label(index, Board().IsHostExerciser());
    std::lock_guard lock(mutex_);
    Line& line = lines_[static_cast<std::size_t>(index)];
    line.text = label + text;
    line.state = state;
    if (state == 0) line.color = kNormalColor;
    else if (state == 1) line.color = kBlue;
    else if (state == 2) line.color = kRed;
}

void CCurrentStatus::SetModuleBitmap(int index, unsigned bitmapId)
{
    if (index < 0 || index >= kLines) return;
    std::lock_guard lock(mutex_);
    lines_[static_cast<std::size_t>(index)].lamp = bitmapId ? bitmapId : kLampGreenOff;
}

void CCurrentStatus::SetDmaState(int channel, int state)
{
    if (Board().IsHostExerciser()) return;
    // Odd channels go to the first lamp and even ones to the second: channel 1 is "DMA1", channel
    // 2 is "DMA2".
    Indicator& dma = dma_[(channel & 1) ? 0 : 1];
    dma.lamp = state == 0 ? kLampGreenOn : state == 1 ? kLampYellowOn : state == 3 ? kLampRedOn : kLampGreenOff;
}

void CCurrentStatus::SetIndicator(Indicator& slot, bool active)
{
    slot.color = active ? LabelColor::kButtonText : LabelColor::kGrayText;
    slot.lamp = active ? kLampGreenOn : kLampGreenOff;
}

void CCurrentStatus::SetInterruptLines(const std::array<std::uint32_t, 4>& lines)
{
    if (Board().IsHostExerciser()) return;
    // Fills slots 0 to 3 only; slots 4 to 6 keep their state, whereas SetInterruptLevels sets all
    // seven.
    for (std::size_t i = 0; i < lines.size(); ++i) SetIndicator(slots_[i], lines[i] != 0);
}

void CCurrentStatus::SetInterruptLevels(const std::array<std::uint32_t, 7>& levels)
{
    for (std::size_t i = 0; i < levels.size(); ++i) SetIndicator(slots_[i], levels[i] != 0);
}

void CCurrentStatus::SetPcMemoryTarget(const WdSystemMemory_T& memory)
{
    // Handled first because the last address, base plus size minus one, would fall below the base.
    if (memory.size == 0) {
        pcMemoryText_ = "PC Memory Target: (None)";
        return;
    }
    const std::uint64_t base = memory.pciAddress;
    const std::uint64_t end = base + memory.size - 1;
    // The end decides the width of both numbers. Base 0xFFFFF000 with size 0x1000 ends at
    // 0xFFFFFFFF and stays at eight digits; size 0x2000 ends at 0x100000FFF, so both get sixteen.
    if (end >= 0x100000000ull)
        pcMemoryText_ = "PC Memory Target: " + Format("%016" PRIX64 "-%016" PRIX64, base, end);
    else
        pcMemoryText_ = "PC Memory Target: " + Format("%08" PRIX64 "-%08" PRIX64, base & 0xFFFFFFFFu, end & 0xFFFFFFFFu);
}

void CCurrentStatus::SetTargetBars(const TargetBarList& list)
{
    // The exclusive end here: base plus size.
    memoryText_ = std::string(kMemoryTarget) + kNone;
    if (list.memoryTargetEnabled) {
        // The first entry that is not I/O wins and type 0 ends the search. With types 5, 2, 0 the
        // memory row shows the second entry and the I/O row below the first.
        for (const TargetBarEntry& bar : list.bars) {
            if (bar.type == 0) break;
            if (bar.type == 5) continue;
            memoryText_ = Range8(kMemoryTarget, bar.base, bar.base + bar.size);
            break;
        }
    }
    ioText_ = std::string(kIoTarget) + kNone;
    if (list.ioTargetEnabled) {
        for (const TargetBarEntry& bar : list.bars) {
            if (bar.type == 0) break;
            if (bar.type != 5) continue;
            ioText_ = Range8(kIoTarget, bar.base, bar.base + bar.size);
            break;
        }
    }
}

void CCurrentStatus::SetTargetWindows(const TargetWindows& w)
{
    // The end shown here is the last address inside the window: base 0x1000 and size 0x100 give
    // "00001000-000010FF".
    memoryText_ = w.memoryEnabled ? Range8(kMemoryTarget, w.memoryBase, w.memoryBase + w.memorySize - 1)
                                  : std::string(kMemoryTarget) + kNone;
    if (Board().IsHostExerciser()) return;
    ioText_ = w.ioEnabled ? Range8(kIoTarget, w.ioBase, w.ioBase + w.ioSize - 1) : std::string(kIoTarget) + kNone;
}

void CCurrentStatus::SetMemorySlave(const MemorySlave& slave)
{
    // Shares memoryText_ with the memory target, so whichever setter ran last decides what the row
    // says.
    memoryText_ = slave.enabled ? Range8(kMemorySlave, slave.base, slave.base + slave.size - 1)
                                : std::string(kMemorySlave) + kNone;
}

CCurrentStatus::Line CCurrentStatus::GetLine(int index) const
{
    // Returns a copy made under the lock, so the caller can use it while other threads set lines.
    // Unlike the setters, an index outside the range throws std::out_of_range.
    std::lock_guard lock(mutex_);
    return lines_.at(static_cast<std::size_t>(index));
}

void CCurrentStatus::ApplyBoardLabels()
{
    const BoardFacts board = Board();
    // VME is tested first and uses all seven slots for its levels, with a single DMA label. The
    // other boards have at most four labelled slots, so the rest are blanked at the end. A cleared
    // ioText_ is not restored here; the next target setter writes it again.
    if (board.IsVme()) {
        static constexpr const char* kLevels[] = {"1", "2", "3", "4", "5", "6", "7"};
        for (int i = 0; i < kSlots; ++i) slots_[static_cast<std::size_t>(i)].label = kLevels[i];
        ioText_.clear();
        dma_[1].label.clear();
        return;
    }
    static constexpr const char* kPciLabels[] = {"A", "B", "C", "D"};
    if (board.IsHostExerciser()) {
        ioText_.clear();
        dma_[0].label.clear();
        dma_[1].label.clear();
        for (int i = 0; i < 4; ++i) slots_[static_cast<std::size_t>(i)].label.clear();
    } else {
        dma_[0].label = "DMA1";
        dma_[1].label = "DMA2";
        for (int i = 0; i < 4; ++i) slots_[static_cast<std::size_t>(i)].label = kPciLabels[i];
    }
    for (int i = 4; i < kSlots; ++i) slots_[static_cast<std::size_t>(i)].label.clear();
}

// Without the exerciser there are three rows. With it there are eight, or six for a host
// exerciser, which has no I/O and no indicator row. Each text row counts three characters more
// than its text.
CCurrentStatus::Extent CCurrentStatus::Layout(int charWidth) const
{
    Extent e;
    auto add = [&e](std::size_t length) {
        ++e.rows;
        e.widestChars = std::max(e.widestChars, static_cast<int>(length) + 3);
    };
    const bool exerciser = ExerciserEnabled();
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < kLines; ++i)
            if (i < 3 || exerciser) add(lines_[static_cast<std::size_t>(i)].text.size());
    }
    if (exerciser) {
        add(memoryText_.size());
        if (!Board().IsHostExerciser()) {
            add(ioText_.size());
            std::size_t labels = 0;
            for (const Indicator& s : slots_) labels += s.label.size();
            for (const Indicator& d : dma_) labels += d.label.size();
            ++e.rows;
            // The lamps' 138 pixels are converted to characters. Labels A to D, DMA1 and DMA2 are
            // 12 characters, so at 8 pixels each the row needs 12 + 17 + 21 = 50. The max keeps a
            // zero width from dividing by zero.
            const int width = static_cast<int>(labels) + 138 / std::max(1, charWidth) + 21;
            e.widestChars = std::max(e.widestChars, width);
        }
        add(pcMemoryText_.size());
    }
    return e;
}

} // namespace logs
