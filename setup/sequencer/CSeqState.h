#pragma once
// One compiled state of a sequencer program: its sampling and store
// settings, its kind (0-7 Count with counter k, 8-15 Delay with counter
// k - 8, 16 If, 17 no condition, 18 the Halt state) and its guarded
// branches in program order.

#include "setup/sequencer/CSeqEventExpression.h"

#include <memory>
#include <vector>

class CSeqState {
public:
    enum Kind : int { kDelayBase = 8, kIf = 16, kNoCondition = 17, kHalt = 18 };

    explicit CSeqState(std::unique_ptr<CSeqEventExpression> store);
    CSeqState(const CSeqState& other);   // deep copy of store expression and branches
    CSeqState& operator=(const CSeqState&) = delete;
    virtual ~CSeqState() = default;

    int AddBranch(std::unique_ptr<CSeqEventExpression> branch);
    int GetBranchCount() const { return static_cast<int>(branches_.size()); }
    // index must be below the count.
    CSeqEventExpression* GetBranch(int index) const { return branches_[static_cast<std::size_t>(index)].get(); }
    // Removes and deletes the branch; 1 also when it is not in the list.
    int RemoveBranch(const CSeqEventExpression* branch);

    CSeqEventExpression* GetStoreExpression() const { return store_.get(); }
    int GetSamplingMode() const { return samplingMode_; }
    void SetSamplingMode(int mode) { samplingMode_ = mode; }
    int GetFrequency() const { return frequency_; }
    void SetFrequency(int frequency) { frequency_ = frequency; }
    int GetStateLabel() const { return label_; }
    void SetStateLabel(int label) { label_ = label; }
    int GetSamplingInherited() const { return samplingInherited_; }
    void SetSamplingInherited(int inherited) { samplingInherited_ = inherited; }
    int GetStoreInherited() const { return storeInherited_; }
    void SetStoreInherited(int inherited) { storeInherited_ = inherited; }
    int GetStateKind() const { return kind_; }
    void SetStateKind(int kind) { kind_ = kind; }

private:
    int samplingMode_ = 0;
    int frequency_ = 0;
    std::vector<std::unique_ptr<CSeqEventExpression>> branches_;
    std::unique_ptr<CSeqEventExpression> store_;
    int label_ = 0;
    int samplingInherited_ = 1;
    int storeInherited_ = 1;
    int kind_ = kNoCondition;
};
