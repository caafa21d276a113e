#pragma once
// One named search pattern: one field pattern per column (parallel buses)
// or per field of its packet type (PCI Express), owned by the pattern.

#include "model/FieldTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CModelDefinition;
class CSearchField;

namespace plat {
class Archive;
}

class CSearchEventPattern {
public:
    CSearchEventPattern();
    CSearchEventPattern(const CSearchEventPattern& other);
    CSearchEventPattern& operator=(const CSearchEventPattern&) = delete;
    virtual ~CSearchEventPattern();

    // Stores name, option word and packet type, then one field per column
    // definition (skipping flag 0x20) that has a namesake among the model's
    // definitions, bound with option word 1. A field that can compare 64
    // bits (flags & 0x4040 == 0x40) starts with "64 Bit" off without
    // capability bit 2, and with it only for "Address" and flag 0x8000.
    void Create(const std::string& name, const CFieldDefinitionArray& columns,
                const CFieldDefinitionArray* modelDefinitions, std::uint32_t optionWord, std::uint32_t capabilities,
                int packetType);
    // Deep copy of fields, name, option word and packet type; not the enabled flag.
    void Copy(const CSearchEventPattern& other);

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    std::uint32_t GetOptionWord() const { return optionWord_; }
    int GetPacketType() const { return packetType_; }
    bool IsEnabled() const { return enabled_ != 0; }
    void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }

    int GetFieldCount() const { return static_cast<int>(fields_.size()); }
    CSearchField* GetField(int index) const;
    // The fields as the field definitions take them.
    CSearchFieldArray GetFields() const;
    // FALSE when the index is beyond the end; the pattern then does not own the field.
    bool InsertField(int index, std::unique_ptr<CSearchField> field);
    // FALSE for an index out of range or a required field (flag 0x100).
    bool RemoveField(int index);
    void RemoveAllFields();
    bool MoveField(int from, int to);
    // Appends each field's pattern definition, or its column definition.
    void GetFieldDefinitions(CFieldDefinitionArray& out, bool column) const;
    // Throws std::out_of_range for a bad index.
    std::string GetFieldDescription(int index) const;
    // The definition of field i updates related fields, then every other
    // field with the same definition takes a copy of field i. Throws
    // std::out_of_range for a bad index.
    bool PropagateField(int index);
    bool IsAllDontCare() const;
    // ORs every field into the planes (planes x wordsPerPlane words).
    void EncodeSearchPattern(bool hostSearch, std::span<std::uint32_t> planes, std::uint32_t& compare,
                             int wordsPerPlane, int planeCount) const;

    // The pattern record. Loading reads the whole record or throws
    // plat::ArchiveError and leaves the pattern unchanged; loaded fields are
    // unbound.
    void Serialize(plat::Archive& ar);
    // Binds each loaded field by its stored name (see CSearchSetup).
    void BindFields(const CModelDefinition& model, int samplingMode, int viewType);

    static constexpr std::uint32_t kVersion = 2;

private:
    std::string name_;
    std::uint32_t optionWord_ = 1;
    int packetType_ = 0;
    int enabled_ = 0;
    std::vector<std::unique_ptr<CSearchField>> fields_;
};
