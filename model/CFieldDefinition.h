#pragma once
// One decodable field of a bus: where its bits lie in a raw sample, its name
// and descriptions, and its flag word. The base supplies the bit addressing,
// value extraction and pattern-plane encoding that every field shares; the
// display kinds derived from it supply the text forms. Bus models create,
// own and hand out the definitions; patterns and sub-field links borrow them.

#include "model/FieldTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DecodeContext;

class CFieldDefinition {
public:
    CFieldDefinition() = default;
    virtual ~CFieldDefinition() = default;
    CFieldDefinition(const CFieldDefinition&) = delete;

    // Column width in characters: the length of the name.
    virtual int GetDisplayWidth() const;
    // Keep dependent fields of a search or event pattern consistent after
    // `field` was edited; 1 when the kind does that, 0 (nothing) here.
    virtual int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields);
    virtual int UpdateRelatedField(CField& field, CFieldArray& fields);
    // OR the field's pattern into the planes (plane k at word k * wordsPerPlane).
    virtual void EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                                     const CSearchFieldArray& fields, int wordsPerPlane, int planeCount) const;
    virtual void EncodePattern(std::span<std::uint32_t> planes, const CField& field, const CFieldArray& fields,
                               int wordsPerPlane, int planeCount) const;
    // Appends every entry, null entries included; returns this definition.
    virtual CFieldDefinition& AddSubFields(const CFieldDefinitionArray& definitions);
    // Drop-down choices of the pattern editors; none here.
    virtual void GetMnemonicList(std::vector<std::string>& list, bool withPatterns);
    // The field's value (up to 64 bits) out of a sample.
    virtual std::uint64_t ExtractValue(SampleWords sample, const DecodeContext* context, int lane) const;
    // Display text of the field's value. `factor` is the sample clock period
    // in picoseconds; mnemonics and related are passed through for the kinds
    // that read them (address mnemonics; the related or previous record).
    // The base leaves the text as it is and returns 1.
    virtual int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                            const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related);
    // FormatValue with the decode bit inverted and the tooltip bit set.
    virtual int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                SampleWords related);
    // Tooltip of a pattern; empty here.
    virtual void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate,
                                   int range, int edge, int fullWidth, const CFieldArray* fields,
                                   const CAddrMnemonicArray* mnemonics);
    // Reads user text into a pattern and rewrites the text into its
    // normalised form. The caller passes value, maskOrHigh, negate, range
    // and edge cleared, fullWidth and seqCode with their current values.
    // Nothing here; the kinds never reject a text.
    virtual void ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh, int& negate,
                              int& range, int& edge, int& fullWidth, int& seqCode);
    // Text of a pattern, kept in the pattern buffer; the base returns the
    // buffer unchanged.
    virtual const std::string& FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style, int negate,
                                             int range, int edge, int fullWidth, int seqCode);
    virtual int GetBitCount() const;

    CFieldDefinition& operator=(const CFieldDefinition& other);

    // Throws std::out_of_range outside 0..width-1.
    std::uint16_t GetBitPosition(int i) const;
    // Sub-field i (null entries come back null); throws std::out_of_range.
    CFieldDefinition* GetSubField(int i) const;
    int GetSubFieldCount() const { return static_cast<int>(subFields_.size()); }
    // First pattern field bound to sub-field i, or null. Sub-field i must exist.
    CField* FindSubField(const CFieldArray& fields, int i) const;
    CSearchField* FindSubSearchField(const CSearchFieldArray& fields, int i) const;

    const std::string& GetName() const { return name_; }
    std::uint32_t GetFlags() const { return flags_; }
    int GetKind() const { return kind_; }
    // Text 0 when i is above 1 or text i is empty.
    const std::string& GetDescription(int i) const;
    bool IsSingleBit() const { return GetBitCount() == 1; }
    const std::vector<std::uint16_t>& GetBitPositions() const { return bitPositions_; }
    // Kind, texts, flags, bit positions and pattern buffer; not the sub-fields.
    void Copy(const CFieldDefinition& other);

protected:
    // What every kind's Init sets: empties the pattern buffer, stores the rest.
    void InitFields(std::uint32_t flags, const std::string& name, const std::string& description0,
                    const std::vector<std::uint16_t>& positions, const std::string& description1 = {});
    void SetKind(int kind) { kind_ = kind; }
    std::string& PatternBuffer() { return patternBuffer_; }
    // Value width clipped to 64: the bits a value or pattern can hold.
    int ValueBits() const { return GetBitCount() < 64 ? GetBitCount() : 64; }

    // The base encoding of a pattern into the planes (mask, value, high
    // value, negate or rising edge, falling edge).
    void EncodePlanes(std::span<std::uint32_t> planes, const FieldPattern& pattern, bool runPath,
                      int wordsPerPlane, int planeCount) const;
    // Writes a 1 bit at sample position pos of one plane; positions outside
    // the plane or the buffer are dropped.
    static void OrPlaneBit(std::span<std::uint32_t> planes, int wordsPerPlane, int planeCount, int plane,
                           std::int64_t pos, bool bit);

private:

    int kind_ = kKindBase;
    CFieldDefinitionArray subFields_;
    std::string patternBuffer_;
    std::string name_;
    std::string description_[2];
    std::vector<std::uint16_t> bitPositions_;
    std::uint32_t flags_ = 0;
};
