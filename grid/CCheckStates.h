#pragma once
// Check states of a tree whose items propagate their check boxes to their
// children and parents. Each item has one or two groups of states:
//   0 no check box, 1 unchecked, 2 checked, 3 partly checked,
//   4, 5, 6 the same in the second variant, 7 unavailable.
// The algorithm runs on any tree through ICheckTree.

#include <cstdint>
#include <vector>

namespace grid {

class ICheckTree {
public:
    using Item = const void*;
    virtual ~ICheckTree() = default;
    // Null at the top level.
    virtual Item Parent(Item item) const = 0;
    virtual std::vector<Item> Children(Item item) const = 0;
    virtual int GetState(Item item, int group) const = 0;
    // Writes both groups' states (the item's pictures follow them).
    virtual void WriteStates(Item item, int state0, int state1) = 0;
    // Gray text for unavailable items, else the tree's text colour.
    virtual void SetGrayText(Item item, bool gray) = 0;
    // mask 16: the item's state changed; 2: the action the user asked for
    // has finished. stateWord: (state0 + 8 * state1) << 12.
    virtual void Notify(Item item, unsigned mask, unsigned stateWord) = 0;
};

class CCheckStates {
public:
    enum Action { kCheck = 0, kUncheck = 1, kToggle = 2, kSecond = 3, kFirst = 4, kUnavailable = 5, kKeep = 6 };
    enum Mask : unsigned { kMaskState = 16, kMaskDone = 2 };

    // The state an action gives; *changed false when the state stays.
    static int Apply(int state, int action, bool* changed);
    static unsigned StateWord(int state0, int state1) { return static_cast<unsigned>(state0 + 8 * state1) << 12; }
    static bool IsChecked(int state0) { return state0 == 2 || state0 == 3 || state0 == 5 || state0 == 6; }

    // Image mode 0: one group (group 1 is left alone); non-zero: two groups.
    explicit CCheckStates(int imageMode = 0) : imageMode_(imageMode) {}
    void SetImageMode(int mode) { imageMode_ = mode; }
    int ImageMode() const { return imageMode_; }

    // Applies the actions to the item and propagates them to its children
    // and parents. Callers outside pass topLevel true.
    void SetCheckState(ICheckTree& tree, ICheckTree::Item item, int action0, int action1, bool topLevel) const;

private:
    void WalkParents(ICheckTree& tree, ICheckTree::Item item, int group, int s) const;
    int imageMode_;
};

} // namespace grid
