#pragma once
// The steps of a walk through the program and the file that replays them.
// A step names what was done (click, key, menu, ...), the widget it was
// done to by its object path, and the action's parameters, so that running
// the same steps on the same program does the same again.
//
// A replay file is text, one record a line:
//   seed <number>
//   board <kind>
//   step <action>\t<path>\t<parameter>...
// with tab, newline, carriage return and backslash written \t \n \r \\.
// The walk's own log has the same form, so a log replays as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace explorer {

struct Step {
    std::string action;
    std::string path;
    std::vector<std::string> args;

    bool operator==(const Step&) const = default;
};

// "click\tmain/...\t500\t500", escaped.
std::string FormatStep(const Step& step);
// The step of a formatted line (without the "step " mark); nullopt for a
// line that is not one.
std::optional<Step> ParseStep(const std::string& line);

struct Walk {
    std::uint64_t seed = 0;
    std::string board;
    std::vector<Step> steps;
};

// The walk of a replay file or log; on failure nullopt with the cause in error.
std::optional<Walk> ReadWalk(const std::string& path, std::string& error);
// Writes the walk (to a temporary name, then renamed); false on failure.
bool WriteWalk(const std::string& path, const Walk& walk, const std::vector<std::string>& comments = {});

// The board kinds a walk connects to: "none", "pci", "pcix", "vme", "pcie", "host".
const std::vector<std::string>& BoardKinds();
bool IsBoardKind(const std::string& kind);

} // namespace explorer
