#pragma once
// The exerciser status bar without its widgets: the panes of each mode,
// the LED of a DMA state, the blinking execute LED, the target texts and
// what a double click on a pane does.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace exer {

// 0 PCI, 1 PCI-X, 2 VME; host mode overrides the bus.
struct ExerciserMode {
    int busType = 0;
    bool host = false;
    int variant = 0;
    bool IsVme() const { return !host && busType == 2; }
    bool IsE2() const { return !host && busType == 1 && variant == 5; }
};

struct StatusPaneSpec {
    unsigned id;
    std::string text;      // the first text
    std::string tooltip;
    int extra;             // pixels beside the fitted text
    bool border;
    bool stretch;
};
// The panes of a mode, in order.
std::vector<StatusPaneSpec> ExerciserStatusPanes(const ExerciserMode& mode);

// The DMA pane's LED: 226 for 0, 230 for 1, 228 for 4, else 225.
unsigned DmaLed(std::uint32_t state);

// The execute LED. State 0 executing (blinks), 1 idle, 2 no exerciser.
class CExecuteLed {
public:
    struct Step {
        bool changed = false;    // the state was new
        unsigned bitmap = 0;     // to show (and mirror) when changed or ticked
        bool startTimer = false;
        bool killTimer = false;
    };
    Step Set(int state);
    // One tick of the blink timer: the bitmap to show.
    unsigned Tick();
    int State() const { return state_; }
    unsigned Bitmap() const { return bitmap_; }
    bool TimerRunning() const { return timer_; }
    void TimerKilled() { timer_ = false; }

private:
    int state_ = 2;
    unsigned bitmap_ = 227;
    bool timer_ = false;
};

// Target windows.
struct TargetWindow {
    bool enabled = false;
    std::uint64_t base = 0;
    std::uint64_t size = 0;
};
struct BarRecord {
    std::uint32_t kind = 0;   // 0 none, 1 m, 2 mn, 3 m64, 4 mn64, 5 i
    std::uint64_t base = 0;
    std::uint64_t size = 0;
};
struct PaneText {
    std::string text;
    std::string tooltip;
    bool operator==(const PaneText&) const = default;
};

inline constexpr const char* kNoMemoryTarget = "Memory Target (None)";
inline constexpr const char* kNoIoTarget = "I/O Target (None)";

std::string MemoryTargetText(const TargetWindow& w);     // base..base+size-1
std::string IoTargetText(const TargetWindow& w);
// The host exerciser's window: a host buffer at bus address 0 is one no
// device can reach (there is no driver that locks memory for bus mastering
// here); it serves as local memory only, and its texts show no address.
inline constexpr const char* kNotAvailable = "not available on this system";
inline bool HostWindowOffTheBus(const TargetWindow& w) { return w.enabled && w.base == 0; }
std::string HostMemoryTargetText(const TargetWindow& w); // the status bar's pane in host mode
std::string HostMemoryText(const TargetWindow& w);       // the status log's line in host mode
std::string VmeMemoryTargetText(const TargetWindow& w, bool a64, bool a32, bool a24, bool a16);
// The E2 BAR panes (memory, I/O): base..base+size.
std::array<PaneText, 2> BarTargetTexts(const std::array<BarRecord, 6>& bars, bool memoryEnabled, bool ioEnabled);

// A double click on a pane.
struct PaneClickInput {
    ExerciserMode mode;
    bool ready = false;
    std::uint32_t dma1 = 2, dma2 = 2;
    std::array<std::uint32_t, 4> pci{};   // lines A-D
    std::array<std::uint32_t, 7> vme{};   // levels 1-7
};
struct PaneClickAction {
    enum Kind { kNone, kLine, kTarget, kMasterDma, kQuit } kind = kNone;
    std::string line;   // kLine
    int channel = 0;    // kMasterDma
    bool operator==(const PaneClickAction&) const = default;
};
PaneClickAction PaneDoubleClick(unsigned paneId, const PaneClickInput& in);

} // namespace exer
