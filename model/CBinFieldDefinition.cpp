#include "model/CBinFieldDefinition.h"

#include "model/FieldText.h"

#include <algorithm>

int CBinFieldDefinition::GetDisplayWidth() const
{
    return std::max(static_cast<int>(GetName().size()), GetBitCount());
}

int CBinFieldDefinition::FormatValue(std::string& text, SampleWords sample, int, std::uint32_t,
                                     const CAddrMnemonicArray*, const DecodeContext* context, SampleWords)
{
    text = fieldtext::BinaryValue(ExtractValue(sample, context, 0), GetBitCount());
    return 1;
}

void CBinFieldDefinition::ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh,
                                       int& negate, int& range, int& edge, int& fullWidth, int& seqCode)
{
    value = maskOrHigh = 0;
    negate = range = edge = 0;
    const int width = ValueBits();
    int j = 0;
    for (std::size_t i = text.size(); i > 0;) {
        const char c = text[--i];
        if (c == '!') {
            negate = 1;
            break;
        }
        if (j >= width)
            break;
        const std::uint64_t bit = std::uint64_t(1) << j;
        if (c == '0' || c == '1') {
            maskOrHigh |= bit;
            if (c == '1')
                value |= bit;
        } else if (c == 'r' || c == 'f' || c == 'a') {
            maskOrHigh |= bit;
            value |= bit;
            edge = c == 'r' ? 1 : c == 'f' ? 2 : 3;
        }
        ++j;
    }
    text = FormatPattern(value, maskOrHigh, 0, negate, range, edge, fullWidth, seqCode);
}

const std::string& CBinFieldDefinition::FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int,
                                                      int negate, int, int edge, int, int)
{
    std::string& out = PatternBuffer();
    if (GetKind() == kKindEdgeBit && edge != 0) {
        out = edge == 1 ? "r" : edge == 2 ? "f" : edge == 3 ? "a" : "x";
        return out;
    }
    out = fieldtext::BinaryPattern(value, maskOrHigh, GetBitCount());
    if (negate)
        out.insert(out.begin(), '!');
    return out;
}

void CBinFieldDefinition::Init(std::uint32_t flags, const std::string& name, const std::string& description,
                               const std::vector<std::uint16_t>& positions)
{
    InitFields(flags, name, description, positions);
    if (GetBitCount() == 1)
        SetKind((flags & kFlagEdgeOrTimeTag) ? kKindEdgeBit : kKindBinaryBit);
}
