/*
 * Keeps one state's store expression and branch list under sole ownership, so that a copied state
 * can be edited without touching the first.
 */
#include "setup/sequencer/CSeqState.h"

#include <algorithm>

// A null store is replaced by a default expression, which lets the copy constructor dereference it
// unchecked.
CSeqState::CSeqState(std::unique_ptr<CSeqEventExpression> store)
    : store_(store ? std::move(store) : std::make_unique<CSeqEventExpression>())
{
}

CSeqState::CSeqState(const CSeqState& other)
    : samplingMode_(other.samplingMode_), frequency_(other.frequency_),
      store_(std::make_unique<CSeqEventExpression>(*other.store_)), label_(other.label_),
      samplingInherited_(other.samplingInherited_), storeInherited_(other.storeInherited_), kind_(other.kind_)
{
    branches_.reserve(other.branches_.size());
    for (const auto& b : other.branches_)
        branches_.push_back(std::make_unique<CSeqEventExpression>(*b));
}

int CSeqState::AddBranch(std::unique_ptr<CSeqEventExpression> branch)
{
    branches_.push_back(std::move(branch));
    return 1;
}

int CSeqState::RemoveBranch(const CSeqEventExpression* branch)
{
    // Compared by address, not content; the caller's pointer dangles once its branch is erased.
    auto it = std::find_if(branches_.begin(), branches_.end(), [&](const auto& b) { return b.get() == branch; });
    if (it != branches_.end())
        branches_.erase(it);
    return 1;
}
