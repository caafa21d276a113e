/*
 * Decides from a command id and a state snapshot whether a command is enabled, and builds or
 * checks the text that goes into command lines. The frame's rule answers for its own commands and
 * hands the window commands to the main frame's rule, so both windows agree on them. Nothing here
 * keeps state: the caller fills the snapshot anew for each question.
 */
#include "exerciser/frame/ExerciserFrameRules.h"

#include "exerciser/frame/ExerciserCommandIds.h"

#include <charconv>

namespace exer {

bool IsFrameCommandEnabled(unsigned id, const ExerciserFrameState& s) {
    // Shared by recording, loading and both run commands; the run commands also need a loaded
    // script.
    const bool loadRecord = s.ready && !s.recording && !s.running && !s.verifying;
    switch (id) {
    case cmd::kTarget:
    case cmd::kConfigScan:
    case cmd::kRefresh: return s.ready;
    case cmd::kStartRecording:
    case cmd::kLoad: return loadRecord;
    case cmd::kInsertLoop:
    case cmd::kInsertEndOfLoop:
    case cmd::kInsertComment:
    case cmd::kInsertWait:
    case cmd::kInsertPause:
    case cmd::kStopRecording: return s.ready && s.recording;
    case cmd::kOptions:
    case cmd::kCustomize: return true;
    // Does not ask for ready, so an abort stays possible while the frame is busy.
    case cmd::kDmaAbort: return !s.host && s.dmaActive;
    case cmd::kClearLog: return s.outputLog;
    case cmd::kRun:
    case cmd::kRunLoop: return loadRecord && s.loaded;
    case cmd::kHalt: return s.running;
    // Unlike loading, showing a script is allowed during recording.
    case cmd::kShow: return s.ready && s.loaded && !s.verifying;
    case cmd::kRetrain: return s.host && s.ready;
    case cmd::kMaster:
    case cmd::kLocal:
    case cmd::kInterrupts:
    case cmd::kCommandExecuter: return IsMainFrameWindowCommandEnabled(id, s);
    default: return false;
    }
}

bool IsMainFrameWindowCommandEnabled(unsigned id, const ExerciserFrameState& s) {
    switch (id) {
    case cmd::kMaster:
    case cmd::kLocal:
    case cmd::kCommandExecuter:
    case cmd::kRunSilent: return s.frame;
    case cmd::kInterrupts: return s.frame && !s.host;
    default: return false;
    }
}

std::string CommentLine(const std::string& comment) { return "# " + comment; }
std::string WaitLine(std::uint32_t milliseconds) { return "wait " + std::to_string(milliseconds); }
std::string LoopLine(std::uint32_t count) { return "loop " + std::to_string(count); }
std::string RunLine(std::uint32_t count, int silent) {
    return "run " + std::to_string(count) + " " + std::to_string(silent);
}

// Both channels give "dma_abort 1 2"; neither gives the bare keyword.
std::string DmaAbortLine(bool channel1, bool channel2) {
    return std::string("dma_abort") + (channel1 ? " 1" : "") + (channel2 ? " 2" : "");
}

std::string RetrainLine(const std::string& bus, const std::string& device, const std::string& function,
                        bool extendedSync) {
    // The function is compared as text, so "00" takes the long form. Extended sync is the fourth
    // argument, so the function must then be written even when it is "0", as in "retrain 1 0 0 1".
    if (!extendedSync && function == "0") return "retrain " + bus + " " + device;
    return "retrain " + bus + " " + device + " " + function + (extendedSync ? " 1" : "");
}

bool IsCommentAccepted(std::string_view text) {
    // Characters, not bytes: the dialog's limit counts what the user typed.
    std::size_t n = 0;
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once and 100
    // such letters, 200 bytes, still pass.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n <= kMaxCommentLength;
}

std::optional<std::uint32_t> ParseDialogNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Parsed in 64 bits so that 4294967296 is read whole and then refused by the range test;
    // longer numbers that overflow even this fail through ec.
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

} // namespace exer
