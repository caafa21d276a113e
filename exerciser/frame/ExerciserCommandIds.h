#pragma once
// The command identifiers of the exerciser window: its menu and toolbar
// commands, the main frame's script and activate commands, and the status
// bar's pane identifiers (each the string of the pane's first text).

#include <cstdint>

namespace exer::cmd {

inline constexpr unsigned kMaster = 34058;
inline constexpr unsigned kTarget = 34059;
inline constexpr unsigned kLocal = 34060;
inline constexpr unsigned kInterrupts = 34061;
inline constexpr unsigned kConfigScan = 34062;
inline constexpr unsigned kStartRecording = 34063;
inline constexpr unsigned kInsertLoop = 34064;
inline constexpr unsigned kInsertEndOfLoop = 34065;
inline constexpr unsigned kInsertComment = 34066;
inline constexpr unsigned kInsertWait = 34067;
inline constexpr unsigned kInsertPause = 34068;
inline constexpr unsigned kStopRecording = 34069;
inline constexpr unsigned kRunSilent = 34070;
inline constexpr unsigned kOptions = 34079;
inline constexpr unsigned kDmaAbort = 34174;
inline constexpr unsigned kCustomize = 34175;
inline constexpr unsigned kClearLog = 34180;
inline constexpr unsigned kLoad = 34181;
inline constexpr unsigned kRun = 34182;
inline constexpr unsigned kRunLoop = 34183;
inline constexpr unsigned kHalt = 34184;
inline constexpr unsigned kShow = 34185;
inline constexpr unsigned kCommandExecuter = 34190;
inline constexpr unsigned kRefresh = 34194;
inline constexpr unsigned kActivate = 34200;
inline constexpr unsigned kRetrain = 34333;

// The main frame's script commands.
inline constexpr unsigned kRunScript = 34047;
inline constexpr unsigned kHaltScript = 34052;
inline constexpr unsigned kShowScript = 34057;

// The pane's edit commands.
inline constexpr unsigned kEnter = 34173;
inline constexpr unsigned kDelete = 34009;
inline constexpr unsigned kInsert = 34010;

// Status bar panes.
inline constexpr unsigned kPaneMemoryTarget = 34264;
inline constexpr unsigned kPaneIoTarget = 34265;
inline constexpr unsigned kPaneDma1 = 34267;
inline constexpr unsigned kPaneDma2 = 34269;
inline constexpr unsigned kPaneIntA = 34270;   // to 34273 "D"
inline constexpr unsigned kPaneExecute = 34276;
inline constexpr unsigned kPaneLevel1 = 34277;   // to 34283 "7"

// Indicator bitmaps.
inline constexpr unsigned kLedGreenDark = 225, kLedGreen = 226, kLedRedDark = 227, kLedRed = 228,
                          kLedYellowDark = 229, kLedYellow = 230;

// The posted commands.
inline constexpr unsigned kCommandDone = 33289;

} // namespace exer::cmd
