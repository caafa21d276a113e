/*
 * Collects the counter samples of one measurement and turns them into running totals when the
 * setup's counter mode asks for it. SetStatisticsSetup comes first: until it finds a counter
 * count, AddSample refuses every sample. AddSample then shows the interval's own values to the
 * listeners, adds them to the totals and stores the result; ToPerInterval undoes that sum for a
 * whole list. The lock covers changes to the samples and totals, while the getters read without
 * it.
 */
#include "chart/doc/CStatisticsSamples.h"

#include "model/CModelDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CSubStatisticsSetup.h"

namespace chartdoc {

void CStatisticsSamples::SetStatisticsSetup(const CStatisticsSetup& setup, int subSetup, int counterPage)
{
    subSetup_ = subSetup;
    counterPage_ = counterPage;
    setup_ = setup;
    // Done on the copy, so the caller's setup stays as it was.
    setup_.BuildCounterChart(subSetup, counterPage);
    accumulating_ = setup_.GetCounterMode() != 0;
    counterCount_ = 0;
    if (const CModelDefinition* model = setup_.GetModelDefinition()) {
        if (const auto* defs = model->GetStatisticsCounterDefinitions())
            counterCount_ = static_cast<std::uint32_t>(defs->size());
    }
    std::lock_guard guard(lock_);
    if (!totals_)
        totals_ = std::make_unique<Sample>(counterCount_, 0);
}

bool CStatisticsSamples::IsPciExpress() const
{
    return setup_.GetModelDefinition() && setup_.GetBusType() >= CModelDefinition::kBusPcie;
}

std::uint64_t CStatisticsSamples::GetLinkDivider() const
{
    const CSubStatisticsSetup* sub = setup_.GetSubSetup(subSetup_);
    return sub && (sub->GetControlFlags() & 0x30u) == 0x30u ? 2 : 1;
}

std::uint8_t CStatisticsSamples::GetUsedCounterMask() const
{
    // With counters 0 and 2 enabled the mask is 0x05; without a page it stays 0.
    std::uint8_t mask = 0;
    if (const CStatisticsEventCounter* page = setup_.GetEventCounter(subSetup_, counterPage_)) {
        for (int k = 0; k < 8; ++k) {
            const CStatisticsEventExpression* counter = page->GetCounter(k);
            if (counter && counter->IsEnabled())
                mask = static_cast<std::uint8_t>(mask | (1u << k));
        }
    }
    return mask;
}

CStatisticsChartDefinition* CStatisticsSamples::GetChartDefinition(int index) const
{
    const CSubStatisticsSetup* sub = setup_.GetSubSetup(subSetup_);
    return sub ? sub->GetChartDefinition(index) : nullptr;
}

bool CStatisticsSamples::AddSample(Sample sample)
{
    if (counterCount_ == 0 || sample.size() != counterCount_)
        return false;
    std::lock_guard guard(lock_);
    // The size before the append is the new sample's index.
    playPosition_ = static_cast<std::uint32_t>(samples_.size());
    // Listeners run with the lock held and before the sample is stored, so one must not call
    // AddSample or Clear here, and GetSample of this index still gives null.
    for (const SampleListener& listener : listeners_)
        listener(playPosition_, sample);
    if (accumulating_) {
        // A setup with another counter count starts the totals again from zero.
        if (!totals_ || totals_->size() != counterCount_)
            totals_ = std::make_unique<Sample>(counterCount_, 0);
        // Slot 0 is left out of the sum. Interval values 5 and 7 in slot 1 are stored as 5 and 12.
        for (std::size_t k = 1; k < sample.size(); ++k) {
            (*totals_)[k] += sample[k];
            sample[k] = (*totals_)[k];
        }
    }
    samples_.push_back(std::move(sample));
    return true;
}

const Sample* CStatisticsSamples::GetSample(std::size_t index) const
{
    // The pointer goes into the vector, so it holds only until the next AddSample or Clear.
    return index < samples_.size() ? &samples_[index] : nullptr;
}

void CStatisticsSamples::Clear()
{
    std::lock_guard guard(lock_);
    samples_.clear();
    totals_.reset();
    if (counterCount_ != 0)
        totals_ = std::make_unique<Sample>(counterCount_, 0);
    playPosition_ = 0;
}

std::vector<Sample> CStatisticsSamples::ToPerInterval(const std::vector<Sample>& stored)
{
    std::vector<Sample> out = stored;
    for (std::size_t k = 1; k < out.size(); ++k) {
        // For samples of unequal length only the shared slots are subtracted.
        const std::size_t n = std::min(out[k].size(), stored[k - 1].size());
        // Subtracts from the stored list, since out[k - 1] already holds a difference: 5, 12, 20
        // becomes 5, 7, 8.
        for (std::size_t s = 1; s < n; ++s)
            out[k][s] = stored[k][s] - stored[k - 1][s];
    }
    return out;
}

} // namespace chartdoc
