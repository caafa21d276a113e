#pragma once
// The check list's catalogue: the 703 item IDs the scripts name their tests
// by, in catalogue order; the result lines of the transcript; and the item
// texts cleaned for plain display and shortened for the test tree.

#include <cstdint>
#include <string>
#include <string_view>

namespace compliance {

inline constexpr int kCatalogueSize = 703;

// The ID of a catalogue index; empty outside 0 to 702.
std::string CatalogueId(int index);
// The index of an ID; -1 when the catalogue has none.
int FindCatalogueIndex(std::string_view id);
// The raw text of an item for a revision (0 2.2, 1 2.3, 2 3.0);
// "Error: Undefined test ID" outside the catalogue.
std::string ChecklistText(int index, int specRevision);
// The text of an item inside the catalogue (ChecklistText's source).
std::string CatalogueItemText(int index, int specRevision);

// A result line of the transcript.
struct ResultLine {
    std::string text;
    std::uint32_t colour;   // 0xRRGGBB
    bool error;             // an error line of the status log
};
ResultLine FormatResultLine(int kind, const std::string& comment, const std::string& testId);

// A catalogue text for plain display: double blanks made single, an "@"
// list's markup turned into "\r\n  - " items.
std::string CleanDescription(std::string_view raw);
// A description shortened for the tree: whole under 61 characters, else cut
// after the word that passes 59 characters, with "...".
std::string ShortenTitle(const std::string& description);

} // namespace compliance
