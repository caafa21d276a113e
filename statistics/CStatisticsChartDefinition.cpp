/*
 * Keeps one chart's settings and its owned, ordered elements, and stores or loads them as a
 * versioned record. Copying clones the elements, so two charts never share one. Assignment and
 * loading first build a complete separate chart and then move its members over, which leaves the
 * target intact if the building throws. The counter pages pointer belongs to the holder of the
 * chart and is not carried by copy, assignment or record.
 */
#include "statistics/CStatisticsChartDefinition.h"

#include "platform/Archive.h"
#include "platform/Text.h"

#include <utility>

// Leaves counterPages_ null: a copy has to be given the pages of its own holder.
CStatisticsChartDefinition::CStatisticsChartDefinition(const CStatisticsChartDefinition& other)
    : visibleSamples_(other.visibleSamples_),
      showFlag_(other.showFlag_),
      name_(other.name_),
      unit_(other.unit_),
      optionWord_(other.optionWord_),
      maxValue_(other.maxValue_)
{
    elements_.reserve(other.elements_.size());
    for (const auto& element : other.elements_)
        elements_.push_back(std::make_unique<CStatisticsChartElementDefinition>(*element));
}

CStatisticsChartDefinition& CStatisticsChartDefinition::operator=(const CStatisticsChartDefinition& other)
{
    if (this == &other)
        return *this;
    CStatisticsChartDefinition copy(other);
    visibleSamples_ = copy.visibleSamples_;
    elements_ = std::move(copy.elements_);
    showFlag_ = copy.showFlag_;
    name_ = std::move(copy.name_);
    unit_ = std::move(copy.unit_);
    optionWord_ = copy.optionWord_;
    maxValue_ = copy.maxValue_;
    return *this;
}

CStatisticsChartElementDefinition* CStatisticsChartDefinition::GetElementAt(std::size_t index) const
{
    return index < elements_.size() ? elements_[index].get() : nullptr;
}

void CStatisticsChartDefinition::SetElementAt(std::size_t index, CStatisticsChartElementDefinition* element)
{
    // Keeping nulls out lets copying and storing dereference each element unchecked.
    if (!element)
        return;
    std::unique_ptr<CStatisticsChartElementDefinition> owned(element);
    if (index < elements_.size())
        elements_[index] = std::move(owned);
    else
        elements_.push_back(std::move(owned));
}

bool CStatisticsChartDefinition::RemoveElementAt(std::size_t index)
{
    if (index >= elements_.size())
        return false;
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool CStatisticsChartDefinition::MoveElement(std::size_t from, std::size_t to)
{
    // The target must be an existing index too; the count itself is refused.
    if (from >= elements_.size() || to >= elements_.size())
        return false;
    auto element = std::move(elements_[from]);
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(from));
    // The target index counts after the removal: moving 0 to 2 in A B C D leaves B C D, then gives
    // B C A D.
    elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(to), std::move(element));
    return true;
}

void CStatisticsChartDefinition::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << std::uint32_t(1) << name_ << unit_ << optionWord_ << maxValue_ << showFlag_ << visibleSamples_
           << static_cast<std::uint32_t>(elements_.size());
        for (auto& element : elements_)
            element->Serialize(ar);
        return;
    }
    std::uint32_t version = 0;
    ar >> version;
    if (version != 1) {
        *this = CStatisticsChartDefinition();   // keeps the counter pages
        return;
    }
    CStatisticsChartDefinition loaded;
    std::uint32_t count = 0;
    ar >> loaded.name_ >> loaded.unit_ >> loaded.optionWord_ >> loaded.maxValue_ >> loaded.showFlag_
       >> loaded.visibleSamples_ >> count;
    // An element record holds at least 18 bytes.
    ar.RequireRemaining(std::uint64_t(count) * 18);
    // Reserved only after the size check, so a corrupt count fails there instead of asking for a
    // huge allocation.
    loaded.elements_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto element = std::make_unique<CStatisticsChartElementDefinition>();
        element->Serialize(ar);
        loaded.elements_.push_back(std::move(element));
    }
    // Reached only when the whole record was read; member by member, so that counterPages_ stays.
    visibleSamples_ = loaded.visibleSamples_;
    elements_ = std::move(loaded.elements_);
    showFlag_ = loaded.showFlag_;
    name_ = std::move(loaded.name_);
    unit_ = std::move(loaded.unit_);
    optionWord_ = loaded.optionWord_;
    maxValue_ = loaded.maxValue_;
}
