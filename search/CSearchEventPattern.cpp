/*
 * Builds, edits, encodes and stores one search pattern, a named list of fields it owns. Create
 * makes the fields already bound to model definitions; Serialize loads them unbound, and
 * BindFields must then look their definitions up by name. The definitions are borrowed pointers,
 * so they must outlive their use here. EncodeSearchPattern merges the fields into plane words
 * supplied by the caller.
 */
#include "search/CSearchEventPattern.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/CSearchField.h"
#include "model/PatternArchive.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <stdexcept>

namespace {

constexpr std::uint32_t kFlagNoSearchColumn = 0x20;
constexpr std::uint32_t kFlagRequired = 0x100;
constexpr std::uint32_t kFlagHalfWidthDefault = 0x8000;
constexpr std::uint32_t kCapability64Bit = 2;

CFieldDefinition* Namesake(const CFieldDefinitionArray* definitions, const std::string& name)
{
    if (!definitions)
        return nullptr;
    for (CFieldDefinition* d : *definitions)
        if (d && d->GetName() == name)
            return d;
    return nullptr;
}

CFieldDefinition* FindByName(const CModelDefinition& model, int table, int samplingMode, const std::string& name,
                             int packetType)
{
    return model.FindFieldDefinition(table, samplingMode, name, packetType);
}

} // namespace

CSearchEventPattern::CSearchEventPattern() = default;

CSearchEventPattern::CSearchEventPattern(const CSearchEventPattern& other) { Copy(other); }

CSearchEventPattern::~CSearchEventPattern() = default;

void CSearchEventPattern::Create(const std::string& name, const CFieldDefinitionArray& columns,
                                 const CFieldDefinitionArray* modelDefinitions, std::uint32_t optionWord,
                                 std::uint32_t capabilities, int packetType)
{
    name_ = name;
    optionWord_ = optionWord;
    packetType_ = packetType;
    // Columns may be dropped here, so a field's index can be lower than its column's: if column 1
    // of 3 has no namesake, column 2 becomes field 1.
    for (CFieldDefinition* column : columns) {
        if (!column || (column->GetFlags() & kFlagNoSearchColumn))
            continue;
        CFieldDefinition* d = Namesake(modelDefinitions, column->GetName());
        if (!d)
            continue;
        auto field = std::make_unique<CSearchField>();
        field->SetDefinition(d, column, 1);
        // The test needs bit 0x40 set and 0x4000 clear, so flags 0x8040 pass and 0x4040 do not.
        // Even with the 64-bit capability, 0x8040 starts at half width because of 0x8000.
        if ((d->GetFlags() & 0x4040) == kFlagAddress) {
            const bool half = !(capabilities & kCapability64Bit) || d->GetName() == "Address" ||
                              (d->GetFlags() & kFlagHalfWidthDefault);
            if (half)
                field->SetWidthFlag(0);
        }
        fields_.push_back(std::move(field));
    }
}

void CSearchEventPattern::Copy(const CSearchEventPattern& other)
{
    // Without this check a self-copy would clear fields_ and lose the fields it was about to copy.
    if (&other == this)
        return;
    name_ = other.name_;
    optionWord_ = other.optionWord_;
    packetType_ = other.packetType_;
    fields_.clear();
    for (const auto& f : other.fields_)
        fields_.push_back(std::make_unique<CSearchField>(*f));
}

CSearchField* CSearchEventPattern::GetField(int index) const
{
    return index >= 0 && index < GetFieldCount() ? fields_[std::size_t(index)].get() : nullptr;
}

CSearchFieldArray CSearchEventPattern::GetFields() const
{
    CSearchFieldArray out;
    for (const auto& f : fields_)
        out.push_back(f.get());
    return out;
}

bool CSearchEventPattern::InsertField(int index, std::unique_ptr<CSearchField> field)
{
    // An index equal to the count appends. The field arrives by value, so a refused one is
    // destroyed with the parameter.
    if (index < 0 || index > GetFieldCount() || !field)
        return false;
    fields_.insert(fields_.begin() + index, std::move(field));
    return true;
}

bool CSearchEventPattern::RemoveField(int index)
{
    const CSearchField* f = GetField(index);
    if (!f)
        return false;
    // An unbound field has no definition to mark it as required, so it can be removed.
    if (const CFieldDefinition* d = f->GetFieldDefinition(0); d && (d->GetFlags() & kFlagRequired))
        return false;
    fields_.erase(fields_.begin() + index);
    return true;
}

void CSearchEventPattern::RemoveAllFields() { fields_.clear(); }

bool CSearchEventPattern::MoveField(int from, int to)
{
    if (!GetField(from) || !GetField(to))
        return false;
    // The target is the index after the move: with A B C D, moving 0 to 2 erases A, then inserts
    // it at 2, giving B C A D.
    auto f = std::move(fields_[std::size_t(from)]);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + to, std::move(f));
    return true;
}

// Entries come in field order and can be null for an unbound field; Create skips null columns, so
// the list can be fed to it.
void CSearchEventPattern::GetFieldDefinitions(CFieldDefinitionArray& out, bool column) const
{
    for (const auto& f : fields_)
        out.push_back(f->GetFieldDefinition(column ? 1 : 0));
}

std::string CSearchEventPattern::GetFieldDescription(int index) const
{
    const CSearchField* f = GetField(index);
    if (!f)
        throw std::out_of_range("search field index");
    return f->GetDescription(0);
}

bool CSearchEventPattern::PropagateField(int index)
{
    CSearchField* f = GetField(index);
    if (!f)
        throw std::out_of_range("search field index");
    bool changed = false;
    if (CFieldDefinition* d = f->GetFieldDefinition(0)) {
        CSearchFieldArray all = GetFields();
        changed = d->UpdateRelatedSearchField(*f, all) != 0;
    }
    for (const auto& other : fields_)
        if (other.get() != f && other->GetFieldDefinition(0) == f->GetFieldDefinition(0)) {
            *other = *f;
            changed = true;
        }
    return changed;
}

bool CSearchEventPattern::IsAllDontCare() const
{
    for (const auto& f : fields_)
        if (!f->IsCleared() && !f->IsDontCare())
            return false;
    return true;
}

void CSearchEventPattern::EncodeSearchPattern(bool hostSearch, std::span<std::uint32_t> planes,
                                              std::uint32_t& compare, int wordsPerPlane, int planeCount) const
{
    // Each field gets the full list and adds to the same planes and compare word, so the caller
    // must pass them zeroed.
    const CSearchFieldArray all = GetFields();
    for (const CSearchField* f : all)
        f->EncodeSearchPattern(hostSearch, planes, compare, all, wordsPerPlane, planeCount);
}

void CSearchEventPattern::Serialize(plat::Archive& ar)
{
    using namespace patternarchive;
    if (ar.IsStoring()) {
        ar << kVersion;
        ar.WriteString(name_);
        ar << optionWord_ << U32(packetType_) << U32(GetFieldCount());
        for (const auto& f : fields_)
            f->Serialize(ar);
        return;
    }
    const std::uint32_t version = LoadU32(ar);
    if (version < 1 || version > kVersion)
        throw plat::ArchiveError(plat::Format("Unknown version %u of a search pattern.", version));
    // Everything is read into locals and assigned after the last read, so an exception cannot
    // leave a half-loaded pattern.
    std::string name = ar.ReadString();
    const std::uint32_t option = LoadU32(ar);
    const int packetType = version >= 2 ? LoadInt(ar) : 0;
    // The count is checked against the remaining bytes before any field is allocated; the product
    // is 64-bit because 100,000,000 fields times 53 no longer fit in 32 bits.
    const std::uint32_t count = LoadU32(ar);
    // A field record takes at least 53 bytes (version 1, empty name).
    ar.RequireRemaining(std::uint64_t(count) * 53);
    std::vector<std::unique_ptr<CSearchField>> fields;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto f = std::make_unique<CSearchField>();
        f->Serialize(ar);
        fields.push_back(std::move(f));
    }
    name_ = std::move(name);
    optionWord_ = option;
    packetType_ = packetType;
    fields_ = std::move(fields);
}

void CSearchEventPattern::BindFields(const CModelDefinition& model, int samplingMode, int viewType)
{
    // View type 1 takes column definitions from table 2, other view types from table 1; pattern
    // definitions come from table 0.
    const int columnTable = viewType == 1 ? 2 : 1;
    for (const auto& f : fields_) {
        std::string name = f->GetStoredText();
        if (name == "AD[31:0]")
            name = "AD[63:0]";
        CFieldDefinition* d = FindByName(model, 0, samplingMode, name, packetType_);
        if (!d) {
            // EXT0 stands in for a name the model lacks. The name is overwritten so that the
            // column lookup uses the same substitute; if EXT0 is missing too, both definitions are
            // null.
            name = "EXT0";
            d = FindByName(model, 0, samplingMode, name, packetType_);
        }
        f->BindLoaded(d, d ? FindByName(model, columnTable, samplingMode, name, packetType_) : nullptr);
    }
}
