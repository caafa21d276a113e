/*
 * Turns the owner's bookmark map into the sorted names the dialog shows, and computes marker masks
 * and sample numbers relative to the trigger.
 */
#include "panes/dialogs/BookmarkList.h"

#include <algorithm>
#include <cctype>

namespace dialogs {

int MarkerMask(bool x, bool y, bool z) { return (x ? 1 : 0) | (y ? 2 : 0) | (z ? 4 : 0); }

namespace {

bool NameBefore(const std::string& a, const std::string& b)
{
    // The casts matter because std::tolower is undefined for negative char values other than EOF.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char l, char r) {
        return std::tolower(static_cast<unsigned char>(l)) < std::tolower(static_cast<unsigned char>(r));
    });
}

} // namespace

std::vector<ListedBookmark> ListBookmarks(const IBookmarkOwner& owner)
{
    std::vector<ListedBookmark> listed;
    const bool waveform = owner.IsWaveformView();
    for (const auto& [row, name] : owner.GetBookmarks()) {
        if (!name)
            continue;
        if (!waveform && owner.GetRowHeight(row) == 0)
            continue;
        listed.push_back({*name, row});
    }
    // The map delivers rows in ascending order, so a stable sort is enough to keep equal names in
    // row order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ListedBookmark& a, const ListedBookmark& b) { return NameBefore(a.name, b.name); });
    return listed;
}

std::string SampleText(std::int32_t row, std::int64_t triggerRow)
{
    // Rows before the trigger give negative numbers: row 5 with trigger row 8 gives "-3".
    return std::to_string(static_cast<std::int64_t>(row) - triggerRow);
}

} // namespace dialogs
