#pragma once
// Identifiers of commands, strings, menus, toolbars, panes and documents.
// The numbers are the program's own: menus, toolbars, the string table and
// the command tables all use them.

#include <cstdint>

namespace res {

using Id = std::uint32_t;

// Application name and messages.
constexpr Id IDS_APP_NAME = 57344;                 // "Quorbit5"
constexpr Id IDP_OLE_INIT_FAILED = 117;
constexpr Id IDP_SOCKETS_INIT_FAILED = 122;
constexpr Id IDS_OPENFILE = 61440;                 // "Open"
constexpr Id IDS_SAVEFILE = 61441;                 // "Save As"
constexpr Id IDS_ALLFILTER = 61442;                // "All Files (*.*)"
constexpr Id IDS_SAVEFILECOPY = 61444;             // "Save Copy As"

// Main menu and about box.
constexpr Id IDR_MAINFRAME = 128;
constexpr Id IDD_ABOUTBOX = 118;
constexpr Id IDB_SPLASH = 170;
constexpr Id IDB_MDI_BACKGROUND = 184;
constexpr Id IDB_LED = 225;

// Document types, in registration order.
constexpr Id IDR_NOTEPAD = 129;
constexpr Id IDR_SETUP = 130;
constexpr Id IDR_EXERCISER = 131;
constexpr Id IDR_PROTOCOL_CHECKER = 132;
constexpr Id IDR_TRACE = 133;
constexpr Id IDR_SERIAL_TRACE = 134;
constexpr Id IDR_STATISTICS_SETUP = 135;
constexpr Id IDR_STATISTICS_CHART = 136;
constexpr Id IDR_EXERCISER_DEBUG = 137;
constexpr Id IDR_WORKSPACE = 138;
constexpr Id kFirstDocType = IDR_NOTEPAD;
constexpr Id kLastDocType = IDR_WORKSPACE;

// Toolbar resources.
constexpr Id IDR_TB_FILE_EDIT = 143;
constexpr Id IDR_TB_SERIAL_TRACE = 376;
constexpr Id IDR_TB_EXERCISE = 144;
constexpr Id IDR_TB_SCRIPT = 145;
constexpr Id IDR_TB_TOOLS = 149;
constexpr Id IDR_TB_VIEW = 146;
constexpr Id IDR_TB_WINDOW = 139;
constexpr Id IDR_TB_RUN = 140;
constexpr Id IDR_TB_HALT = 141;
constexpr Id IDR_TB_SHOW = 142;
constexpr Id IDR_TB_JUMP = 150;
constexpr Id IDR_TB_SEARCH = 148;
constexpr Id IDR_TB_BOOKMARKS = 152;
constexpr Id IDR_TB_ZOOM = 451;

// Control bar ids.
constexpr Id AFX_IDW_STATUS_BAR = 59393;
constexpr Id AFX_IDW_TOOLBAR_FIRST = 59424;
constexpr Id AFX_IDW_CONTROLBAR_LAST = 59647;

// Status bar indicators.
constexpr Id ID_INDICATOR_MESSAGE = 0;
constexpr Id ID_INDICATOR_EXER_TEXT = 34255;
constexpr Id ID_INDICATOR_EXER_PROGRESS = 34256;
constexpr Id ID_INDICATOR_PROGRESS_TEXT = 34257;
constexpr Id ID_INDICATOR_PROGRESS = 34258;
constexpr Id ID_INDICATOR_LED = 34259;
constexpr Id ID_INDICATOR_BUS_TYPE = 34260;
constexpr Id ID_INDICATOR_BUS_SPEED = 34261;
constexpr Id ID_INDICATOR_LINK_WIDTH = 34262;
constexpr Id ID_INDICATOR_PROTOCOL_CHECKER = 34263;
constexpr Id ID_INDICATOR_OVR = 59140;

// The workspace commands of the File menu, and the workspace bar's
// context menu (180) with its commands.
constexpr Id ID_FILE_OPEN_WORKSPACE = 34002;
constexpr Id ID_FILE_SAVE_WORKSPACE = 34003;
constexpr Id ID_FILE_SAVE_WORKSPACE_AS = 34004;
constexpr Id ID_FILE_CLOSE_WORKSPACE = 34005;
constexpr Id ID_FILE_LOAD_PREDEFINED_SETUP = 34198;
constexpr Id IDR_WORKSPACE_CONTEXT_MENU = 180;
constexpr Id ID_WORKSPACE_ACTIVATE = 34089;
constexpr Id ID_WORKSPACE_NEW = 34090;
constexpr Id ID_WORKSPACE_CLOSE_WINDOW = 34091;
constexpr Id ID_WORKSPACE_ENABLE_RUN = 34092;
constexpr Id ID_WORKSPACE_CLOSE_ALL_IN_FOLDER = 34094;
constexpr Id ID_WORKSPACE_OPEN = 34178;

// Docking panes (their view toggle commands).
constexpr Id ID_VIEW_TOOLBARS = 34013;
constexpr Id ID_VIEW_WORKSPACE = 34014;
constexpr Id ID_VIEW_STATUS_LOG = 34015;
constexpr Id ID_VIEW_BUS_UTILIZATION = 34016;
constexpr Id ID_BUS_UTILIZATION_OPTIONS = 34081;   // the bus utilization pane's "&Options..."
constexpr Id ID_VIEW_BUS_DEVICES = 34017;
constexpr Id ID_VIEW_PACKET_DETAILS = 34018;
constexpr Id ID_VIEW_FULL_SCREEN = 34019;
constexpr Id ID_VIEW_TEMP_VOLT = 34161;
constexpr Id ID_VIEW_PACKET_DISTRIBUTION = 34285;
constexpr Id ID_VIEW_IPMI_LOG = 34330;
// The docking items that a pane's context menu adds for its pane.
constexpr Id ID_DOCKING_ALLOW = 26431;
constexpr Id ID_DOCKING_HIDE = 26432;
constexpr Id ID_DOCKING_FLOAT_AS_MDI = 26433;
constexpr Id IDC_PACKET_DISTRIBUTION_PANE = 411;
// The packet distribution bar: its zoom slider, its context menu and the
// menu's pan and zoom commands.
constexpr Id IDC_PACKET_TIME_SLIDER = 412;
constexpr Id IDR_PACKET_TIME_MENU = 398;
constexpr Id ID_PACKET_TIME_PAN_VIEW = 34301;
constexpr Id ID_PACKET_TIME_PAN_X = 34304;
constexpr Id ID_PACKET_TIME_PAN_Y = 34298;
constexpr Id ID_PACKET_TIME_PAN_Z = 34299;
constexpr Id ID_PACKET_TIME_PAN_TRIGGER = 34300;
constexpr Id ID_PACKET_TIME_ZOOM_XY = 34305;
constexpr Id ID_PACKET_TIME_ZOOM_XZ = 34292;
constexpr Id ID_PACKET_TIME_ZOOM_YZ = 34294;
constexpr Id ID_VIEW_STATUS_BAR = 59393;

// File and edit commands.
constexpr Id ID_FILE_NEW = 57600;          // the framework's New: does nothing here
constexpr Id ID_FILE_OPEN = 57601;
constexpr Id ID_FILE_CLOSE = 57602;
constexpr Id ID_FILE_SAVE = 57603;
constexpr Id ID_FILE_SAVE_AS = 57604;
constexpr Id ID_FILE_PRINT_SETUP = 57606;
constexpr Id ID_FILE_PRINT = 57607;
constexpr Id ID_FILE_PRINT_PREVIEW = 57609;
constexpr Id ID_FILE_MRU_FILE1 = 57616;
constexpr Id ID_FILE_MRU_LAST = 57631;
constexpr Id ID_EDIT_CLEAR = 57632;
constexpr Id ID_EDIT_COPY = 57634;
constexpr Id ID_EDIT_CUT = 57635;
constexpr Id ID_EDIT_PASTE = 57637;
constexpr Id ID_WINDOW_SPLIT = 57653;
constexpr Id ID_APP_ABOUT = 57664;
constexpr Id ID_APP_EXIT = 57665;
constexpr Id ID_HELP_INDEX_FW = 57666;     // "&Contents..."
constexpr Id ID_HELP_FINDER = 57667;
constexpr Id ID_HELP_USING = 57668;
constexpr Id ID_CONTEXT_HELP = 57669;
constexpr Id ID_HELP = 57670;
constexpr Id ID_DEFAULT_HELP = 57671;
constexpr Id ID_FILE_NEW_SHEET = 34001;
constexpr Id ID_FILE_SAVE_ALL = 34006;
constexpr Id ID_EDIT_DELETE = 34009;

// Trace window commands (list and waveform views of a parallel-bus trace).
constexpr Id ID_EDIT_INSERT = 34010;
constexpr Id ID_EDIT_SELECT_ALL = 34011;
constexpr Id ID_TRACE_DECODING = 34026;
constexpr Id ID_TRACE_SEARCH_PATTERNS = 34035;
constexpr Id ID_TRACE_OPTIONS = 34080;
constexpr Id ID_TRACE_FILTER_WAIT = 34122;
constexpr Id ID_TRACE_FILTER_IDLE = 34123;
constexpr Id ID_TRACE_FILTER_IDLE_WAIT = 34124;
constexpr Id ID_TRACE_INSERT_FIELDS = 34125;
constexpr Id ID_TRACE_DELETE_FIELD = 34126;
constexpr Id ID_TRACE_COLLAPSE_ALL = 34127;
constexpr Id ID_TRACE_BOOKMARKS = 34128;
constexpr Id ID_TRACE_TOGGLE_BOOKMARK = 34129;
constexpr Id ID_TRACE_CLEAR_BOOKMARKS = 34130;
constexpr Id ID_TRACE_NEXT_BOOKMARK = 34131;
constexpr Id ID_TRACE_PREVIOUS_BOOKMARK = 34132;
constexpr Id ID_TRACE_WAVEFORM_VIEW = 34133;
constexpr Id ID_TRACE_CUSTOMIZE = 34137;
constexpr Id ID_TRACE_FILTER_SPLIT = 34140;
constexpr Id ID_TRACE_EXPAND_ALL = 34204;
constexpr Id ID_TRACE_INFO = 34213;
constexpr Id ID_TRACE_EXPAND_CURRENT = 34214;    // Ctrl+Right
constexpr Id ID_TRACE_COLLAPSE_CURRENT = 34215;  // Ctrl+Left
constexpr Id ID_TRACE_SYNC_VIEWS = 34246;
constexpr Id ID_TRACE_BEST_FIT = 34253;
constexpr Id ID_TRACE_FIT_TO_WINDOW = 34254;
// Trace window navigation: templates, zoom, jumps and markers.
constexpr Id ID_TRACE_LOAD_TEMPLATE = 34007;
constexpr Id ID_TRACE_SAVE_TEMPLATE = 34008;
constexpr Id ID_TRACE_ZOOM_IN = 34020;
constexpr Id ID_TRACE_ZOOM_OUT = 34021;
constexpr Id ID_TRACE_ZOOM_XY = 34022;
constexpr Id ID_TRACE_ZOOM_XZ = 34023;
constexpr Id ID_TRACE_ZOOM_YZ = 34024;
constexpr Id ID_TRACE_JUMP_FIRST = 34028;
constexpr Id ID_TRACE_JUMP_LAST = 34029;
constexpr Id ID_TRACE_JUMP_TRIGGER = 34030;
constexpr Id ID_TRACE_JUMP_LINE_TIME = 34031;
constexpr Id ID_TRACE_JUMP_MARKER_X = 34032;
constexpr Id ID_TRACE_JUMP_MARKER_Y = 34033;
constexpr Id ID_TRACE_JUMP_MARKER_Z = 34034;
constexpr Id ID_TRACE_MARKER_X_ACTIVE = 34134;
constexpr Id ID_TRACE_MARKER_Y_ACTIVE = 34135;
constexpr Id ID_TRACE_MARKER_Z_ACTIVE = 34136;
constexpr Id ID_TRACE_LOAD_DEFAULT_TEMPLATE = 34205;
// The trace window's searches it starts itself, and the trace count.
constexpr Id ID_TRACE_PREVIOUS_EDGE = 34039;         // Shift+Tab
constexpr Id ID_TRACE_NEXT_EDGE = 34040;             // Tab
constexpr Id ID_TRACE_NEXT_DIFFERENCE = 34041;
constexpr Id ID_TRACE_PREVIOUS_DIFFERENCE = 34042;
constexpr Id ID_TRACE_PREVIOUS_SPLIT = 34043;        // S
constexpr Id ID_TRACE_NEXT_SPLIT = 34044;            // s
constexpr Id ID_TRACE_COUNT = 34072;
// The trace windows' context menus.
constexpr Id IDR_TRACE_CONTEXT_MENU = 176;
// The analyzer setup window's context menus and its sequencer commands.
constexpr Id IDR_SETUP_CONTEXT_MENU = 179;
constexpr Id ID_EDIT_UNDO = 57643;
constexpr Id ID_EDIT_REDO = 57644;
constexpr Id ID_SEQ_FIT_TO_VIEW = 34107;
constexpr Id ID_SEQ_SET_DEFAULT = 34108;
constexpr Id ID_SEQ_INSERT_SEQUENCER = 34113;
constexpr Id ID_SEQ_DELETE_SEQUENCER = 34114;
constexpr Id ID_SEQ_RENAME_SEQUENCER = 34115;
constexpr Id ID_SETUP_CUSTOMIZE = 34138;

// Run, Halt and Show.
constexpr Id ID_RUN_ALL = 34045;
constexpr Id ID_RUN_ANALYZER = 34046;
constexpr Id ID_RUN_EXERCISER_SCRIPT = 34047;
constexpr Id ID_RUN_STATISTICS = 34048;
constexpr Id ID_RUN_PROTOCOL_CHECKER = 34049;
constexpr Id ID_HALT_ALL = 34050;
constexpr Id ID_HALT_ANALYZER = 34051;
constexpr Id ID_HALT_EXERCISER_SCRIPT = 34052;
constexpr Id ID_HALT_STATISTICS = 34053;
constexpr Id ID_HALT_PROTOCOL_CHECKER = 34054;
constexpr Id ID_SHOW_ALL = 34055;
constexpr Id ID_SHOW_TRACE = 34056;
constexpr Id ID_SHOW_EXERCISER_SCRIPT = 34057;
constexpr Id ID_SHOW_STATISTICS = 34156;

// Tools, options and help.
constexpr Id ID_TOOLS_TRACE_COMPARE = 34071;
constexpr Id ID_TOOLS_ADDRESS_MNEMONICS = 34212;   // also the trace documents' own command
constexpr Id ID_TOOLS_COMPLIANCE = 34073;
constexpr Id ID_TOOLS_SYSTEM_MEMORY = 34074;
constexpr Id ID_TOOLS_HOST_EXERCISER_SETTINGS = 34380;
constexpr Id ID_TOOLS_HARDWARE_CONNECTION = 34077;
constexpr Id ID_TOOLS_OPTIONS = 34079;
constexpr Id ID_TOOLS_HARDWARE_DISCONNECT = 34201;
constexpr Id ID_TOOLS_UPLOAD_FIRMWARE = 34078;
constexpr Id ID_HARDWARE_WATCHDOG_ENABLE = 34154;
constexpr Id ID_HARDWARE_WATCHDOG_DISABLE = 34155;
constexpr Id ID_HARDWARE_OPTIONS = 34147;
constexpr Id ID_HARDWARE_INFO = 34151;
constexpr Id ID_HARDWARE_CHANGE_DEVICE_NAME = 34171;
constexpr Id ID_HARDWARE_CHECKSUMS = 34211;
constexpr Id ID_HARDWARE_SELFTEST = 34076;
constexpr Id ID_HARDWARE_RESET = 34075;
constexpr Id ID_VIEW_LINK_STATUS = 34284;
constexpr Id ID_TOOLS_CONFIGURATION_SCAN = 34199;
constexpr Id ID_CUSTOMIZE = 34083;
constexpr Id ID_RESET_CUSTOMIZE = 34085;
constexpr Id ID_HELP_SEARCH = 34086;
constexpr Id ID_TIP_OF_THE_DAY = 34088;
constexpr Id ID_HELP_INDEX = 34121;
constexpr Id ID_HELP_MANUALS = 34196;
constexpr Id ID_HELP_WEB_HOME = 34197;
constexpr Id ID_HELP_PROBLEM_REPORT = 34349;

// Window menu.
constexpr Id ID_WINDOW_NEW = 34097;
constexpr Id ID_WINDOW_CASCADE = 34098;
constexpr Id ID_WINDOW_TILE_HORZ = 34099;
constexpr Id ID_WINDOW_TILE_VERT = 34100;
constexpr Id ID_WINDOW_ARRANGE = 34101;
constexpr Id ID_WINDOW_LIST = 35000;

// Hidden maintenance commands.
constexpr Id ID_HIDDEN_DEBUG_COMMANDS = 34157;
constexpr Id ID_COMMUNICATION_TEST = 34169;
constexpr Id ID_EXERCISER_DEBUG_WINDOW = 34170;
constexpr Id ID_DEVICE_PING = 34172;

// Frame timers.
constexpr Id kTimerChartPlay = 471;
constexpr Id kTimerWorkspaceRestore = 472;
constexpr Id kTimerTraceCompare = 473;
constexpr Id kTimerComplianceStart = 474;

// The protocol checker view's commands and its context menu.
constexpr Id ID_EDIT_SELECT_NONE = 34012;
constexpr Id ID_BAT_HELP = 34087;
constexpr Id ID_BAT_CUSTOMIZE = 34142;
constexpr Id ID_BAT_DETAILS = 34143;
constexpr Id ID_BAT_CLASSIC = 34144;
constexpr Id ID_BAT_GROUPED = 34145;
constexpr Id ID_BAT_TREE = 34146;
constexpr Id IDR_BAT_CONTEXT_MENU = 177;

} // namespace res
