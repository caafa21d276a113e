/*
 * Converts steps and walks to text and back. FormatStep escapes every field before joining them
 * with tabs, and ParseStep splits at the raw tabs and undoes the escapes, so a step survives the
 * round trip. ReadWalk and WriteWalk put a mark in front of each line and handle seed, board and
 * steps. ReadWalk skips lines with other marks, which is what lets it read a log as well as a
 * replay file.
 */
#include "Steps.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace explorer {

namespace {

// The result holds no raw tab or line break, so a tab can separate fields and a newline can end a
// record. Backslash is doubled to keep a literal backslash followed by "t" apart from an escaped
// tab.
std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

// The fields of a line split at its tabs, unescaped; nullopt for a bad escape.
std::optional<std::vector<std::string>> Fields(const std::string& line)
{
    // Starting with one empty field means each tab simply opens the next one: "a", tab, "b" gives
    // two fields, and a tab at the end gives a last field that is empty.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
            continue;
        }
        if (c != '\\') {
            fields.back() += c;
            continue;
        }
        // Moves on to the character after the backslash. A line that ends in a single backslash
        // has none and is refused.
        if (++i == line.size())
            return std::nullopt;
        switch (line[i]) {
        case '\\': fields.back() += '\\'; break;
        case 't': fields.back() += '\t'; break;
        case 'n': fields.back() += '\n'; break;
        case 'r': fields.back() += '\r'; break;
        default: return std::nullopt;
        }
    }
    return fields;
}

} // namespace

std::string FormatStep(const Step& step)
{
    // The tab after the action is written even when the path is empty, because ParseStep requires
    // both fields to be present.
    std::string line = Escape(step.action) + "\t" + Escape(step.path);
    for (const std::string& arg : step.args)
        line += "\t" + Escape(arg);
    return line;
}

std::optional<Step> ParseStep(const std::string& line)
{
    std::optional<std::vector<std::string>> fields = Fields(line);
    // The action must have text, but the path may be empty as long as its tab is there.
    if (!fields || fields->size() < 2 || (*fields)[0].empty())
        return std::nullopt;
    Step step;
    step.action = (*fields)[0];
    step.path = (*fields)[1];
    step.args.assign(fields->begin() + 2, fields->end());
    return step;
}

std::optional<Walk> ReadWalk(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    Walk walk;
    bool haveBoard = false;
    std::string line;
    // Skipped lines are counted too, so the number in an error message is the line's place in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first space separates, so later spaces stay part of the step. Without a space
        // the whole line is the mark and the rest is empty.
        const std::size_t space = line.find(' ');
        const std::string mark = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (mark == "seed") {
            try {
                std::size_t used = 0;
                walk.seed = std::stoull(rest, &used);
                // stoull stops at the first character that is not a digit: "12x" uses 2 of 3
                // characters and is refused. The handler below also catches its own exceptions for
                // text without a number or one out of range.
                if (used != rest.size())
                    throw std::invalid_argument(rest);
            } catch (const std::exception&) {
                error = path + ":" + std::to_string(number) + ": the seed is not a number";
                return std::nullopt;
            }
        } else if (mark == "board") {
            if (!IsBoardKind(rest)) {
                error = path + ":" + std::to_string(number) + ": unknown board kind \"" + rest + "\"";
                return std::nullopt;
            }
            // A repeated board or seed line replaces the earlier one, while step lines add up.
            walk.board = rest;
            haveBoard = true;
        } else if (mark == "step") {
            std::optional<Step> step = ParseStep(rest);
            if (!step) {
                error = path + ":" + std::to_string(number) + ": not a step";
                return std::nullopt;
            }
            walk.steps.push_back(std::move(*step));
        }
        // Other lines (the log's notes and results) are not part of the walk.
    }
    // A missing seed line leaves the seed at 0, but a walk without a board cannot be run.
    if (!haveBoard) {
        error = path + ": no board line";
        return std::nullopt;
    }
    return walk;
}

bool WriteWalk(const std::string& path, const Walk& walk, const std::vector<std::string>& comments)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return false;
        // The mark makes ReadWalk skip the line. A comment must be a single line, since only its
        // start gets the mark.
        for (const std::string& comment : comments)
            out << "# " << comment << "\n";
        out << "seed " << walk.seed << "\nboard " << walk.board << "\n";
        for (const Step& step : walk.steps)
            out << "step " << FormatStep(step) << "\n";
        // Flushing before the test brings out errors of writes that were still buffered. The
        // stream is closed at the end of the block, before the rename.
        out.flush();
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

const std::vector<std::string>& BoardKinds()
{
    // The supervisor goes through the kinds in this order when no boards are named.
    static const std::vector<std::string> kinds{"none", "pci", "pcix", "vme", "pcie", "host"};
    return kinds;
}

bool IsBoardKind(const std::string& kind)
{
    for (const std::string& k : BoardKinds())
        if (k == kind)
            return true;
    return false;
}

} // namespace explorer
