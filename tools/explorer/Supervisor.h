#pragma once
// Runs walks, each in a child process of its own so that a crash only ends
// the child; a failed walk is printed with its seed and log, and shortened
// to the fewest steps that still fail, written as a replay file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace explorer {

struct SupervisorOptions {
    std::optional<std::uint64_t> seed;   // none: from the clock (printed)
    std::vector<std::string> boards;     // none: every kind
    double minutes = 10;                 // in all, shared by the boards
    double walkSeconds = 120;            // at most one walk's time
    int steps = 0;                       // a walk of this many steps per board instead
    std::string replayPath;              // runs this replay instead
    std::string outFolder;               // where replay files of failures go ("": here)
    bool shorten = true;
    bool shortenReplay = false;          // a replay that fails is shortened too
    double shortenSeconds = 150;
    int shortenTries = 40;
};

int RunSupervisor(const SupervisorOptions& options);

} // namespace explorer
