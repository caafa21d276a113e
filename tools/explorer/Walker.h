#pragma once
// One walk through the program in this process: the real main window on
// the offscreen platform, driven step by step from a timer of the event
// loop (so that a step also runs inside the modal loop of a dialog another
// step opened), each step chosen by a seeded generator or read from a
// replay, and written to the log before it is done.

#include "Steps.h"

#include <cstdint>
#include <string>

namespace explorer {

struct WalkOptions {
    std::string board = "none";
    std::uint64_t seed = 0;
    int maxSteps = 0;          // 0: until the time is up
    double seconds = 60;       // the walk's time (a replay: until its steps are done)
    std::string folder;        // the walk's private folder (HOME and the rest inside)
    std::string logPath;       // where each step is written before it runs
    std::string replayPath;    // the steps to replay; empty: a random walk
};

// Exit codes of a walk: 0 done; kFailed: a fault the walk saw (the log's
// last line names it); other codes and signals: the program died.
inline constexpr int kFailed = 3;

int RunWalk(const WalkOptions& options);

} // namespace explorer
