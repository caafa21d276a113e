#include "grid/CCheckStates.h"

namespace grid {

int CCheckStates::Apply(int state, int action, bool* changed)
{
    if (action > kKeep) action = kToggle;
    int out = state;
    switch (action) {
    case kCheck:
        if (state == 1 || state == 3) out = 2;
        else if (state == 4 || state == 6) out = 5;
        break;
    case kUncheck:
        if (state == 2 || state == 3) out = 1;
        else if (state == 5 || state == 6) out = 4;
        break;
    case kToggle:
        if (state == 1 || state == 3) out = 2;
        else if (state == 2) out = 1;
        else if (state == 4 || state == 6) out = 5;
        else if (state == 5) out = 4;
        break;
    case kSecond:
        if (state >= 1 && state <= 3) out = state + 3;
        break;
    case kFirst:
        if (state >= 4 && state <= 6) out = state - 3;
        break;
    case kUnavailable: out = 7; break;
    default: break;
    }
    *changed = out != state;
    return out;
}

void CCheckStates::SetCheckState(ICheckTree& tree, ICheckTree::Item item, int action0, int action1, bool topLevel) const
{
    if (!item) return;
    int actions[2] = {action0, action1};
    int states[2] = {0, 0};
    for (int g = 0; g < 2; ++g) {
        // Propagation below may have rewritten this item (as a parent of its
        // children), so its states are read afresh for each group.
        states[0] = tree.GetState(item, 0);
        states[1] = tree.GetState(item, 1);
        if (g == 1 && (imageMode_ == 0 || actions[1] == kUnavailable)) continue;
        bool changed = false;
        const int s = Apply(states[g], actions[g], &changed);
        if (!changed) continue;
        states[g] = s;
        tree.WriteStates(item, states[0], states[1]);
        tree.SetGrayText(item, s == 7);
        tree.Notify(item, kMaskState, StateWord(states[0], states[1]));

        // Children follow the new state.
        int childAction = kKeep;
        if (s == 2 || s == 5) childAction = kCheck;
        else if (s == 1 || s == 4) childAction = kUncheck;
        else if (s == 7) childAction = kUnavailable;
        for (ICheckTree::Item child : tree.Children(item)) {
            if (tree.GetState(child, g) == s) continue;
            actions[g] = childAction;
            SetCheckState(tree, child, actions[0], actions[1], false);
        }
        // Parents are recomputed for checked and unchecked states only.
        if (s == 1 || s == 2 || s == 4 || s == 5) WalkParents(tree, item, g, s);
    }
    if (topLevel) tree.Notify(item, kMaskDone, StateWord(tree.GetState(item, 0), tree.GetState(item, 1)));
}

void CCheckStates::WalkParents(ICheckTree& tree, ICheckTree::Item item, int group, int s) const
{
    const bool unchecked = s == 1 || s == 4;
    bool someChecked = false;  // kept for the whole walk
    for (ICheckTree::Item parent = tree.Parent(item); parent; parent = tree.Parent(parent)) {
        bool second = false;
        bool notAll = false;
        for (ICheckTree::Item child : tree.Children(parent)) {
            const int cs = tree.GetState(child, group);
            if (cs == 5) second = true;
            if (unchecked) {
                if (cs == 2 || cs == 3 || cs == 5) someChecked = true;
            } else if (cs != 2 && cs != 5 && cs != 7) {
                notAll = true;
            }
        }
        int ns;
        if (unchecked) ns = someChecked ? (second ? 6 : 3) : s;
        else if (s == 5 || second) ns = notAll ? 6 : 5;
        else ns = notAll ? 3 : 2;
        int states[2] = {tree.GetState(parent, 0), tree.GetState(parent, 1)};
        states[group] = ns;
        tree.WriteStates(parent, states[0], states[1]);
        tree.SetGrayText(parent, false);
        // In the one-group mode the written state picture is reported too.
        if (imageMode_ == 0) tree.Notify(parent, kMaskState, StateWord(states[0], states[1]));
    }
}

} // namespace grid
