#pragma once
// The five exerciser command sets (host, PCI, PCI-X, PCI-X E2, VME) as
// tables: per command its keyword, display name, syntax, code, one-line
// description and help lines; per set the command overview. Built once on
// first use; read-only afterwards.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace exer {

enum class CmdSet : std::uint8_t { Host, Pci, Pcix, PcixE2, Vme };
inline constexpr int kCmdSetCount = 5;

// Which validator a keyword reaches.
enum class CmdId : std::uint8_t {
    D, Cd, M, Cm, W, Cw, F, Dma, DmaAbort, T, C, Q, X, Intack, Special, Scan, Ld, Lm, Lf, Lc, Target, Int, Intexe,
    Opt, Optx, Bar, Io, Retrain, S, Ls, L, Ll, H, Help, Question, Refresh, UserInput, Rcl, RecStart, RecStop, Dls,
    Run, Wait, Pause, Loop, End, Show, Comment, Pm, Pd
};

struct CommandEntry {
    CmdId id;
    std::string keyword;
    std::string displayName;
    std::string syntax;
    std::uint16_t code;
    std::string description;
    std::vector<std::string> help;
};

struct CommandSetTable {
    CmdSet set;
    std::vector<CommandEntry> commands;
    std::vector<std::string> overview;
};

const CommandSetTable& CommandSetOf(CmdSet set);

} // namespace exer
