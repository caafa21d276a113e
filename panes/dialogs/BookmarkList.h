#pragma once
// The bookmark dialog's data: what it needs of the trace control that owns
// the bookmarks (a bus-cycle grid or a packet grid), the names it lists and
// the sample number it shows.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dialogs {

// The trace control whose bookmarks the dialog edits; the dialog does not own it.
class IBookmarkOwner {
public:
    virtual ~IBookmarkOwner() = default;
    // Which markers move to a bookmark the user goes to (MarkerMask).
    virtual int GetMarkerMask() const = 0;
    virtual void SetMarkerMask(int mask) = 0;
    // The bookmarked rows with their names (a row without a name has none).
    virtual std::map<std::int32_t, std::optional<std::string>> GetBookmarks() const = 0;
    // A row's display height (0: the row is hidden).
    virtual int GetRowHeight(std::int32_t row) const = 0;
    // A bus-cycle grid showing samples across (its waveform view).
    virtual bool IsWaveformView() const = 0;
    // The current position: the current column in the waveform view, else the current row.
    virtual std::int32_t GetCurrentPosition() const = 0;
    // Bookmarks the row with that name (a bookmarked row takes the new name).
    virtual void SetBookmark(std::int32_t row, const std::string& name) = 0;
    // Removes the row's bookmark, or sets one without a name.
    virtual void ToggleBookmark(std::int32_t row) = 0;
    // Goes to the bookmark of that name; the markers of the mask move there.
    virtual void GoToBookmark(const std::string& name) = 0;
};

// Bit 0 marker X, bit 1 marker Y, bit 2 marker Z.
int MarkerMask(bool x, bool y, bool z);

struct ListedBookmark {
    std::string name;
    std::int32_t row = 0;
};

// The named bookmarks the owner can show, sorted by name as a sorted list
// box sorts (letter case aside; equal names in row order): a waveform view
// shows every row, a list view only rows whose height is not 0.
std::vector<ListedBookmark> ListBookmarks(const IBookmarkOwner& owner);

// The sample number of a bookmarked row: row less the trigger row.
std::string SampleText(std::int32_t row, std::int64_t triggerRow);

} // namespace dialogs
