#pragma once
// One field of an event pattern: the user's pattern for one field (a value
// with a mask, or a low-high range, optional negation, a compare kind, and
// for payload fields wider than 64 bits arrays of value and mask words),
// bound to the bus model's field definition, which parses, formats and
// encodes it. Documents store the field by name and bind it after loading.

#include "model/FieldTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {
class Archive;
}

class CField {
public:
    CField() = default;
    CField(const CField& other);
    CField& operator=(const CField& other);
    virtual ~CField() = default;

    // Binds the definition; a definition with flag 0x100000 starts the field
    // with value and mask all ones over its width (at most 64 bits).
    void SetDefinition(CFieldDefinition* definition, std::uint32_t optionWord);
    // Binds a loaded field to its definition; pattern and option word stay.
    void BindDefinition(CFieldDefinition* definition) { definition_ = definition; }
    CFieldDefinition* GetDefinition() const { return definition_; }
    // The definition's display kind; 9 (no display form) while unbound.
    int GetDefinitionId() const;
    // The definition's name, or the stored name while unbound.
    std::string GetName() const;
    void SetName(const std::string& name) { storedName_ = name; }

    // 0 accepted; -2 a range whose high value is below its low value; -3 a
    // negated pattern without any compared bit; -1 no definition. Nothing
    // changes unless the result is 0.
    int ParseText(const std::string& text);
    void SetPattern(std::uint64_t value, std::uint64_t mask, std::uint64_t high, int negate, int range, int extra,
                    int compareKind);
    void GetPattern(std::uint64_t& value, std::uint64_t& mask, std::uint64_t& high, int& negate, int& range,
                    int& extra, int* compareKind = nullptr) const;
    const FieldPattern& Pattern() const { return pattern_; }

    // Payload words: 64 bits for a definition with flag 0x40, else 32 (held
    // in the low half); bit count / word size of them.
    void SetPayloadPattern(const std::vector<std::uint64_t>& values, const std::vector<std::uint64_t>& masks);
    void GetPayloadPattern(std::vector<std::uint64_t>& values, std::vector<std::uint64_t>& masks);
    // The same as packed 32-bit words (a 64-bit word as its low, then high half).
    void GetPayloadPatternNarrow(std::vector<std::uint32_t>& values, std::vector<std::uint32_t>& masks);
    bool HasPayload() const { return payloadFlag_ != 0; }

    // Display text: the override text, empty when cleared, else the pattern.
    std::string GetText(int style) const;
    std::string GetTooltipText(const CFieldArray& fields, const CAddrMnemonicArray* mnemonics) const;
    std::string GetHeaderText(int line) const;
    void GetChoiceList(std::vector<std::string>& list) const;
    void SetOverrideText(const std::string& text) { overrideText_ = text; }
    const std::string& GetOverrideText() const { return overrideText_; }

    // 0 when cleared or the definition is not editable (flag 0x80000).
    std::uint32_t GetOptionWord() const;
    bool IsCleared() const { return cleared_ != 0; }
    void SetCleared(bool cleared) { cleared_ = cleared ? 1 : 0; }
    bool HasNoMask() const { return pattern_.mask == 0; }
    // The width flag is also the editors' 64-bit option word (1: 64 bits).
    int GetWidthFlag() const { return pattern_.fullWidth; }
    void SetWidthFlag(int widthFlag) { pattern_.fullWidth = widthFlag; }
    // The sequence word (the compare kind): sequence + 3 for two DWORDs.
    int GetSequenceWord() const { return pattern_.seqCode; }
    void SetSequenceWord(int word) { pattern_.seqCode = word; }

    // ORs the field's pattern into the planes; flag 0x200000 definitions also
    // OR (compare kind * 2 + 1) into the flags word. Nothing when cleared.
    void EncodePattern(std::span<std::uint32_t> planes, std::uint32_t& flags, const CFieldArray& fields,
                       int wordsPerPlane, int planeCount) const;

    // Throw plat::ArchiveError on a truncated or unknown body; the field is
    // then unchanged.
    void Serialize(plat::Archive& ar);
    void SerializeTemplate(plat::Archive& ar);

    static constexpr std::uint32_t kVersion = 4;

private:
    int PayloadWordBits() const;
    std::size_t PayloadWordCount() const;

    CFieldDefinition* definition_ = nullptr;   // borrowed from the bus model
    FieldPattern pattern_;                      // value, mask, high, not, range, extra, width, compare kind
    int cleared_ = 0;
    std::uint32_t optionWord_ = 1;
    int payloadFlag_ = 0;
    std::vector<std::uint64_t> payloadValues_;
    std::vector<std::uint64_t> payloadMasks_;
    std::string storedName_;
    std::string overrideText_;                  // not copied, not stored
    int loadedWordBits_ = 32;                   // payload word size read from a file, while unbound
};
