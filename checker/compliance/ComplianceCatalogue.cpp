/*
 * Expands a compact table of prefixes and number ranges into the catalogue's item IDs and looks
 * them up in both directions. The ID list is built on first use, the hash map is built from it,
 * and both then stay unchanged for the rest of the run. An ID's position in the list is its
 * catalogue index, and the item texts are chosen by that same index, so the order of the table
 * must match the text tables. The remaining functions format transcript lines and tidy item texts,
 * and share no state with the lookup.
 */
#include "checker/compliance/ComplianceCatalogue.h"

#include "platform/Text.h"

#include <array>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace compliance {

namespace {

// The IDs as runs: a prefix and a numbered range, or one ID.
struct Run {
    const char* prefix;
    int first;
    int last;   // 0: the prefix is the whole ID
};

// clang-format off
constexpr Run kRuns[] = {
    {"CO", 0, 13}, {"CO14A", 0, 0}, {"CO14B", 0, 0}, {"CO15A", 0, 0}, {"CO15B", 0, 0}, {"CO15C", 0, 0},
    {"CO16A", 0, 0}, {"CO16B", 0, 0}, {"CO16C", 0, 0}, {"CO17", 0, 0}, {"DC", 0, 2}, {"DS", 0, 4}, {"BA", 1, 6},
    {"VG", 1, 6}, {"MP", 1, 23}, {"MP", 27, 34}, {"TP", 1, 32}, {"TP33A", 0, 0}, {"TP33B", 0, 0}, {"TP33C", 0, 0},
    {"TP33D", 0, 0}, {"TP34", 0, 0},
    {"1.1.", 1, 37}, {"1.2.", 1, 56}, {"1.3.", 1, 28}, {"1.4.", 1, 28}, {"1.5.", 1, 72}, {"1.6.", 1, 36},
    {"1.7.", 1, 36}, {"1.8.", 1, 42}, {"1.9.", 1, 9}, {"1.10.", 1, 14}, {"1.11.", 1, 9}, {"1.13.", 1, 4},
    {"1.14.1", 0, 0}, {"2.1.", 1, 2}, {"2.2.", 1, 2}, {"2.3.", 1, 3}, {"2.4.", 1, 4}, {"2.5.", 1, 3},
    {"2.6.", 1, 5}, {"2.7.", 1, 2}, {"2.8.", 1, 2}, {"2.9.", 1, 6}, {"2.10.", 1, 2}, {"2.11.", 1, 4},
    {"2.12.", 1, 4},
    {"XGP", 1, 26}, {"XIP", 1, 24}, {"XTP", 1, 22}, {"XSP", 1, 3}, {"XAP", 1, 16}, {"XCP", 1, 12}, {"XEP", 1, 14},
    {"XWP", 1, 23}, {"XST", 1, 23}, {"XIN", 1, 9}, {"XBP", 1, 9},
};
// clang-format on

const std::vector<std::string>& Ids()
{
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const Run& run : kRuns) {
            if (run.last == 0) {
                out.emplace_back(run.prefix);
                continue;
            }
            // Both ends belong to the run: {"CO", 0, 13} gives CO0 to CO13 at indices 0 to 13, so
            // CO14A lands on 14. Where numbers are skipped the indices still run on, with MP23 at
            // 65 and MP27 at 66.
            for (int n = run.first; n <= run.last; ++n)
                out.push_back(std::string(run.prefix) + std::to_string(n));
        }
        return out;
    }();
    return ids;
}

const std::unordered_map<std::string, int>& Index()
{
    static const std::unordered_map<std::string, int> index = [] {
        std::unordered_map<std::string, int> map;
        const auto& ids = Ids();
        for (std::size_t i = 0; i < ids.size(); ++i)
            map.emplace(ids[i], static_cast<int>(i));
        return map;
    }();
    return index;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Stepping over the inserted text keeps a replacement that contains the pattern from being
        // searched again, which could otherwise go on forever. The pattern must not be empty.
        at += to.size();
    }
}

} // namespace

std::string CatalogueId(int index)
{
    const auto& ids = Ids();
    return index >= 0 && static_cast<std::size_t>(index) < ids.size() ? ids[static_cast<std::size_t>(index)]
                                                                       : std::string();
}

int FindCatalogueIndex(std::string_view id)
{
    const auto& index = Index();
    const auto it = index.find(std::string(id));
    return it == index.end() ? -1 : it->second;
}

std::string ChecklistText(int index, int specRevision)
{
    if (index < 0 || index >= kCatalogueSize)
        return "Error: Undefined test ID";
    return CatalogueItemText(index, specRevision);
}

ResultLine FormatResultLine(int kind, const std::string& comment, const std::string& testId)
{
    constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;
    std::string name = testId;
    // Pads to 11 characters, or by one blank when the ID is already 11 or longer, so the verdicts
    // line up for short IDs.
    name.resize(std::max<std::size_t>(11, name.size() + 1), ' ');
    const bool has = !comment.empty();
    switch (kind) {
    case 1: return {comment, kRed, true};
    case 2: return {name + (has ? " PASSED: " + comment : std::string(" PASSED")), kBlack, false};
    case 3: return {name + (has ? " PASSED: N/A, " + comment : std::string(" PASSED: N/A")), kBlack, false};
    case 4: return {name + (has ? " FAILED: " + comment : std::string(" FAILED")), kRed, true};
    default: return {comment, kBlue, false};
    }
}

std::string CleanDescription(std::string_view raw)
{
    std::string text(raw.substr(0, 2000));
    // One pass only halves a run of blanks, since replaced text is not searched again: four become
    // two, and a second pass makes them one.
    while (text.find("  ") != std::string::npos)
        ReplaceAll(text, "  ", " ");
    if (!text.empty() && text[0] == '@') {
        for (const char* tag : {"</ul>", "<ul>", "</ol>", "<ol>", "</li>"})
            ReplaceAll(text, tag, "");
        ReplaceAll(text, "<li>", "\r\n  - ");
        // The "@" goes last because it is what marks the text as a list.
        text.erase(0, 1);
    }
    return text;
}

std::string ShortenTitle(const std::string& description)
{
    if (description.size() < 61)
        return description;
    std::string title;
    for (const std::string& word : plat::Split(description, ' ')) {
        if (word.empty())
            continue;
        title += word;
        if (title.size() + 1 > 59)   // the word with its space passes 59
            return title + "...";
        title += ' ';
    }
    // Reached when dropping repeated or trailing blanks made the text short enough to fit; the
    // result then ends in a blank and has no "...".
    return title;
}

} // namespace compliance
