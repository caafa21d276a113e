#pragma once
// One column of a trace view: a field definition of the trace's bus model
// (borrowed, not owned) and the column's display flags. Files, templates and
// saved view states store a column by its definition's name; the reader
// binds it again by that name (or to "EXT0" when the model no longer has it).

#include <cstdint>
#include <string>

class CFieldDefinition;

namespace plat {
class Archive;
}

class CTraceField {
public:
    // Flag bit: the column's values are decoded to mnemonics when the
    // trace's decode flags ask for it. The other bits belong to the views.
    static constexpr std::uint32_t kFlagDecode = 0x2;
    static constexpr std::uint32_t kVersion = 1;

    CTraceField() = default;
    // Copies the definition and the flags; the stored name stays empty.
    CTraceField(const CTraceField& other) : flags_(other.flags_), definition_(other.definition_) {}
    CTraceField& operator=(const CTraceField& other);
    virtual ~CTraceField() = default;

    // Binds the definition; flags get kFlagDecode added. Returns true.
    bool Init(CFieldDefinition* definition, std::uint32_t flags);
    void SetDefinition(CFieldDefinition* definition) { definition_ = definition; }
    CFieldDefinition* GetDefinition() const { return definition_; }
    std::uint32_t GetFlags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }

    // The bound definition's name, or the name read from a file.
    std::string GetName() const;
    // The bound definition's answers; 0 and false while unbound.
    int GetDisplayWidth() const;
    bool IsSingleBit() const;

    // Stored form: u32 version 1, the name as counted text, u32 flags.
    // Loading leaves the column unbound; a body of another version loads as
    // an empty column (no name, flags 0). A truncated body throws
    // plat::ArchiveError and leaves the column unchanged.
    void Serialize(plat::Archive& ar);

private:
    std::string name_;                        // as read from a file
    std::uint32_t flags_ = 0;
    CFieldDefinition* definition_ = nullptr;
};
