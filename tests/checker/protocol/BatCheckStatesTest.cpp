// The check state machine, the group headings, the pictures of the state
// pairs and the double-click rule, against the tables written out by hand.

#include "checker/protocol/BatCheckStates.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace pchk;

TEST(BatCheckStates, ActionsOnEveryState)
{
    // Rows: action 0-6; columns: the state 0-6 before.
    const int expected[7][7] = {
        {0, 2, 2, 2, 5, 5, 5},   // enable
        {0, 1, 1, 1, 4, 4, 4},   // disable
        {0, 2, 1, 2, 5, 4, 5},   // toggle
        {0, 4, 5, 6, 4, 5, 6},   // mark violation
        {0, 1, 2, 3, 1, 2, 3},   // clear violation
        {0, 1, 2, 3, 4, 5, 6},   // keep
        {0, 1, 2, 3, 4, 5, 6},   // keep
    };
    for (int action = 0; action < 7; ++action)
        for (int state = 0; state < 7; ++state)
            EXPECT_EQ(ApplyCheckAction(state, action), expected[action][state]) << "action " << action << " state " << state;
    EXPECT_EQ(ApplyCheckAction(7, kActionToggle), 7);
}

TEST(BatCheckStates, HeadingOverItsRows)
{
    struct Case {
        std::vector<int> rows;
        int heading;
    };
    const Case cases[] = {
        {{2, 2, 2}, 2},
        {{1, 4, 1}, 1},
        {{2, 1}, 3},
        {{2, 5, 2}, 5},      // all enabled, one violation: red
        {{1, 5}, 6},         // some disabled, one violation
        {{5}, 5},            // state 5 counts as enabled and prevents all-disabled
        {{4, 4}, 1},         // a disabled violation is not red
        {{0, 2, 0}, 2},      // rows without a state are not counted
        {{0, 0}, 0},
        {{3, 2}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeadingState(c.rows), c.heading) << ::testing::PrintToString(c.rows);
}

TEST(BatCheckStates, HeadingSpreadsToItsRows)
{
    // heading state, row state before, row state after
    const int cases[][3] = {
        {1, 5, 1}, {2, 4, 2}, {3, 2, 3}, {0, 2, 0},
        {4, 2, 1}, {4, 5, 4}, {5, 1, 2}, {5, 4, 5}, {6, 3, 2}, {6, 6, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpreadHeadingState(c[0], c[1]), c[2]) << c[0] << " over " << c[1];
}

TEST(BatCheckStates, PcieArrowsOfEveryStatePair)
{
    const unsigned dark[8] = {414, 414, 416, 424, 414, 420, 420, 414};
    const unsigned green[8] = {417, 417, 415, 425, 417, 421, 421, 417};
    const unsigned yellow[8] = {422, 422, 423, 428, 422, 429, 429, 422};
    const unsigned red[8] = {418, 418, 419, 427, 418, 429, 429, 418};
    const unsigned* rows[8] = {dark, dark, green, yellow, dark, red, red, dark};
    for (int s1 = 0; s1 < 8; ++s1)
        for (int s0 = 0; s0 < 8; ++s0)
            EXPECT_EQ(PcieArrowBitmap(s0, s1), rows[s1][s0]) << s0 << "," << s1;
    // The image index carries both directions.
    EXPECT_EQ(CellImage(2, 2), 18);
    EXPECT_EQ(ImageState(18, 0), 2);
    EXPECT_EQ(ImageState(CellImage(1, 5), 1), 5);
}

TEST(BatCheckStates, LampsOfTheParallelBuses)
{
    const unsigned lamps[7] = {229, 225, 226, 230, 225, 228, 228};
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(LampBitmap(s), lamps[s]) << s;
}

TEST(BatCheckStates, DoubleClickPicksTheArrow)
{
    EXPECT_EQ(DoubleClickActions(false, 40), std::make_pair(2, 5));
    EXPECT_EQ(DoubleClickActions(true, 0), std::make_pair(2, 6));
    EXPECT_EQ(DoubleClickActions(true, 12), std::make_pair(2, 6));
    EXPECT_EQ(DoubleClickActions(true, 13), std::make_pair(6, 2));
    EXPECT_EQ(DoubleClickActions(true, 25), std::make_pair(6, 2));
    EXPECT_EQ(DoubleClickActions(true, 26), std::make_pair(2, 2));
    // 5 pixels into a cell in state (2, 2): the first arrow goes off.
    const auto [a0, a1] = DoubleClickActions(true, 5);
    EXPECT_EQ(ApplyCheckAction(2, a0), 1);
    EXPECT_EQ(ApplyCheckAction(2, a1), 2);
}

} // namespace
