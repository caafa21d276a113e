#pragma once
// What the exerciser frame decides without its windows: which of its
// commands are enabled in a given state, and the command lines its menus
// and dialogs build. Every action of the frame becomes a line of the
// exerciser command language; these are the lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace exer {

// The state the enable rules read.
struct ExerciserFrameState {
    bool frame = false;       // an exerciser frame exists (main frame rules)
    bool document = false;    // the frame's document exists
    bool ready = false;       // connected, initialised, nothing running
    bool recording = false;
    bool loaded = false;      // a script is loaded
    bool running = false;     // a script runs
    bool verifying = false;
    bool host = false;        // host exerciser mode
    bool dmaActive = false;   // DMA channel 1 or 2 active (state 0 or 1)
    bool outputLog = true;    // the output log pane exists
};

// A DMA channel state counts as active when it is 0 or 1.
inline bool IsDmaActive(std::uint32_t state) { return state == 0 || state == 1; }

// The enable rule of a frame command (ids of ExerciserCommandIds.h).
// Commands without a rule of their own (34058, 34060, 34061, 34190) follow
// the main frame's rule; ids the frame does not know are disabled.
bool IsFrameCommandEnabled(unsigned id, const ExerciserFrameState& s);

// The main frame's rule for the commands whose windows the frame shows.
bool IsMainFrameWindowCommandEnabled(unsigned id, const ExerciserFrameState& s);

// Lines.
std::string CommentLine(const std::string& comment);                   // "# %s"
std::string WaitLine(std::uint32_t milliseconds);                      // "wait %d"
std::string LoopLine(std::uint32_t count);                             // "loop %d"
std::string RunLine(std::uint32_t count, int silent);                  // "run %d %d"
std::string DmaAbortLine(bool channel1, bool channel2);                // "dma_abort%s%s"
// Retrain: "retrain bus dev" while extended sync is off and function is
// exactly "0", else "retrain bus dev fn" and " 1" with extended sync.
std::string RetrainLine(const std::string& bus, const std::string& device, const std::string& function,
                        bool extendedSync);

// The script dialogs' checks.
inline constexpr std::size_t kMaxCommentLength = 100;
bool IsCommentAccepted(std::string_view text);
// An unsigned decimal 0 to 4294967295, digits only; none otherwise.
std::optional<std::uint32_t> ParseDialogNumber(std::string_view text);

} // namespace exer
