// qb_explorer: walks through the program as a curious user does, with a
// seeded random choice of what to click, type and choose, under the
// sanitizers, and reports what made it fail with the shortest walk that
// still does.
//
//   qb_explorer [--seed N] [--minutes M] [--board KIND]... [--steps N]
//               [--walk-seconds S] [--out DIR] [--no-shorten]
//   qb_explorer --replay FILE [--shorten]
//
// KIND is none, pci, pcix, vme, pcie or host; without --board every kind
// in turn. The walks of a board share its part of the minutes; --steps
// makes one walk of N steps per board instead. A replay that fails is
// shortened with --shorten.

#include "Steps.h"
#include "Supervisor.h"
#include "Walker.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void Usage(std::ostream& out)
{
    out << "usage: qb_explorer [--seed N] [--minutes M] [--board KIND]... [--steps N] [--walk-seconds S]\n"
           "                   [--out DIR] [--no-shorten]\n"
           "       qb_explorer --replay FILE [--shorten]\n"
           "KIND: none, pci, pcix, vme, pcie, host (default: each in turn)\n";
}

bool Number(const std::string& text, double& value)
{
    try {
        std::size_t used = 0;
        value = std::stod(text, &used);
        return used == text.size() && value >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    explorer::SupervisorOptions options;
    explorer::WalkOptions walk;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "qb_explorer: " << arg << " needs a value\n";
                Usage(std::cerr);
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&]() {
            const std::string text = value();
            double n = 0;
            if (!Number(text, n)) {
                std::cerr << "qb_explorer: " << arg << " takes a number, not \"" << text << "\"\n";
                std::exit(2);
            }
            return n;
        };
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return 0;
        } else if (arg == "--seed") {
            const double n = number();
            options.seed = static_cast<std::uint64_t>(n);
            walk.seed = static_cast<std::uint64_t>(n);
        } else if (arg == "--minutes") {
            options.minutes = number();
        } else if (arg == "--walk-seconds") {
            options.walkSeconds = number();
        } else if (arg == "--steps") {
            options.steps = static_cast<int>(number());
            walk.maxSteps = options.steps;
        } else if (arg == "--board") {
            const std::string kind = value();
            if (kind == "all")
                continue;
            if (!explorer::IsBoardKind(kind)) {
                std::cerr << "qb_explorer: unknown board kind \"" << kind << "\"\n";
                Usage(std::cerr);
                return 2;
            }
            options.boards.push_back(kind);
            walk.board = kind;
        } else if (arg == "--replay") {
            options.replayPath = value();
            walk.replayPath = options.replayPath;
        } else if (arg == "--out") {
            options.outFolder = value();
        } else if (arg == "--shorten") {
            options.shortenReplay = true;
        } else if (arg == "--no-shorten") {
            options.shorten = false;
        } else if (arg == "--walk") {
            child = true;   // a walk the supervisor started
        } else if (arg == "--folder") {
            walk.folder = value();
        } else if (arg == "--log") {
            walk.logPath = value();
        } else if (arg == "--seconds") {
            walk.seconds = number();
        } else {
            std::cerr << "qb_explorer: unknown argument \"" << arg << "\"\n";
            Usage(std::cerr);
            return 2;
        }
    }
    if (child)
        return explorer::RunWalk(walk);
    return explorer::RunSupervisor(options);
}
