#pragma once
// One event: a named pattern over the decoded fields of one bus sample or
// packet, with one CField per shown field in display order. The pattern
// owns its fields.

#include "model/FieldTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Archive;
}
class CModelDefinition;

class CEventPattern {
public:
    CEventPattern() = default;
    CEventPattern(const CEventPattern& other);
    CEventPattern& operator=(const CEventPattern& other);
    virtual ~CEventPattern();

    // Sets name, editable flag and packet type, then appends one new field
    // per definition. Dual-width definitions start as 32-bit patterns; with
    // option flag 2 only "Address" and flag-0x8000 definitions do.
    void Create(const std::string& name, const CFieldDefinitionArray& definitions, int editable,
                std::uint32_t optionFlags, int packetType);

    // Null when n is not below the count.
    CField* GetField(int n) const;
    int GetFieldCount() const { return static_cast<int>(fields_.size()); }
    const CFieldArray& GetFields() const { return fields_; }
    CFieldArray& GetFields() { return fields_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int GetPacketType() const { return packetType_; }
    bool IsEditable() const { return editable_ != 0; }

    bool GetFieldDefinitions(CFieldDefinitionArray& definitions) const;
    std::string GetFieldHeaderText(int n) const;
    std::string GetFieldTooltipText(int n, const CAddrMnemonicArray* mnemonics) const;

    // false (and the field stays with the caller) when position is past the count.
    bool InsertField(int position, std::unique_ptr<CField>&& field);
    // false when n is out of range or the field's definition is required (flag 0x100).
    bool RemoveField(int n);
    bool MoveField(int from, int to);
    void RemoveAllFields();
    // Takes over the list's fields in its order; present fields of the same
    // name keep their values, the others are deleted. Empties the list.
    void ApplyFieldLayout(std::vector<std::unique_ptr<CField>>& list);
    // The layout of the table's fields in its order (none for a null table).
    void ApplyTableLayout(const CFieldDefinitionArray* table);
    // After field n changed: its definition updates related fields, then
    // field n is copied into every other field of the same definition.
    // true when anything else changed.
    bool PropagateField(int n);
    // true when no field compares any bit.
    bool IsDontCare() const;
    // New fields that carry only the names of this pattern's fields, in
    // order (a layout for ApplyFieldLayout).
    std::vector<std::unique_ptr<CField>> FieldNameLayout() const;
    // Binds every field to the model's definition of its stored name
    // ("AD[31:0]" as "AD[63:0]", an unknown name as "EXT0"); the first name
    // that binds to neither, or an empty text.
    std::string BindFields(const CModelDefinition* model, int samplingMode);
    // Encodes every field into a new zero-filled buffer of wordsPerPlane *
    // planes words; size is its length in bytes.
    void EncodePattern(std::size_t& size, std::vector<std::uint32_t>& buffer, std::uint32_t& flags,
                       int wordsPerPlane, int planes) const;

    // Throw plat::ArchiveError on a truncated or unknown body; the pattern
    // is then unchanged.
    void Serialize(plat::Archive& ar);
    void SerializeTemplate(plat::Archive& ar);

    static constexpr std::uint32_t kVersion = 2;

private:
    void Swap(CEventPattern& other) noexcept;

    std::string name_;
    int editable_ = 1;
    int packetType_ = 0;
    CFieldArray fields_;   // owned
};
