#pragma once
// One field of a trace search pattern: the twin of the event-pattern field
// (CField), bound to the bus model's pattern definition (the instrument's
// pattern layout) and to the trace column definition of the same name (the
// trace record layout the host search compares). The pattern words, their
// clipping, their text and the payload words of wide fields go through the
// same code as the event-pattern field's. A loaded field is unbound (its
// stored text names it) until its setup binds it by name.

#include "model/FieldTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {
class Archive;
}

class CSearchField {
public:
    CSearchField() = default;
    CSearchField(CFieldDefinition* first, CFieldDefinition* second) : first_(first), second_(second) {}
    CSearchField(const CSearchField& other) { Copy(other); }
    CSearchField& operator=(const CSearchField& other);
    virtual ~CSearchField() = default;

    void Copy(const CSearchField& other);

    // 0 the pattern definition, 1 the column definition; null otherwise.
    CFieldDefinition* GetFieldDefinition(int i) const { return i == 0 ? first_ : i == 1 ? second_ : nullptr; }
    void SetFieldDefinitions(CFieldDefinition* first, CFieldDefinition* second);
    // Binds both definitions and the option word; a definition with flag
    // 0x100000 starts with value and mask all ones over its width (at most 64).
    void SetDefinition(CFieldDefinition* definition, CFieldDefinition* column, std::uint32_t optionWord);
    // Binds a loaded field by name (already looked up by the setup); with no
    // pattern definition the field stays unbound: read-only and never encoded.
    void BindLoaded(CFieldDefinition* definition, CFieldDefinition* column);
    bool IsUnbound() const { return unbound_ != 0; }

    // The pattern definition's name, or the stored text while unbound.
    std::string GetName() const;
    const std::string& GetStoredText() const { return text_; }
    void SetStoredText(const std::string& text) { text_ = text; }
    std::string GetDescription(int index) const;
    // Display kinds 3, 4 and 5: "<clear>" and the definition's mnemonics.
    void GetChoiceList(std::vector<std::string>& list, bool withPatterns) const;
    // The pattern definition's kind; 9 (no display form) while unbound.
    int GetDisplayKind() const;

    void GetPattern(std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high, int& negate, int& range,
                    int& option, int* compare = nullptr) const;
    // Each 64-bit word clipped to the compare width: the definition's width,
    // or its lower half while the 64-bit option is off.
    void SetPattern(std::uint64_t value, std::uint64_t mask, std::uint64_t high, int negate, int range, int option,
                    int compare);
    // Value and mask from two 32-bit words each (low word first), clipped as
    // by SetPattern; the other pattern words stay.
    void SetMask(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow, std::uint32_t maskHigh);
    void SetSequence(int sequence) { pattern_.seqCode = sequence; }
    const FieldPattern& Pattern() const { return pattern_; }
    bool IsDontCare() const { return pattern_.mask == 0; }

    // Wide fields (wider than 64 bits): one element per 64 bits of the field
    // (32 for a definition without flag 0x40). Setting clears the scalar
    // pattern; getting makes the field wide with zeroed arrays first.
    void SetWidePattern(const std::vector<std::uint64_t>& values, const std::vector<std::uint64_t>& masks);
    void GetWidePattern(std::vector<std::uint64_t>& values, std::vector<std::uint64_t>& masks);
    void GetWidePatternNarrow(std::vector<std::uint32_t>& values, std::vector<std::uint32_t>& masks);
    bool IsWide() const { return wide_ != 0; }

    // Through the pattern definition; empty when cleared. A wide field shows
    // its first elements.
    std::string GetText(int line) const;
    // 0 accepted; -2 a range whose high value is below its low value; -3 a
    // negated pattern without any compared bit; -1 no pattern definition.
    // Nothing changes unless the result is 0.
    int ParseText(const std::string& text);

    bool IsCleared() const { return cleared_ != 0; }
    void SetCleared(bool cleared) { cleared_ = cleared ? 1 : 0; }
    // 0 while cleared or unbound.
    std::uint32_t GetOptionWord() const { return cleared_ || unbound_ ? 0 : optionWord_; }
    void SetOptionWord(std::uint32_t word) { optionWord_ = word; }
    // The "64 Bit" option: 1 (the default) the whole field, 0 its lower half.
    int GetWidthFlag() const { return pattern_.fullWidth; }
    void SetWidthFlag(int widthFlag) { pattern_.fullWidth = widthFlag; }

    // ORs the pattern into the planes through the column definition (host
    // search) or the pattern definition (instrument); a pattern definition
    // with flag 0x200000 also ORs sequence * 2 + 1 into compare. Nothing
    // when cleared or without the definition.
    void EncodeSearchPattern(bool hostSearch, std::span<std::uint32_t> planes, std::uint32_t& compare,
                             const CSearchFieldArray& fields, int wordsPerPlane, int planeCount) const;

    // The field record. Loading reads the whole record into an unbound field
    // or throws plat::ArchiveError (unknown version, short archive) and
    // leaves the field unchanged.
    void Serialize(plat::Archive& ar);

    static constexpr std::uint32_t kVersion = 3;

private:
    int WideWordBits() const;

    CFieldDefinition* first_ = nullptr;    // pattern definition, borrowed from the bus model
    CFieldDefinition* second_ = nullptr;   // column definition
    FieldPattern pattern_;                 // value, mask, high, negation, range, flags, 64 bit, sequence
    int cleared_ = 0;
    std::uint32_t optionWord_ = 1;
    std::string text_;
    int wide_ = 0;
    std::vector<std::uint64_t> values_;
    std::vector<std::uint64_t> masks_;
    int unbound_ = 0;
};
