#include "grid/CHexFilter.h"

namespace grid {

HexFilterResult FilterHexText(const std::string& text, int selStart, int selEnd)
{
    HexFilterResult r;
    r.selStart = selStart;
    r.selEnd = selEnd;
    r.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
            r.changed = true;
        }
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
            r.text.push_back(c);
            continue;
        }
        r.changed = true;
        r.removed = true;
        const int pos = static_cast<int>(i);
        if (pos < selStart) --r.selStart;
        if (pos < selEnd) --r.selEnd;
    }
    return r;
}

} // namespace grid
