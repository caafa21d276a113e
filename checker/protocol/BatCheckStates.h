#pragma once
// The protocol checker's check states and the rules every presentation of
// the checks follows: the state of a check per link direction, the actions
// that change it, a group heading computed from its checks, the picture a
// state pair shows, and which direction a double click toggles.
//
// A state (3 bits per direction; only PCI Express uses the second):
//   0 no state, 1 disabled, 2 enabled, 3 group partly enabled,
//   4 disabled with a violation, 5 enabled with a violation,
//   6 group partly enabled with a violation.

#include <cstdint>
#include <span>
#include <utility>

namespace pchk {

enum CheckAction : int {
    kActionEnable = 0,
    kActionDisable = 1,
    kActionToggle = 2,
    kActionMarkViolation = 3,
    kActionClearViolation = 4,
    kActionKeep = 5,      // the direction is left alone
    kActionKeepToo = 6,   // the same, as a double click's other direction
};

// The state after an action (states outside 0-6 are left as they are).
int ApplyCheckAction(int state, int action);

// A cell's picture index carries both directions: state0 + 8 * state1.
inline int CellImage(int state0, int state1) { return (state0 & 7) + 8 * (state1 & 7); }
inline int ImageState(int image, int direction) { return direction == 0 ? image & 7 : (image >> 3) & 7; }

// A group heading over the states of its rows in one direction (rows in
// state 0 are not counted): 2 when every row is 2 or 5, 1 when every row is
// 1 or 4, otherwise 3; plus 3 when a row is 5. No counted row gives 0.
int HeadingState(std::span<const int> rowStates);

// What a row becomes when its group heading takes a new state: below 4 the
// heading's state; otherwise a row without a violation becomes 1 (heading
// 4) or 2 (heading 5, 6) and a row with one takes the heading's state.
int SpreadHeadingState(int headingState, int rowState);

// The PCI Express arrow picture (bitmaps 414-429) of a state pair.
unsigned PcieArrowBitmap(int state0, int state1);

// The lamp bitmap of a state on the parallel buses (229, 225, 226, 230,
// 225, 228, 228 for states 0-6).
unsigned LampBitmap(int state);

// The actions of a double click on a check or heading cell. On the
// parallel buses it toggles the one direction; on PCI Express x, the
// distance from the cell's left edge in pixels, picks the arrow: below 13
// the first direction, 13-25 the second, beyond both.
std::pair<int, int> DoubleClickActions(bool pciExpress, int x);

// Whether a check counts as enabled in one direction (any state but 1 and 4).
inline bool StateIsEnabled(int state) { return state != 1 && state != 4; }

} // namespace pchk
