#include "grid/CBookmarkList.h"

namespace grid {

bool CBookmarkList::Toggle(std::int32_t line, const std::string* text)
{
    auto it = marks_.find(line);
    if (it != marks_.end()) {
        marks_.erase(it);
        return false;
    }
    marks_[line] = text ? std::optional<std::string>(*text) : std::nullopt;
    return true;
}

const std::optional<std::string>* CBookmarkList::Text(std::int32_t line) const
{
    auto it = marks_.find(line);
    return it == marks_.end() ? nullptr : &it->second;
}

std::int32_t CBookmarkList::Count(const CGridAxis* shownOn) const
{
    std::int32_t count = 0;
    for (const auto& entry : marks_)
        if (Shown(shownOn, entry.first))
            ++count;
    return count;
}

std::int32_t CBookmarkList::Find(std::int32_t line, bool forward, const CGridAxis* shownOn) const
{
    if (forward) {
        for (auto it = marks_.lower_bound(line); it != marks_.end(); ++it)
            if (Shown(shownOn, it->first))
                return it->first;
        return -1;
    }
    auto it = marks_.upper_bound(line);
    while (it != marks_.begin()) {
        --it;
        if (Shown(shownOn, it->first))
            return it->first;
    }
    return -1;
}

std::int32_t CBookmarkList::FindText(const std::string& text, const CGridAxis* shownOn) const
{
    for (const auto& [line, mark] : marks_)
        if (mark && *mark == text && Shown(shownOn, line))
            return line;
    return -1;
}

} // namespace grid
