#pragma once
// What the push-pin frame does with each exerciser status without its
// widgets: which of its buttons are enabled, whether the sheet's tabs may
// change, which page a running command activates and what that page is
// told of the prompts. The frame applies the result to its buttons, its
// sheet and the page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exer::pages {

enum class SheetKind { PciMaster, VmeMaster, Local, VmeInterrupt };

// The fields of the exerciser status the frame reads.
struct PushPinRecord {
    std::uint32_t lastCommand = 0;
    bool prev = false, same = false, next = false, quit = false;   // the answers on offer
    bool ready = false;
    std::uint32_t dma1 = 0, dma2 = 0;                              // 0 or 1: active
    bool addressPrompt = false, valuePrompt = false;
    std::string addressText, valueText;
};

// The page kind a running command shows (master sheets) or the page index
// (local sheet); none for other codes.
std::optional<std::uint32_t> MasterKindForCode(std::uint32_t code, bool vme);
std::optional<int> LocalPageForCode(std::uint32_t code);

struct PushPinUpdate {
    bool changed = false;                  // false: leave everything as it is
    bool prev = false, same = false, next = false, quit = false, execute = false;
    bool tabs = false;
    bool answersShown = true;              // the VME interrupt window hides them
    int activate = -1;                     // page index to activate, -1 the active one
    bool tell = false;                     // tell the page below its prompts
    bool addressPrompt = false, valuePrompt = false;
    std::string addressText, valueText;
    bool interactive = false;
};

class PushPinStatus {
public:
    // pageKinds: the descriptor kind of each page of a master sheet in order
    // (empty for the other sheets).
    PushPinUpdate SetStatus(const PushPinRecord& r, SheetKind sheet, int activeIndex,
                            const std::vector<std::uint32_t>& pageKinds, bool host);
    bool ExecuteFlag() const { return execute_; }
    // The buttons as remembered (all disabled before the first status).
    bool Prev() const { return prev_; }
    bool Same() const { return same_; }
    bool Next() const { return next_; }
    bool Quit() const { return quit_; }

private:
    bool execute_ = false;
    bool prev_ = false, same_ = false, next_ = false, quit_ = false;
    bool addressPrompt_ = false, valuePrompt_ = false;
    std::string addressText_, valueText_;
};

} // namespace exer::pages
