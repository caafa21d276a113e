#include "model/CDecFieldDefinition.h"

#include "model/FieldText.h"
#include "platform/Text.h"

#include <algorithm>

int CDecFieldDefinition::GetDisplayWidth() const
{
    return std::max(static_cast<int>(GetName().size()), fieldtext::DecimalDisplayDigits(GetBitCount()));
}

int CDecFieldDefinition::FormatValue(std::string& text, SampleWords sample, int, std::uint32_t,
                                     const CAddrMnemonicArray*, const DecodeContext* context, SampleWords)
{
    text = plat::Format("%lld", static_cast<long long>(ExtractValue(sample, context, 0)));
    return 1;
}

void CDecFieldDefinition::ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh,
                                       int& negate, int& range, int& edge, int& fullWidth, int& seqCode)
{
    maskOrHigh = WidthMask(GetBitCount());
    value = 0;
    negate = range = edge = 0;
    const int digits = fieldtext::DecimalDigits(GetBitCount());
    bool understood = false;
    std::uint64_t place = 1;
    int counter = 0;
    // Numbers too large for 64 bits saturate instead of wrapping around.
    constexpr std::uint64_t kMax = ~std::uint64_t(0);
    // At most `digits` characters of one side are read; a "-" or "!" further
    // left still counts, so the normalised form ("012-020", "!012") reads
    // back as the same pattern.
    for (std::size_t i = text.size(); i > 0;) {
        const char c = text[--i];
        if (counter >= digits && c != '-' && c != '!')
            continue;
        if (c == '-') {
            maskOrHigh = value;
            value = 0;
            range = 1;
            counter = 0;
            place = 1;
            understood = true;
            continue;
        }
        if (c == '!') {
            negate = 1;
            break;
        }
        if (c >= '0' && c <= '9') {
            understood = true;
            std::uint64_t add = 0;
            if (__builtin_mul_overflow(static_cast<std::uint64_t>(c - '0'), place, &add) ||
                __builtin_add_overflow(value, add, &value))
                value = kMax;
        }
        if (__builtin_mul_overflow(place, std::uint64_t(10), &place))
            place = kMax;
        ++counter;
    }
    if (!understood)
        maskOrHigh = 0;
    text = FormatPattern(value, maskOrHigh, 0, negate, range, edge, fullWidth, seqCode);
}

const std::string& CDecFieldDefinition::FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int,
                                                      int negate, int range, int, int, int)
{
    const int digits = fieldtext::DecimalDigits(GetBitCount());
    std::string& out = PatternBuffer();
    if (range)
        out = plat::Format("%0*lld-%0*lld", digits, static_cast<long long>(value), digits,
                           static_cast<long long>(maskOrHigh));
    else if (maskOrHigh != 0)
        out = plat::Format("%0*lld", digits, static_cast<long long>(value));
    else
        out.assign(static_cast<std::size_t>(digits), 'x');
    if (negate)
        out.insert(out.begin(), '!');
    return out;
}

void CDecFieldDefinition::Init(std::uint32_t flags, const std::string& name, const std::string& description0,
                               const std::vector<std::uint16_t>& positions, const std::string& description1)
{
    InitFields(flags, name, description0, positions, description1);
}
