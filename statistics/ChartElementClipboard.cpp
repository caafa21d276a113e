/*
 * Converts a chart element to and from a flat byte block, and its counter slot to and from a block
 * of four bytes. The writers append to a byte vector through PutU32 and PutText; the readers take
 * the same fields in the same order through a bounds-checked Reader. Field order is therefore
 * shared between WriteChartElementBlock and ReadChartElementBlock, and a change to one needs the
 * same change in the other.
 */
#include "statistics/ChartElementClipboard.h"

#include "platform/Text.h"
#include "setup/CLex.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include <cstring>

namespace stats {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // The lowest byte goes first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text)
{
    // A zero byte ends a text in the block.
    const std::size_t length = std::strlen(text.c_str());
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    out.push_back(0);
}

// A cursor that never reads past the block's end.
class Reader {
public:
    // Null data counts as an empty block. The methods keep pos_ at or below size_, so the
    // subtraction size_ - pos_ in their checks can not wrap around.
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
    bool Text(std::string& text)
    {
        if (pos_ >= size_)
            return false;
        // The search covers just the remaining bytes, so a text without its zero byte fails and
        // the cursor stays where it was.
        const void* zero = std::memchr(data_ + pos_, 0, size_ - pos_);
        if (!zero)
            return false;
        const std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data_);
        text.assign(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
        pos_ = end + 1;
        return true;
    }
    bool U32(std::uint32_t& v)
    {
        if (size_ - pos_ < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(data_[pos_ + static_cast<std::size_t>(i)]) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (size_ - pos_ < n)
            return false;
        pos_ += n;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace

std::vector<std::uint8_t> WriteChartElementBlock(const CStatisticsChartElementDefinition& element)
{
    std::vector<std::uint8_t> out;
    PutText(out, element.GetName());
    PutText(out, element.GetDescription());
    const std::vector<CLex>& tokens = element.GetEquation();
    PutU32(out, static_cast<std::uint32_t>(tokens.size()));
    for (const CLex& t : tokens) {
        PutU32(out, t.GetPosition());
        PutU32(out, t.GetMark());
        const double value = t.GetValue();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // The low half followed by the high half makes the whole value little-endian: 1.0 is
        // written as 00 00 00 00 00 00 F0 3F.
        PutU32(out, static_cast<std::uint32_t>(bits));
        PutU32(out, static_cast<std::uint32_t>(bits >> 32));
        PutText(out, t.GetText());
        PutU32(out, t.GetType());
        PutU32(out, t.GetValueClass());
    }
    PutU32(out, element.GetFlags());
    return out;
}

bool ReadChartElementBlock(const std::uint8_t* data, std::size_t size, int rowCount,
                           CStatisticsChartElementDefinition* element)
{
    if (!element)
        return false;
    Reader in(data, size);
    std::string name, description;
    std::uint32_t count = 0;
    if (!in.Text(name) || !in.Text(description) || !in.U32(count))
        return false;
    // Checking the count before reserve bounds the allocation, and it keeps SetEquation below from
    // throwing for too many tokens.
    if (static_cast<std::int32_t>(count) < 0 || count > CStatisticsChartElementDefinition::kMaxEquationTokens)
        return false;
    std::vector<CLex> tokens;
    tokens.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t position = 0, kind = 0, type = 0, valueType = 0;
        std::string text;
        // The eight value bytes are skipped, and kind and valueType are read just to advance the
        // cursor; the token is rebuilt from type, text and position.
        if (!in.U32(position) || !in.U32(kind) || !in.Skip(8) || !in.Text(text) || !in.U32(type) ||
            !in.U32(valueType))
            return false;
        if (type > CLex::kNot)
            return false;
        CLex token;
        token.SetToken(type, text, position);
        tokens.push_back(token);
    }
    std::uint32_t flags = 0;
    if (!in.U32(flags))
        return false;
    // The target is assigned only after the whole block has been read, so every false return
    // leaves it untouched.
    CStatisticsChartElementDefinition read;
    // The row count is appended directly: "Load" with rowCount 3 becomes "Load3".
    read.SetName(plat::Format("%s%d", name.c_str(), rowCount));
    read.SetDescription(description);
    read.SetEquation(tokens);
    read.SetFlags(flags);
    // The block carries no slot, so the element keeps the one it had.
    read.SetCounterSlot(element->GetCounterSlot());
    *element = read;
    return true;
}

std::vector<std::uint8_t> WriteChartElementSlot(std::uint32_t slot)
{
    std::vector<std::uint8_t> out;
    PutU32(out, slot);
    return out;
}

std::optional<std::uint32_t> ReadChartElementSlot(const std::uint8_t* data, std::size_t size)
{
    if (!data || size != 4)
        return std::nullopt;
    Reader in(data, size);
    std::uint32_t slot = 0;
    // This read can not fail, because the size was checked to be exactly four.
    in.U32(slot);
    return slot;
}

} // namespace stats
