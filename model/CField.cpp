/*
 * Keeps one field's pattern and leaves its interpretation to the bound definition and the
 * fieldpattern helpers. Text goes in through ParseText, comes out through GetText and reaches the
 * hardware planes through EncodePattern, with pattern_ as the shared state. Payload arrays sit
 * beside it; once payloadFlag_ is set, their first word stands in for value and mask in text and
 * tooltips. Loading from an archive leaves the field unbound, known by its stored name, until a
 * definition is attached again.
 */
#include "model/CField.h"

#include "model/CFieldDefinition.h"
#include "model/FieldPatternText.h"
#include "model/PatternArchive.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kDefinitionNotEditable = 0x80000;

using patternarchive::LoadInt;
using patternarchive::LoadU32;
using patternarchive::LoadU64;
using patternarchive::StoreU64;

} // namespace

// Member initialisers run before the assignment, so the copy starts with an empty override text.
CField::CField(const CField& other) { *this = other; }

CField& CField::operator=(const CField& other)
{
    if (&other == this)
        return *this;
    definition_ = other.definition_;
    pattern_ = other.pattern_;
    optionWord_ = other.optionWord_;
    storedName_ = other.storedName_;
    cleared_ = other.cleared_;
    payloadFlag_ = other.payloadFlag_;
    payloadValues_ = other.payloadValues_;
    payloadMasks_ = other.payloadMasks_;
    loadedWordBits_ = other.loadedWordBits_;
    return *this;
}

void CField::SetDefinition(CFieldDefinition* definition, std::uint32_t optionWord)
{
    definition_ = definition;
    optionWord_ = optionWord;
    // Without this flag the old pattern survives a change of definition. With it, a 3-bit field
    // starts with mask 7 and value 7.
    if (definition && (definition->GetFlags() & kFlagStartAllOnes)) {
        pattern_.mask = WidthMask(std::min(64, definition->GetBitCount()));
        pattern_.value = pattern_.mask;
    }
}

int CField::GetDefinitionId() const { return definition_ ? definition_->GetKind() : kKindBase; }

std::string CField::GetName() const { return definition_ ? definition_->GetName() : storedName_; }

int CField::ParseText(const std::string& text) { return fieldpattern::ParseText(definition_, text, pattern_); }

void CField::SetPattern(std::uint64_t value, std::uint64_t mask, std::uint64_t high, int negate, int range,
                        int extra, int compareKind)
{
    fieldpattern::StoreClipped(definition_, pattern_, value, mask, high, negate, range, extra, compareKind);
}

void CField::GetPattern(std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high, int& negate, int& range,
                        int& extra, int* compareKind) const
{
    fieldpattern::CopyOut(pattern_, value, mask, high, negate, range, extra, compareKind);
}

int CField::PayloadWordBits() const { return fieldpattern::PayloadWordBits(definition_, loadedWordBits_); }

std::size_t CField::PayloadWordCount() const { return fieldpattern::PayloadWordCount(definition_, loadedWordBits_); }

void CField::SetPayloadPattern(const std::vector<std::uint64_t>& values, const std::vector<std::uint64_t>& masks)
{
    // Text and tooltips still take negate, range and edge from the scalar pattern, so leftovers
    // there would mix with the payload's first word.
    pattern_.negate = pattern_.range = pattern_.edge = 0;
    pattern_.high = pattern_.mask = pattern_.value = 0;
    pattern_.seqCode = 2;
    fieldpattern::StorePayload(definition_, loadedWordBits_, values, masks, payloadValues_, payloadMasks_);
    payloadFlag_ = 1;
}

void CField::GetPayloadPattern(std::vector<std::uint64_t>& values, std::vector<std::uint64_t>& masks)
{
    // The first read creates zeroed arrays and marks the payload as present, which is why this
    // getter is not const. From then on HasPayload is true and the display uses the arrays.
    if (!payloadFlag_) {
        payloadValues_.assign(PayloadWordCount(), 0);
        payloadMasks_.assign(PayloadWordCount(), 0);
        payloadFlag_ = 1;
    }
    values = payloadValues_;
    masks = payloadMasks_;
}

void CField::GetPayloadPatternNarrow(std::vector<std::uint32_t>& values, std::vector<std::uint32_t>& masks)
{
    std::vector<std::uint64_t> v, m;
    GetPayloadPattern(v, m);
    const bool wide = PayloadWordBits() == 64;
    fieldpattern::NarrowPayload(wide, v, values);
    fieldpattern::NarrowPayload(wide, m, masks);
}

std::string CField::GetText(int style) const
{
    if (!overrideText_.empty())
        return overrideText_;
    if (cleared_)
        return {};
    // Works on a copy, so the payload's first word can pass through the scalar formatter without
    // altering pattern_.
    FieldPattern p = pattern_;
    if (payloadFlag_ && !payloadValues_.empty()) {
        p.value = payloadValues_[0];
        p.mask = payloadMasks_[0];
    }
    return fieldpattern::FormatText(definition_, p, style);
}

std::string CField::GetTooltipText(const CFieldArray& fields, const CAddrMnemonicArray* mnemonics) const
{
    std::string text;
    if (!definition_)
        return text;
    FieldPattern p = pattern_;
    if (payloadFlag_ && !payloadValues_.empty()) {
        p.value = payloadValues_[0];
        p.mask = payloadMasks_[0];
    }
    definition_->GetPatternToolTip(text, p.value, p.MaskOrHigh(), p.negate, p.range, p.edge, p.fullWidth, &fields,
                                   mnemonics);
    return text;
}

std::string CField::GetHeaderText(int line) const
{
    return definition_ ? definition_->GetDescription(line) : std::string();
}

void CField::GetChoiceList(std::vector<std::string>& list) const
{
    if (definition_)
        definition_->GetMnemonicList(list, true);
}

std::uint32_t CField::GetOptionWord() const
{
    // Only the answer is zero; optionWord_ keeps its value, which Serialize writes directly and
    // which returns once the field is no longer cleared.
    if (cleared_ || (definition_ && (definition_->GetFlags() & kDefinitionNotEditable)))
        return 0;
    return optionWord_;
}

void CField::EncodePattern(std::span<std::uint32_t> planes, std::uint32_t& flags, const CFieldArray& fields,
                           int wordsPerPlane, int planeCount) const
{
    if (cleared_ || !definition_)
        return;
    definition_->EncodePattern(planes, *this, fields, wordsPerPlane, planeCount);
    // A compare kind of 2 contributes 2 * 2 + 1 = 5. The low bit is set for every field with this
    // flag, and the OR keeps what other fields have put in the word.
    if (definition_->GetFlags() & kFlagAddressSeq)
        flags |= static_cast<std::uint32_t>(pattern_.seqCode * 2 + 1);
}

void CField::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        // A bound field writes its definition's name, which the loader puts in storedName_ as the
        // key for binding it again.
        ar.WriteString(GetName());
        ar << optionWord_ << static_cast<std::uint32_t>(cleared_) << static_cast<std::uint32_t>(pattern_.edge)
           << static_cast<std::uint32_t>(pattern_.seqCode) << static_cast<std::uint32_t>(pattern_.negate)
           << static_cast<std::uint32_t>(pattern_.range) << static_cast<std::uint32_t>(pattern_.fullWidth)
           << static_cast<std::uint32_t>(payloadFlag_);
        StoreU64(ar, pattern_.value);
        StoreU64(ar, pattern_.high);
        StoreU64(ar, pattern_.mask);
        if (payloadFlag_) {
            ar << static_cast<std::uint32_t>(payloadValues_.size()) << static_cast<std::uint32_t>(PayloadWordBits());
            // The value count drives both arrays, so payloadMasks_ must be at least as long as
            // payloadValues_. Each pair goes out mask first, and the loader relies on that order.
            for (std::size_t i = 0; i < payloadValues_.size(); ++i) {
                StoreU64(ar, payloadMasks_[i]);
                StoreU64(ar, payloadValues_[i]);
            }
        }
        return;
    }

    const std::uint32_t version = LoadU32(ar);
    if (version < 1 || version > kVersion)
        throw plat::ArchiveError(plat::Format("Unknown version %u of an event pattern field.", version));
    // Everything is read into a scratch field, so an exception partway leaves this one untouched.
    // The final assignment also copies the scratch field's null definition, so the caller has to
    // bind the field again.
    CField f;
    f.storedName_ = ar.ReadString();
    f.optionWord_ = LoadU32(ar);
    f.cleared_ = LoadU32(ar) != 0 ? 1 : 0;
    f.pattern_.edge = LoadInt(ar);
    // Words missing from older files get defaults: compare kind 2 before version 4, width flag 1
    // before version 2, and no payload before version 3.
    f.pattern_.seqCode = version >= 4 ? LoadInt(ar) : 2;
    f.pattern_.negate = LoadInt(ar);
    f.pattern_.range = LoadInt(ar);
    f.pattern_.fullWidth = version >= 2 ? LoadInt(ar) : 1;
    f.payloadFlag_ = version >= 3 ? (LoadU32(ar) != 0 ? 1 : 0) : 0;
    f.pattern_.value = LoadU64(ar);
    f.pattern_.high = LoadU64(ar);
    f.pattern_.mask = LoadU64(ar);
    if (f.payloadFlag_) {
        const std::uint32_t n = LoadU32(ar);
        // The word size follows from the definition once the field is bound.
        f.loadedWordBits_ = LoadU32(ar) == 64 ? 64 : 32;
        // An entry is two 8-byte words, so 3 entries need 48 bytes. The check comes before the
        // resize so that a corrupt count cannot cause a huge allocation, and the 64-bit product
        // cannot wrap.
        ar.RequireRemaining(std::uint64_t(n) * 16);
        f.payloadMasks_.resize(n);
        f.payloadValues_.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            f.payloadMasks_[i] = LoadU64(ar);
            f.payloadValues_[i] = LoadU64(ar);
        }
        // All the words have been read by now, which leaves the archive at the right place for
        // whatever follows, even though just the first pair is kept.
        if (version == 3) {
            // Older payload fields compared their first word only.
            if (n > 0) {
                f.pattern_.mask = f.payloadMasks_[0];
                f.pattern_.value = f.payloadValues_[0];
            }
            f.payloadFlag_ = 0;
            f.payloadMasks_.clear();
            f.payloadValues_.clear();
        }
    }
    const std::string overrideText = overrideText_;
    *this = f;
    overrideText_ = overrideText;
}

void CField::SerializeTemplate(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar.WriteString(GetName());
        return;
    }
    const std::uint32_t version = LoadU32(ar);
    if (version < 1 || version > kVersion)
        throw plat::ArchiveError(plat::Format("Unknown version %u of a field template.", version));
    // The name goes into a local first, so a failed read changes nothing. Only afterwards is the
    // binding dropped and the pattern reset.
    std::string name = ar.ReadString();
    definition_ = nullptr;
    storedName_ = std::move(name);
    pattern_.value = pattern_.high = pattern_.mask = 0;
    pattern_.edge = 0;
    pattern_.seqCode = 2;
}
