#include "trace/CTraceColumnSet.h"

#include "model/CModelDefinition.h"
#include "platform/Archive.h"

CTraceColumnSet::CTraceColumnSet(const CTraceColumnSet& other)
{
    columns_.reserve(other.columns_.size());
    for (const auto& c : other.columns_)
        columns_.push_back(std::make_unique<CTraceField>(*c));
}

CTraceColumnSet& CTraceColumnSet::operator=(const CTraceColumnSet& other)
{
    if (&other != this) {
        CTraceColumnSet copy(other);
        columns_ = std::move(copy.columns_);
    }
    return *this;
}

std::vector<CTraceField*> CTraceColumnSet::GetColumns() const
{
    std::vector<CTraceField*> out;
    out.reserve(columns_.size());
    for (const auto& c : columns_)
        out.push_back(c.get());
    return out;
}

void CTraceColumnSet::Clear()
{
    while (!columns_.empty())
        columns_.pop_back();
}

bool CTraceColumnSet::Insert(std::size_t index, std::unique_ptr<CTraceField> column)
{
    if (!column || index > columns_.size())
        return false;
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(index), std::move(column));
    return true;
}

void CTraceColumnSet::Append(std::unique_ptr<CTraceField> column)
{
    if (column)
        columns_.push_back(std::move(column));
}

void CTraceColumnSet::ResetToDefaults(const CModelDefinition* model, int table, int samplingMode)
{
    Clear();
    const CFieldDefinitionArray* defaults = model ? model->GetDefaultTraceFields(table, samplingMode, 0) : nullptr;
    if (!defaults)
        return;
    for (CFieldDefinition* d : *defaults) {
        auto column = std::make_unique<CTraceField>();
        column->Init(d, 0);
        columns_.push_back(std::move(column));
    }
}

CFieldDefinition* CTraceColumnSet::FindDefinition(const CModelDefinition* model, int table, int samplingMode,
                                                  const std::string& name)
{
    if (!model)
        return nullptr;
    if (CFieldDefinition* d = model->FindFieldDefinition(table, samplingMode, name, 0))
        return d;
    if (CFieldDefinition* d = model->FindFieldDefinition(table, samplingMode, "EXT0", 0))
        return d;
    // A sampling mode without waveform rows: the list table's "EXT0" (the
    // same trace definition) keeps the column bound.
    return table != kPrimaryTable ? model->FindFieldDefinition(kPrimaryTable, samplingMode, "EXT0", 0) : nullptr;
}

void CTraceColumnSet::Bind(const CModelDefinition* model, int table, int samplingMode)
{
    for (auto& c : columns_)
        c->SetDefinition(FindDefinition(model, table, samplingMode, c->GetName()));
}

void CTraceColumnSet::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::uint32_t>(columns_.size());
        for (auto& c : columns_)
            c->Serialize(ar);
        return;
    }
    std::uint32_t count = 0;
    ar >> count;
    ar.RequireRemaining(std::uint64_t(count) * kMinStoredColumn);
    std::vector<std::unique_ptr<CTraceField>> loaded;
    loaded.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto column = std::make_unique<CTraceField>();
        column->Serialize(ar);
        loaded.push_back(std::move(column));
    }
    columns_ = std::move(loaded);
}
