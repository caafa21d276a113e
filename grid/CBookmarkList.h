#pragma once
// The bookmarks of a grid: lines in ascending order, each with an optional
// text. "Shown" questions take the grid's axis to skip hidden lines.

#include "grid/CGridAxis.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace grid {

class CBookmarkList {
public:
    using Map = std::map<std::int32_t, std::optional<std::string>>;

    // Adds the line, or replaces its text when it is bookmarked already.
    void Add(std::int32_t line, const std::optional<std::string>& text) { marks_[line] = text; }
    // Removes a bookmark or adds one; true when the line is marked afterwards.
    bool Toggle(std::int32_t line, const std::string* text);
    void Clear() { marks_.clear(); }
    bool Contains(std::int32_t line) const { return marks_.count(line) != 0; }
    // Null when the line is not bookmarked.
    const std::optional<std::string>* Text(std::int32_t line) const;
    const Map& All() const { return marks_; }
    void Assign(const Map& marks) { marks_ = marks; }
    // With axis set, only bookmarks on shown lines count.
    std::int32_t Count(const CGridAxis* shownOn) const;
    // First bookmark at or after line (forward) or at or before it; -1 none.
    std::int32_t Find(std::int32_t line, bool forward, const CGridAxis* shownOn) const;
    // First bookmark in line order whose text equals text exactly; -1 none.
    std::int32_t FindText(const std::string& text, const CGridAxis* shownOn) const;

private:
    static bool Shown(const CGridAxis* axis, std::int32_t line)
    {
        return !axis || (line >= 0 && line < axis->Count() && axis->IsShown(line));
    }
    Map marks_;
};

} // namespace grid
