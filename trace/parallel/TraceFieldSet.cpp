#include "trace/parallel/TraceFieldSet.h"

#include "trace/CTraceColumnSet.h"

void CTraceFieldSet::Clear()
{
    while (!fields_.empty())
        fields_.pop_back();
}

bool CTraceFieldSet::InsertFieldAt(std::size_t index, std::unique_ptr<CTraceField> field)
{
    if (!field || index > fields_.size())
        return false;
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(index), std::move(field));
    return true;
}

bool CTraceFieldSet::RemoveField(std::size_t index)
{
    if (index >= fields_.size())
        return false;
    fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool CTraceFieldSet::MoveField(std::size_t from, std::size_t to)
{
    if (from >= fields_.size() || to >= fields_.size())
        return false;
    std::unique_ptr<CTraceField> f = std::move(fields_[from]);
    fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(from));
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(to), std::move(f));
    return true;
}

void CTraceFieldSet::AppendCopies(const CTraceColumnSet& set)
{
    for (std::size_t i = 0; i < set.GetCount(); ++i)
        if (const CTraceField* f = set.GetAt(i))
            fields_.push_back(std::make_unique<CTraceField>(*f));
}

int CTraceFieldSet::FindByName(const std::string& name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->GetName() == name)
            return static_cast<int>(i);
    return -1;
}
