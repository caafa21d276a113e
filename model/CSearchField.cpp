/*
 * Holds one search pattern as plain state: two borrowed definitions, a scalar pattern and, for
 * wide fields, a pair of value and mask arrays. Clipping, parsing and text go to the fieldpattern
 * helpers with the pattern definition as their guide, while encoding runs through either
 * definition. A field read by Serialize has no definitions and goes by its stored text until
 * BindLoaded supplies them. The two arrays are kept equally long, which GetText and storing rely
 * on when they index both by the size of one.
 */
#include "model/CSearchField.h"

#include "model/CFieldDefinition.h"
#include "model/FieldPatternText.h"
#include "model/PatternArchive.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <algorithm>

CSearchField& CSearchField::operator=(const CSearchField& other)
{
    if (&other != this)
        Copy(other);
    return *this;
}

void CSearchField::Copy(const CSearchField& other)
{
    // The copy constructor, assignment and loading all depend on this list, so a new member must
    // be added here too. The definition pointers are shared, not cloned.
    first_ = other.first_;
    second_ = other.second_;
    pattern_ = other.pattern_;
    cleared_ = other.cleared_;
    optionWord_ = other.optionWord_;
    text_ = other.text_;
    wide_ = other.wide_;
    values_ = other.values_;
    masks_ = other.masks_;
    unbound_ = other.unbound_;
}

void CSearchField::SetFieldDefinitions(CFieldDefinition* first, CFieldDefinition* second)
{
    first_ = first;
    second_ = second;
}

void CSearchField::SetDefinition(CFieldDefinition* definition, CFieldDefinition* column, std::uint32_t optionWord)
{
    first_ = definition;
    second_ = column;
    optionWord_ = optionWord;
    unbound_ = 0;
    // Without the flag the pattern keeps its earlier words. With it, a 12-bit definition gives
    // 0xFFF in both value and mask.
    if (definition && (definition->GetFlags() & kFlagStartAllOnes)) {
        pattern_.mask = WidthMask(std::min(64, definition->GetBitCount()));
        pattern_.value = pattern_.mask;
    }
}

void CSearchField::BindLoaded(CFieldDefinition* definition, CFieldDefinition* column)
{
    first_ = definition;
    second_ = definition ? column : nullptr;
    unbound_ = definition ? 0 : 1;
    if (definition && wide_) {
        // The definition's element count rules, whatever the record held.
        const std::size_t n = fieldpattern::PayloadWordCount(definition, 64);
        // Elements that were loaded stay in place; extra ones are dropped and added ones get mask
        // 0, which compares nothing.
        values_.resize(n, 0);
        masks_.resize(n, 0);
    }
}

std::string CSearchField::GetName() const { return first_ ? first_->GetName() : text_; }

std::string CSearchField::GetDescription(int index) const
{
    return first_ ? first_->GetDescription(index) : std::string();
}

void CSearchField::GetChoiceList(std::vector<std::string>& list, bool withPatterns) const
{
    list.clear();
    const int kind = GetDisplayKind();
    // This test also protects the call below: without a pattern definition the kind is kKindBase,
    // so first_ is not null past this point.
    if (kind != kKindMnemonic && kind != kKindMnemonicBin && kind != kKindMnemonicHex)
        return;
    std::vector<std::string> mnemonics;
    first_->GetMnemonicList(mnemonics, withPatterns);
    list.push_back("<clear>");
    list.insert(list.end(), mnemonics.begin(), mnemonics.end());
}

int CSearchField::GetDisplayKind() const { return first_ ? first_->GetKind() : kKindBase; }

void CSearchField::GetPattern(std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high, int& negate,
                              int& range, int& option, int* compare) const
{
    fieldpattern::CopyOut(pattern_, value, mask, high, negate, range, option, compare);
}

void CSearchField::SetPattern(std::uint64_t value, std::uint64_t mask, std::uint64_t high, int negate, int range,
                              int option, int compare)
{
    // The clip width depends on the width flag already in pattern_, so SetWidthFlag has to come
    // before this call; changing the flag later does not clip the stored words again.
    fieldpattern::StoreClipped(first_, pattern_, value, mask, high, negate, range, option, compare);
}

void CSearchField::SetMask(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow,
                           std::uint32_t maskHigh)
{
    const FieldPattern p = pattern_;
    // The high words are widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. Low 0x5678 with high 0x1 gives 0x100005678.
    SetPattern(valueLow | (static_cast<std::uint64_t>(valueHigh) << 32),
               maskLow | (static_cast<std::uint64_t>(maskHigh) << 32), p.high, p.negate, p.range, p.edge, p.seqCode);
}

int CSearchField::WideWordBits() const { return fieldpattern::PayloadWordBits(first_, 64); }

void CSearchField::SetWidePattern(const std::vector<std::uint64_t>& values, const std::vector<std::uint64_t>& masks)
{
    // The sequence code and the width flag survive this reset.
    pattern_.value = pattern_.mask = pattern_.high = 0;
    pattern_.negate = pattern_.range = pattern_.edge = 0;
    fieldpattern::StorePayload(first_, 64, values, masks, values_, masks_);
    wide_ = 1;
}

void CSearchField::GetWidePattern(std::vector<std::uint64_t>& values, std::vector<std::uint64_t>& masks)
{
    // Reading has a lasting effect: a scalar field becomes wide, so a later Serialize writes its
    // arrays as well. The scalar pattern is not carried over into them, and without a definition
    // they are empty.
    if (!wide_) {
        const std::size_t n = fieldpattern::PayloadWordCount(first_, 64);
        values_.assign(n, 0);
        masks_.assign(n, 0);
        wide_ = 1;
    }
    values = values_;
    masks = masks_;
}

void CSearchField::GetWidePatternNarrow(std::vector<std::uint32_t>& values, std::vector<std::uint32_t>& masks)
{
    std::vector<std::uint64_t> v, m;
    GetWidePattern(v, m);
    // The word size follows the definition, so a 128-bit field yields four 32-bit words either
    // way: two elements split in half, or four elements taken whole.
    const bool wideWords = WideWordBits() == 64;
    fieldpattern::NarrowPayload(wideWords, v, values);
    fieldpattern::NarrowPayload(wideWords, m, masks);
}

std::string CSearchField::GetText(int line) const
{
    if (cleared_)
        return {};
    FieldPattern p = pattern_;
    // The arrays may be empty even on a wide field, for instance while it has no definition, so
    // element 0 is read only after this test.
    if (wide_ && !values_.empty()) {
        p.value = values_[0];
        p.mask = masks_[0];
    }
    return fieldpattern::FormatText(first_, p, line);
}

int CSearchField::ParseText(const std::string& text) { return fieldpattern::ParseText(first_, text, pattern_); }

void CSearchField::EncodeSearchPattern(bool hostSearch, std::span<std::uint32_t> planes, std::uint32_t& compare,
                                       const CSearchFieldArray& fields, int wordsPerPlane, int planeCount) const
{
    // A missing pattern definition stops the host search too, even if a column definition is set.
    if (cleared_ || !first_)
        return;
    if (const CFieldDefinition* d = hostSearch ? second_ : first_)
        d->EncodeSearchPattern(planes, *this, fields, wordsPerPlane, planeCount);
    // This depends on the pattern definition for both kinds of search. Bit 0 is set whatever the
    // sequence; sequence 2, for example, ORs in 5.
    if (first_->GetFlags() & kFlagAddressSeq)
        compare |= static_cast<std::uint32_t>(pattern_.seqCode * 2 + 1);
}

void CSearchField::Serialize(plat::Archive& ar)
{
    using namespace patternarchive;
    if (ar.IsStoring()) {
        ar << kVersion;
        // With neither definition bound, GetName returns the stored text, so an unbound field
        // keeps its name through loading and saving.
        ar.WriteString(second_ ? second_->GetName() : GetName());
        ar << optionWord_ << U32(cleared_) << U32(pattern_.edge) << U32(pattern_.seqCode) << U32(pattern_.negate)
           << U32(pattern_.range) << U32(pattern_.fullWidth) << U32(wide_);
        StoreU64(ar, pattern_.value);
        StoreU64(ar, pattern_.high);
        StoreU64(ar, pattern_.mask);
        if (wide_) {
            // Each element is written mask first, then value, and the loader reads the pairs in
            // that order.
            ar << U32(static_cast<int>(values_.size()));
            for (std::size_t i = 0; i < values_.size(); ++i) {
                StoreU64(ar, masks_[i]);
                StoreU64(ar, values_[i]);
            }
        }
        return;
    }

    const std::uint32_t version = LoadU32(ar);
    if (version < 1 || version > kVersion)
        throw plat::ArchiveError(plat::Format("Unknown version %u of a search field.", version));
    // Everything is read into a local field, so an exception part way through leaves this one as
    // it was.
    CSearchField f;
    f.text_ = ar.ReadString();
    f.optionWord_ = LoadU32(ar);
    f.cleared_ = LoadU32(ar) != 0 ? 1 : 0;
    f.pattern_.edge = LoadInt(ar);
    // Records before version 3 hold no sequence code and get 2, the same default that parsing a
    // text starts from.
    f.pattern_.seqCode = version >= 3 ? LoadInt(ar) : 2;
    f.pattern_.negate = LoadInt(ar);
    f.pattern_.range = LoadInt(ar);
    f.pattern_.fullWidth = LoadInt(ar);
    const bool wide = version >= 2 && LoadU32(ar) != 0;
    f.pattern_.value = LoadU64(ar);
    f.pattern_.high = LoadU64(ar);
    f.pattern_.mask = LoadU64(ar);
    if (wide) {
        const std::uint32_t n = LoadU32(ar);
        // Each element takes 16 bytes, a mask and a value, so the count is checked against the
        // archive before it sizes any memory. The 64-bit product matters: 0x10000000 elements
        // would wrap to 0 in 32 bits.
        ar.RequireRemaining(std::uint64_t(n) * 16);
        f.masks_.resize(n);
        f.values_.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            f.masks_[i] = LoadU64(ar);
            f.values_[i] = LoadU64(ar);
        }
        // The pairs had to be read anyway to move the archive past them. The field then loads as a
        // scalar one, with wide_ left at 0.
        if (version == 2) {
            // Older wide fields compared their first element only.
            if (n > 0) {
                f.pattern_.mask = f.masks_[0];
                f.pattern_.value = f.values_[0];
            }
            f.masks_.clear();
            f.values_.clear();
        } else {
            f.wide_ = 1;
        }
    }
    // The assignment also replaces both definitions with null, so a field that was bound before
    // loading needs BindLoaded again.
    f.unbound_ = 1;
    *this = f;
}
