#include "grid/CDropText.h"

#include "grid/CGridDragRules.h"

#include <cstring>
#include <limits>

namespace grid {

std::string CDropText::BlockText(const char* data, std::size_t size)
{
    if (!data || size == 0)
        return {};
    const void* zero = std::memchr(data, 0, size);
    const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : size;
    return std::string(data, n);
}

std::string_view CDropText::HeaderLine(std::string_view text)
{
    const std::size_t nl = text.find('\n');
    return nl == std::string_view::npos ? text : text.substr(0, nl);
}

std::string_view CDropText::Values(std::string_view text)
{
    const std::size_t nl = text.find('\n');
    return nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
}

std::string CDropText::HeaderOf(const std::vector<std::string>& names)
{
    std::string line;
    for (const std::string& name : names) {
        line += name;
        line += '\t';
    }
    return line;
}

bool CDropText::CellsFit(std::string_view text, std::string_view label)
{
    return CGridDragRules::FirstField(HeaderLine(text)) == label;
}

bool CDropText::RowsFit(std::string_view text, const std::vector<std::string>& names)
{
    // A header line ended by a carriage return and line feed still names
    // the same fields.
    std::string_view header = HeaderLine(text);
    if (!header.empty() && header.back() == '\r')
        header.remove_suffix(1);
    return header == HeaderOf(names);
}

std::vector<CDropText::Piece> CDropText::Pieces(std::string_view values)
{
    std::vector<Piece> pieces;
    if (values.empty())
        return pieces;
    Piece current;
    // Offsets stop growing at the largest int: such a place lies beyond
    // every grid and is dropped by whoever applies the pieces.
    constexpr int kMaxOffset = std::numeric_limits<int>::max();
    std::size_t i = 0;
    while (i < values.size()) {
        const char c = values[i];
        if (c == '\t' || c == '\n' || c == '\r') {
            pieces.push_back(current);
            current.value.clear();
            if (c == '\t') {
                if (current.colOffset < kMaxOffset)
                    ++current.colOffset;
            } else {
                if (c == '\r' && i + 1 < values.size() && values[i + 1] == '\n')
                    ++i;
                current.colOffset = 0;
                if (current.rowOffset < kMaxOffset)
                    ++current.rowOffset;
            }
            ++i;
            if (i == values.size())
                return pieces;
            continue;
        }
        current.value.push_back(c);
        ++i;
    }
    pieces.push_back(current);
    return pieces;
}

} // namespace grid
