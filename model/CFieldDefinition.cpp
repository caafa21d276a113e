/*
 * Translates between a field's bits, scattered over a sample, and a single number. ExtractValue
 * gathers the bits into a value, while EncodePlanes spreads a pattern over the mask, value and
 * extra planes; in both, entry i of bitPositions_ is the place of value bit i. The two public
 * encode methods differ only in when they treat the bits as one run from the first position. The
 * text, list and update methods are neutral defaults that the display kinds override.
 */
#include "model/CFieldDefinition.h"

#include "model/DecodeContext.h"
#include "model/CSearchField.h"
#include "model/CField.h"

#include <stdexcept>

namespace {

// Positions before or beyond the sample read as 0, so a short record yields zero bits instead of
// an invalid access. Position 37 is bit 5 of word 1.
bool SampleBit(SampleWords sample, std::int64_t pos)
{
    if (pos < 0)
        return false;
    const std::uint64_t word = static_cast<std::uint64_t>(pos) / 32;
    if (word >= sample.size())
        return false;
    return (sample[word] >> (pos % 32)) & 1u;
}

std::uint32_t SampleWord(SampleWords sample, std::uint64_t word)
{
    return word < sample.size() ? sample[word] : 0;
}

// Shifting a 64-bit value by 64 or more is undefined, hence the limit.
bool Bit(std::uint64_t v, int i) { return i < 64 && ((v >> i) & 1u); }

} // namespace

void CFieldDefinition::OrPlaneBit(std::span<std::uint32_t> planes, int wordsPerPlane, int planeCount, int plane,
                                  std::int64_t pos, bool bit)
{
    // A zero bit writes nothing and never clears one, so stale bits in the buffer would stay in
    // the result.
    if (!bit || plane >= planeCount || pos < 0 || wordsPerPlane <= 0)
        return;
    const std::uint64_t word = static_cast<std::uint64_t>(pos) / 32;
    if (word >= static_cast<std::uint64_t>(wordsPerPlane))
        return;
    // With 4 words per plane, position 37 of plane 1 lands in word 1 * 4 + 1 = 5, at bit 5.
    const std::uint64_t index = static_cast<std::uint64_t>(plane) * static_cast<std::uint64_t>(wordsPerPlane) + word;
    if (index >= planes.size())
        return;
    planes[index] |= std::uint32_t(1) << (pos % 32);
}

int CFieldDefinition::GetDisplayWidth() const { return static_cast<int>(name_.size()); }

int CFieldDefinition::UpdateRelatedSearchField(CSearchField&, CSearchFieldArray&) { return 0; }

int CFieldDefinition::UpdateRelatedField(CField&, CFieldArray&) { return 0; }

void CFieldDefinition::EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                                           const CSearchFieldArray&, int wordsPerPlane, int planeCount) const
{
    EncodePlanes(planes, field.Pattern(), GetBitCount() == 1, wordsPerPlane, planeCount);
}

void CFieldDefinition::EncodePattern(std::span<std::uint32_t> planes, const CField& field, const CFieldArray&,
                                     int wordsPerPlane, int planeCount) const
{
    // Event patterns use the run path for consecutive fields as well as single bits. That path is
    // the only one that encodes edges.
    EncodePlanes(planes, field.Pattern(), GetBitCount() == 1 || (flags_ & kFlagConsecutive), wordsPerPlane,
                 planeCount);
}

void CFieldDefinition::EncodePlanes(std::span<std::uint32_t> planes, const FieldPattern& p, bool runPath,
                                    int wordsPerPlane, int planeCount) const
{
    const int width = GetBitCount();
    // The code below reads bitPositions_[0], which a field without bits does not have.
    if (width == 0)
        return;
    auto put = [&](int plane, std::int64_t pos, bool bit) {
        OrPlaneBit(planes, wordsPerPlane, planeCount, plane, pos, bit);
    };
    // Two planes hold just mask and value. Range, negate and edge information is written only when
    // there are more, and OrPlaneBit drops any plane at or above planeCount.
    const bool extended = planeCount > 2;
    // Bit i of the pattern at one sample position: mask, value, and the high
    // bound (or the value again) on the range plane.
    auto putBit = [&](int i, std::int64_t pos) {
        put(0, pos, Bit(p.mask, i));
        put(1, pos, Bit(p.value, i));
        if (extended)
            put(2, pos, Bit(p.range ? p.high : p.value, i));
    };

    // A 32-bit pattern of a 64-bit address field compares the upper 32 entries.
    if ((flags_ & (kFlagAddress | kFlagUpperHalf32)) == (kFlagAddress | kFlagUpperHalf32) && p.fullWidth == 0) {
        // Pattern bit 0 goes to entry 32, bit 1 to entry 33 and so on; the width test stops early
        // for fields below 64 bits. The negate mark moves to entry 32 too, the first one compared.
        for (int i = 0; i < 32 && 32 + i < width; ++i)
            putBit(i, bitPositions_[32 + i]);
        if (extended && width > 32)
            put(3, bitPositions_[32], p.negate != 0);
        return;
    }
    if (runPath) {
        // Only the first position is looked up and the others are taken to follow it, so the
        // field's positions must really be adjacent.
        const std::int64_t p0 = bitPositions_[0];
        for (int i = 0; i < width && i < 64; ++i)
            putBit(i, p0 + i);
        if (extended) {
            // Negate and the first edge bit share plane 3, so a negated pattern ignores its edge.
            // An edge value of 3 sets both plane 3 and plane 4.
            if (p.negate) {
                put(3, p0, true);
            } else {
                put(3, p0, (p.edge & 1) != 0);
                put(4, p0, (p.edge & 2) != 0);
            }
        }
        return;
    }
    for (int i = 0; i < width && i < 64; ++i)
        putBit(i, bitPositions_[i]);
    if (extended)
        put(3, bitPositions_[0], p.negate != 0);
}

CFieldDefinition& CFieldDefinition::AddSubFields(const CFieldDefinitionArray& definitions)
{
    subFields_.insert(subFields_.end(), definitions.begin(), definitions.end());
    return *this;
}

void CFieldDefinition::GetMnemonicList(std::vector<std::string>&, bool) {}

std::uint64_t CFieldDefinition::ExtractValue(SampleWords sample, const DecodeContext* context, int lane) const
{
    const int width = GetBitCount();
    if (width == 0)
        return 0;
    auto map = [&](std::int64_t p) -> std::int64_t {
        if (!context)
            return p;
        // With HeaderEndBit 100 and PayloadBits 64, position 5 maps to 169, or to 129 when Digest
        // is 0.
        if (flags_ & kFlagPacket)
            return p + context->HeaderEndBit + context->PayloadBits - (context->Digest == 0 ? 40 : 0);
        if ((flags_ & kFlagLane) && context->SymbolBits != 0) {
            // Unsigned 32-bit arithmetic, as the hardware layout defines it.
            const std::uint32_t b = static_cast<std::uint32_t>(context->FirstSymbolBit);
            const std::uint32_t u = context->SymbolBits;
            const std::uint32_t w = context->LinkWidth;
            const std::uint32_t d = static_cast<std::uint32_t>(p) - b;
            // Steps over the symbols of the other lanes. With b = 0, u = 10, w = 4 and lane 1,
            // position 23 is bit 3 of symbol 2, which maps to 10 * (4 * 2 + 1) + 3 = 93. The
            // SymbolBits test above also prevents a division by zero.
            return static_cast<std::uint32_t>(b + u * (w * (d / u) + static_cast<std::uint32_t>(lane)) + d % u);
        }
        return p;
    };

    std::uint64_t value = 0;
    if (flags_ & kFlagConsecutive) {
        // Just the first position is mapped, so the bits must still be adjacent in the sample
        // after mapping.
        const std::int64_t start = map(bitPositions_[0]);
        if (start >= 0) {
            const std::uint64_t word = static_cast<std::uint64_t>(start) / 32;
            const int shift = static_cast<int>(start % 32);
            const std::uint64_t low =
                SampleWord(sample, word) | (static_cast<std::uint64_t>(SampleWord(sample, word + 1)) << 32);
            // Start 40 means word 1 and shift 8: the two joined words leave 56 usable bits, and
            // word 3 supplies the top 8.
            value = low >> shift;
            // At shift 0 the two words already fill all 64 bits, and a shift by 64 would be
            // undefined.
            if (shift != 0)
                value |= static_cast<std::uint64_t>(SampleWord(sample, word + 2)) << (64 - shift);
        } else {
            // With a start of -2, bits 0 and 1 read as 0 and bit 2 comes from sample position 0.
            for (int i = 0; i < width && i < 64; ++i)
                if (SampleBit(sample, start + i))
                    value |= std::uint64_t(1) << i;
        }
    } else {
        for (int i = 0; i < width && i < 64; ++i)
            if (SampleBit(sample, map(bitPositions_[i])))
                value |= std::uint64_t(1) << i;
    }
    // The run path picks up neighbouring bits beyond the field, which this removes.
    return value & WidthMask(width);
}

int CFieldDefinition::FormatValue(std::string&, SampleWords, int, std::uint32_t, const CAddrMnemonicArray*,
                                  const DecodeContext*, SampleWords)
{
    return 1;
}

int CFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                      const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                      SampleWords related)
{
    // The tooltip shows the form the column does not: decoded where the column is raw, and the
    // reverse. The virtual call gives derived kinds this without an override of their own.
    return FormatValue(text, sample, (mode ^ kModeDecode) | kModeToolTip, factor, mnemonics, context, related);
}

void CFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t, std::uint64_t, int, int, int, int,
                                         const CFieldArray*, const CAddrMnemonicArray*)
{
    text.clear();
}

void CFieldDefinition::ParsePattern(std::string&, std::uint64_t&, std::uint64_t&, int&, int&, int&, int&, int&) {}

const std::string& CFieldDefinition::FormatPattern(std::uint64_t, std::uint64_t, int, int, int, int, int, int)
{
    // The reference points into this definition, so a later format call may overwrite the text;
    // copy it to keep it.
    return patternBuffer_;
}

int CFieldDefinition::GetBitCount() const { return static_cast<int>(bitPositions_.size()); }

CFieldDefinition& CFieldDefinition::operator=(const CFieldDefinition& other)
{
    if (&other != this)
        Copy(other);
    return *this;
}

std::uint16_t CFieldDefinition::GetBitPosition(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= bitPositions_.size())
        throw std::out_of_range("bit position index out of range");
    return bitPositions_[static_cast<std::size_t>(i)];
}

CFieldDefinition* CFieldDefinition::GetSubField(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= subFields_.size())
        throw std::out_of_range("sub-field index out of range");
    return subFields_[static_cast<std::size_t>(i)];
}

CField* CFieldDefinition::FindSubField(const CFieldArray& fields, int i) const
{
    const CFieldDefinition* sub = GetSubField(i);
    if (!sub)
        return nullptr;
    for (CField* f : fields)
        if (f && f->GetDefinition() == sub)
            return f;
    return nullptr;
}

CSearchField* CFieldDefinition::FindSubSearchField(const CSearchFieldArray& fields, int i) const
{
    const CFieldDefinition* sub = GetSubField(i);
    if (!sub)
        return nullptr;
    // A search field can be tied to two definitions, and a match on either one is enough.
    for (CSearchField* f : fields)
        if (f && (f->GetFieldDefinition(0) == sub || f->GetFieldDefinition(1) == sub))
            return f;
    return nullptr;
}

const std::string& CFieldDefinition::GetDescription(int i) const
{
    if (i == 1 && !description_[1].empty())
        return description_[1];
    return description_[0];
}

// The target keeps its own sub-field links, so a fresh definition that needs them must get them
// through AddSubFields.
void CFieldDefinition::Copy(const CFieldDefinition& other)
{
    kind_ = other.kind_;
    name_ = other.name_;
    description_[0] = other.description_[0];
    description_[1] = other.description_[1];
    flags_ = other.flags_;
    bitPositions_ = other.bitPositions_;
    patternBuffer_ = other.patternBuffer_;
}

void CFieldDefinition::InitFields(std::uint32_t flags, const std::string& name, const std::string& description0,
                                  const std::vector<std::uint16_t>& positions, const std::string& description1)
{
    // Kind and sub-field links are left alone, so the kind set in a constructor holds. The number
    // of positions becomes the field's width.
    patternBuffer_.clear();
    name_ = name;
    description_[0] = description0;
    description_[1] = description1;
    flags_ = flags;
    bitPositions_ = positions;
}
