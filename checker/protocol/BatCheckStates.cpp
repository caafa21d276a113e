/*
 * Computes check states, heading states and pictures from plain numbers, without holding any
 * state. A double click gives one action per direction, each action yields a new state, and the
 * row states are then summed up for the heading.
 */
#include "checker/protocol/BatCheckStates.h"

#include "grid/CCheckStates.h"

namespace pchk {

int ApplyCheckAction(int state, int action)
{
    // The tree's own state machine, except that the checker's actions 5 and
    // 6 both leave a direction alone (the tree's 5 makes it unavailable).
    if (action < kActionEnable || action > kActionClearViolation) return state;
    bool changed = false;
    return grid::CCheckStates::Apply(state, action, &changed);
}

int HeadingState(std::span<const int> rowStates)
{
    bool any = false, allEnabled = true, allDisabled = true, violation = false;
    for (int s : rowStates) {
        if (s == 0) continue;
        any = true;
        if (s != 2 && s != 5) allEnabled = false;
        if (s != 1 && s != 4) allDisabled = false;
        if (s == 5) violation = true;
    }
    if (!any) return 0;
    // Rows 2 and 5 give 2 + 3 = 5; rows 1 and 5 are mixed and give 3 + 3 = 6.
    const int base = allEnabled ? 2 : allDisabled ? 1 : 3;
    return violation ? base + 3 : base;
}

int SpreadHeadingState(int headingState, int rowState)
{
    if (headingState < 4) return headingState;
    // Heading 4 turns a row in state 2 into 1; heading 6 turns a row in state 1 into 2.
    if (rowState < 4) return headingState == 4 ? 1 : 2;
    return headingState;
}

unsigned PcieArrowBitmap(int state0, int state1)
{
    // Rows by the second direction's state, columns by the first's.
    static constexpr unsigned kDark[8] = {414, 414, 416, 424, 414, 420, 420, 414};
    static constexpr unsigned kGreen[8] = {417, 417, 415, 425, 417, 421, 421, 417};
    static constexpr unsigned kYellow[8] = {422, 422, 423, 428, 422, 429, 429, 422};
    static constexpr unsigned kRed[8] = {418, 418, 419, 427, 418, 429, 429, 418};
    // The mask keeps the index within the eight columns. States 2 and 3 pick kYellow[2], which is
    // 423.
    const int c = state0 & 7;
    switch (state1 & 7) {
    case 2: return kGreen[c];
    case 3: return kYellow[c];
    case 5:
    case 6: return kRed[c];
    default: return kDark[c];
    }
}

unsigned LampBitmap(int state)
{
    static constexpr unsigned kLamps[7] = {229, 225, 226, 230, 225, 228, 228};
    // An unknown state shows the same lamp as state 0.
    return state >= 0 && state < 7 ? kLamps[state] : 229;
}

std::pair<int, int> DoubleClickActions(bool pciExpress, int x)
{
    if (!pciExpress) return {kActionToggle, kActionKeep};
    if (x < 13) return {kActionToggle, kActionKeepToo};
    if (x < 26) return {kActionKeepToo, kActionToggle};
    return {kActionToggle, kActionToggle};
}

} // namespace pchk
