#include "grid/CPCGridInfo.h"

namespace grid {

CPCGridInfo::CPCGridInfo() : memory(std::make_unique<CPCMem>()), defaultCell(std::make_unique<CPCCell>())
{
    source = memory.get();
    for (int i = 0; i < kMarkers; ++i)
        markers_[i].order = i;
}

void CPCGridInfo::ResizeRows(std::int32_t count, std::int32_t position, bool inserting)
{
    const std::int32_t old = RowCount();
    if (inserting && position >= 0 && position <= old && count == old + 1) {
        rows_.Insert(position);
        glyphs_.Insert(position);
        return;
    }
    if (!inserting && position >= 0 && position < old && count == old - 1) {
        rows_.Erase(position);
        glyphs_.Erase(position);
        return;
    }
    rows_.SetCount(count);
    glyphs_.Resize(count);
}

int CPCGridInfo::Glyph(std::int32_t row, int level) const
{
    if (row < 0 || row >= RowCount() || level < 0 || level > 1)
        return 0;
    const int codes = glyphs_.Get(row);
    return level == 0 ? (codes & 0x0F) : (codes >> 4);
}

void CPCGridInfo::SetGlyph(std::int32_t row, int level, int code)
{
    if (row < 0 || row >= RowCount() || level < 0 || level > 1 || code < 0 || code > 15)
        return;
    int codes = glyphs_.Get(row);
    codes = level == 0 ? ((codes & 0xF0) | code) : ((codes & 0x0F) | (code << 4));
    glyphs_.Set(row, static_cast<std::uint8_t>(codes));
}

int CPCGridInfo::GlyphIndent(std::int32_t row) const
{
    auto indents = [](int code) { return code == 4 || code == 8 || code == 9 || code == 10; };
    const int level0 = Glyph(row, 0);
    const int level1 = Glyph(row, 1);
    int indent = 0;
    if (indents(level0) || (level0 == 0 && level1 != 0))
        indent += glyphSlotWidth;
    if (indents(level1))
        indent += glyphSlotWidth;
    return indent;
}

bool CPCGridInfo::SetMarker(int index, std::int32_t row)
{
    Marker& marker = markers_[static_cast<std::size_t>(index)];
    if (marker.row == row && marker.order == kMarkers - 1)
        return false;
    for (Marker& other : markers_)
        if (other.order > marker.order)
            --other.order;
    marker.order = kMarkers - 1;
    marker.previousRow = marker.row;
    marker.row = row;
    return true;
}

std::vector<int> CPCGridInfo::MarkersOnRow(std::int32_t row) const
{
    std::vector<int> found;
    for (int order = 0; order < kMarkers; ++order)
        for (int i = 0; i < kMarkers; ++i)
            if (markers_[i].order == order && markers_[i].row == row && row >= 0)
                found.push_back(i);
    return found;
}

void CPCGridInfo::AddBookmark(std::int32_t row, const std::optional<std::string>& text) { bookmarks_[row] = text; }

bool CPCGridInfo::ToggleBookmark(std::int32_t row, const std::string* text)
{
    auto it = bookmarks_.find(row);
    if (it != bookmarks_.end()) {
        bookmarks_.erase(it);
        return false;
    }
    bookmarks_[row] = text ? std::optional<std::string>(*text) : std::nullopt;
    return true;
}

const std::optional<std::string>* CPCGridInfo::BookmarkText(std::int32_t row) const
{
    auto it = bookmarks_.find(row);
    return it == bookmarks_.end() ? nullptr : &it->second;
}

std::int32_t CPCGridInfo::CountBookmarks(bool shownOnly) const
{
    std::int32_t count = 0;
    for (const auto& [row, text] : bookmarks_)
        if (!shownOnly || RowHeight(row) > 0)
            ++count;
    return count;
}

std::int32_t CPCGridInfo::FindBookmark(std::int32_t row, bool forward, bool shownOnly) const
{
    if (forward) {
        for (auto it = bookmarks_.lower_bound(row); it != bookmarks_.end(); ++it)
            if (!shownOnly || RowHeight(it->first) > 0)
                return it->first;
        return -1;
    }
    auto it = bookmarks_.upper_bound(row);
    while (it != bookmarks_.begin()) {
        --it;
        if (!shownOnly || RowHeight(it->first) > 0)
            return it->first;
    }
    return -1;
}

std::int32_t CPCGridInfo::FindBookmarkText(const std::string& text, bool shownOnly) const
{
    for (const auto& [row, mark] : bookmarks_)
        if (mark && *mark == text && (!shownOnly || RowHeight(row) > 0))
            return row;
    return -1;
}

} // namespace grid
