/*
 * Turns exerciser mode, status values and target windows into plain data: pane lists, lamp ids,
 * texts and click actions, with no widget in sight. The frame builds its bar from the pane list,
 * then feeds later status through the text and lamp functions, and passes double clicks back here
 * to learn which command line or window they call for. All is stateless but CExecuteLed, which
 * remembers state, lamp and timer between calls and relies on its owner to carry out the timer
 * starts and stops it asks for.
 */
#include "exerciser/frame/ExerciserStatusPanes.h"

#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ExerciserFrameRules.h"

#include <cstdio>

namespace exer {

namespace {

// Eight hex digits are a minimum, so a 64-bit address widens the text instead of being cut; two of
// 16 digits still fit the buffer.
std::string Range(std::uint64_t from, std::uint64_t to) {
    char b[64];
    std::snprintf(b, sizeof b, "%08llX-%08llX", static_cast<unsigned long long>(from),
                  static_cast<unsigned long long>(to));
    return b;
}

} // namespace

std::vector<StatusPaneSpec> ExerciserStatusPanes(const ExerciserMode& mode) {
    std::vector<StatusPaneSpec> panes;
    panes.push_back({cmd::kPaneMemoryTarget, kNoMemoryTarget, "", 0, true, true});
    // Host mode ends here with two panes, whatever the bus type, so no interrupt, I/O or DMA pane
    // exists for it.
    if (mode.host) {
        panes.push_back({cmd::kPaneExecute, "Executing", "Exerciser execute status", 20, false, false});
        return panes;
    }
    const bool vme = mode.busType == 2;
    if (!vme) {
        panes.push_back({cmd::kPaneIoTarget, kNoIoTarget, "", 0, true, true});
        // Pane ids run on from kPaneIntA in line order, and PaneDoubleClick subtracts the same
        // base to get the line back: i = 2 gives id kPaneIntA + 2 and the text "C".
        for (int i = 0; i < 4; ++i) {
            const std::string t(1, static_cast<char>('A' + i));
            panes.push_back({cmd::kPaneIntA + static_cast<unsigned>(i), t, "Interrupt " + t + " status", 0, true, false});
        }
    } else {
        for (int i = 0; i < 7; ++i) {
            const std::string t(1, static_cast<char>('1' + i));
            panes.push_back({cmd::kPaneLevel1 + static_cast<unsigned>(i), t, "Interrupt " + t + " status", 0, true, false});
        }
    }
    panes.push_back({cmd::kPaneDma1, "DMA 1", "DMA 1 status", 20, false, false});
    if (!vme) panes.push_back({cmd::kPaneDma2, "DMA 2", "DMA 2 status", 20, false, false});
    panes.push_back({cmd::kPaneExecute, "Executing", "Exerciser execute status", 20, false, false});
    return panes;
}

unsigned DmaLed(std::uint32_t state) {
    switch (state) {
    case 0: return cmd::kLedGreen;
    case 1: return cmd::kLedYellow;
    case 4: return cmd::kLedRed;
    default: return cmd::kLedGreenDark;
    }
}

CExecuteLed::Step CExecuteLed::Set(int state) {
    Step s;
    // A repeated state asks for nothing, which keeps the blink phase undisturbed. The LED begins
    // in state 2, so a first Set(2) also counts as unchanged.
    if (state == state_) return s;
    state_ = state;
    s.changed = true;
    if (state == 0) {
        bitmap_ = cmd::kLedGreen;
        // The timer flag changes together with the request, so a start is never asked for twice
        // without a stop between. Set(0) gives green and startTimer; Set(1) then gives dark green
        // and killTimer.
        if (!timer_) {
            timer_ = true;
            s.startTimer = true;
        }
    } else {
        bitmap_ = state == 1 ? cmd::kLedGreenDark : cmd::kLedRedDark;
        if (timer_) {
            timer_ = false;
            s.killTimer = true;
        }
    }
    s.bitmap = bitmap_;
    return s;
}

unsigned CExecuteLed::Tick() {
    // Executing swaps green and dark green at each tick. In another state a late tick just returns
    // that state's steady lamp.
    if (state_ == 0) bitmap_ = bitmap_ != cmd::kLedGreen ? cmd::kLedGreen : cmd::kLedGreenDark;
    else bitmap_ = state_ == 1 ? cmd::kLedGreenDark : cmd::kLedRedDark;
    return bitmap_;
}

std::string MemoryTargetText(const TargetWindow& w) {
    if (!w.enabled) return kNoMemoryTarget;
    // The end shown is the last address inside the window: base D0000000 with size 10000 (hex)
    // reads D0000000-D000FFFF.
    return "Memory Target: " + Range(w.base, w.base + w.size - 1);
}

std::string IoTargetText(const TargetWindow& w) {
    if (!w.enabled) return kNoIoTarget;
    return "I/O Target: " + Range(w.base, w.base + w.size - 1);
}

std::string HostMemoryTargetText(const TargetWindow& w) {
    if (HostWindowOffTheBus(w)) return std::string("Memory Target: ") + kNotAvailable;
    return MemoryTargetText(w);
}

std::string HostMemoryText(const TargetWindow& w) {
    if (!w.enabled) return "Host Memory Allocation (PCI address range): None";
    if (HostWindowOffTheBus(w))
        return std::string("Host Memory Allocation (PCI address range): ") + kNotAvailable + " (the " +
               std::to_string(w.size / 1024) + " KiB buffer serves as local memory only; no device can reach it)";
    char b[128];
    std::snprintf(b, sizeof b, "Host Memory Allocation (PCI address range): 0x%08llX - 0x%08llX",
                  static_cast<unsigned long long>(w.base), static_cast<unsigned long long>(w.base + w.size - 1));
    return b;
}

std::string VmeMemoryTargetText(const TargetWindow& w, bool a64, bool a32, bool a24, bool a16) {
    if (!w.enabled) return kNoMemoryTarget;
    std::string t = "Memory Target: " + Range(w.base, w.base + w.size - 1);
    if (a64) t += ", A64";
    if (a32) t += ", A32";
    if (a24) t += ", A24";
    if (a16) t += ", A16";
    return t;
}

std::array<PaneText, 2> BarTargetTexts(const std::array<BarRecord, 6>& bars, bool memoryEnabled, bool ioEnabled) {
    std::array<PaneText, 2> out;
    const bool enabled[2] = {memoryEnabled, ioEnabled};
    const char* heads[2] = {"Memory Target: ", "I/O Target: "};
    for (int pane = 0; pane < 2; ++pane) {
        if (enabled[pane]) {
            for (const BarRecord& r : bars) {
                // The first record of kind 0 ends the list, so records behind it are not looked
                // at.
                if (r.kind == 0) break;
                // Kind 5 goes to the I/O pane and all other kinds to the memory pane; each pane
                // makes its own pass over the records.
                if ((r.kind == 5) != (pane == 1)) continue;
                const std::string range = Range(r.base, r.base + r.size);
                // The pane itself has room for the first range only; the tooltip gathers every
                // matching range, one to a line. With two memory records the text shows the first
                // and the tooltip both.
                if (out[pane].text.empty()) out[pane].text = heads[pane] + range;
                if (!out[pane].tooltip.empty()) out[pane].tooltip += "\n";
                out[pane].tooltip += range;
            }
        }
        if (out[pane].text.empty()) out[pane].text = pane == 0 ? kNoMemoryTarget : kNoIoTarget;
    }
    return out;
}

PaneClickAction PaneDoubleClick(unsigned id, const PaneClickInput& in) {
    PaneClickAction a;
    const bool vme = in.mode.busType == 2 && !in.mode.host;
    if (id == cmd::kPaneMemoryTarget || id == cmd::kPaneIoTarget) {
        if (in.ready) a.kind = PaneClickAction::kTarget;
        return a;
    }
    if (id == cmd::kPaneExecute) {
        a.kind = PaneClickAction::kQuit;
        return a;
    }
    if (in.mode.host) return a;   // no DMA or interrupt panes to speak of
    if (id == cmd::kPaneDma1 || (id == cmd::kPaneDma2 && !vme)) {
        const int channel = id == cmd::kPaneDma1 ? 1 : 2;
        const std::uint32_t state = channel == 1 ? in.dma1 : in.dma2;
        // An idle channel opens the master DMA page even when the exerciser is not ready; only the
        // abort of an active one needs readiness.
        if (!IsDmaActive(state)) {
            a.kind = PaneClickAction::kMasterDma;
            a.channel = channel;
        } else if (in.ready) {
            a.kind = PaneClickAction::kLine;
            a.line = vme ? "dma_abort" : "dma_abort " + std::to_string(channel);
        }
        return a;
    }
    if (!vme && id >= cmd::kPaneIntA && id < cmd::kPaneIntA + 4) {
        if (!in.ready) return a;
        const unsigned i = id - cmd::kPaneIntA;
        const std::string line(1, static_cast<char>('a' + i));
        a.kind = PaneClickAction::kLine;
        // A click toggles the line: with pci[2] zero the third pane gives "int 1 c", and with it
        // set "int 0 c".
        a.line = (in.pci[i] ? "int 0 " : "int 1 ") + line;
        return a;
    }
    if (vme && id >= cmd::kPaneLevel1 && id < cmd::kPaneLevel1 + 7) {
        if (!in.ready) return a;
        const unsigned i = id - cmd::kPaneLevel1;
        const std::string level = std::to_string(i + 1);
        a.kind = PaneClickAction::kLine;
        // Levels count from 1 while the array counts from 0, so the pane at offset 2 reads vme[2]
        // and sends level 3. Only the raising form carries the extra "00".
        a.line = in.vme[i] ? "int 0 " + level : "int 1 " + level + " 00";
        return a;
    }
    return a;
}

} // namespace exer
