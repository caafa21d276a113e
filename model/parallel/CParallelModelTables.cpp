#include "model/parallel/CParallelModelTables.h"

#include "model/CFieldDefinition.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "statistics/StatisticsTableBuild.h"

#include <algorithm>

CParallelModelTables::CParallelModelTables(int modeCount)
    : modeCount_(modeCount),
      fields_(static_cast<std::size_t>(kTableCount * modeCount)),
      defaults_(static_cast<std::size_t>(kTableCount * modeCount))
{
}

CParallelModelTables::~CParallelModelTables()
{
    // Program end: objects that outlive static destruction never get here.
    FreeAll();
}

int CParallelModelTables::Index(int table, int mode) const
{
    if (table < 0 || table >= kTableCount || mode < 0 || mode >= modeCount_)
        return -1;
    return table * modeCount_ + mode;
}

CParallelModelTables::FieldTable* CParallelModelTables::Fields(int table, int mode)
{
    const int i = Index(table, mode);
    return i < 0 ? nullptr : &fields_[static_cast<std::size_t>(i)];
}

CParallelModelTables::FieldTable* CParallelModelTables::Defaults(int table, int mode)
{
    const int i = Index(table, mode);
    return i < 0 ? nullptr : &defaults_[static_cast<std::size_t>(i)];
}

int CParallelModelTables::Acquire(const std::function<int(CParallelModelTables&)>& build)
{
    return share_.Acquire([&] {
        try {
            return build(*this);
        } catch (...) {
            FreeAll();   // a part-built set is not kept: the next object builds afresh
            throw;
        }
    });
}

void CParallelModelTables::Release()
{
    share_.Release([this] { FreeAll(); });
}

std::uint16_t CParallelModelTables::UseCount() const
{
    return share_.UseCount();
}

// A definition may stand in several tables, at most once in each: before it
// is deleted it is taken out of every later table, so each one is deleted
// exactly once, when the first table that holds it is reached.
void CParallelModelTables::FreeAll()
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        for (CFieldDefinition* f : fields_[i]) {
            if (!f)
                continue;
            for (std::size_t j = i + 1; j < fields_.size(); ++j) {
                auto it = std::find(fields_[j].begin(), fields_[j].end(), f);
                if (it != fields_[j].end())
                    fields_[j].erase(it);
            }
            delete f;
        }
        fields_[i].clear();
        defaults_[i].clear();
    }
    stats::FreeDefinitions(counters_, charts_);
}
