#include "trace/CTraceField.h"

#include "model/CFieldDefinition.h"
#include "platform/Archive.h"

CTraceField& CTraceField::operator=(const CTraceField& other)
{
    if (&other != this) {
        name_.clear();
        flags_ = other.flags_;
        definition_ = other.definition_;
    }
    return *this;
}

bool CTraceField::Init(CFieldDefinition* definition, std::uint32_t flags)
{
    definition_ = definition;
    flags_ = flags | kFlagDecode;
    return true;
}

std::string CTraceField::GetName() const { return definition_ ? definition_->GetName() : name_; }

int CTraceField::GetDisplayWidth() const { return definition_ ? definition_->GetDisplayWidth() : 0; }

bool CTraceField::IsSingleBit() const { return definition_ && definition_->IsSingleBit(); }

void CTraceField::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        // An unbound column (read but not bound yet) keeps its stored name.
        ar << kVersion;
        ar.WriteString(GetName());
        ar << flags_;
        return;
    }
    std::uint32_t version = 0;
    ar >> version;
    std::string name;
    std::uint32_t flags = 0;
    if (version == kVersion) {
        name = ar.ReadString();
        ar >> flags;
    }
    name_ = std::move(name);
    flags_ = flags;
    definition_ = nullptr;
}
