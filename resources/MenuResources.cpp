#include "resources/MenuResources.h"

namespace res {

namespace menus {

constexpr MenuItem Sep{};

constexpr MenuItem kFile[] = {
    {"&New...\tCtrl+N", ID_FILE_NEW_SHEET},
    {"&Open...\tCtrl+O", ID_FILE_OPEN},
    {"&Close", ID_FILE_CLOSE},
    Sep,
    {"Open &Workspace...", ID_FILE_OPEN_WORKSPACE},
    {"Sav&e Workspace", ID_FILE_SAVE_WORKSPACE},
    {"Save Workspace As&...", ID_FILE_SAVE_WORKSPACE_AS},
    {"Close Wor&kspace", ID_FILE_CLOSE_WORKSPACE},
    {"Load Prede&fined Setup...", ID_FILE_LOAD_PREDEFINED_SETUP},
    Sep,
    {"&Save\tCtrl+S", ID_FILE_SAVE},
    {"Save &As...", ID_FILE_SAVE_AS},
    {"Save A&ll", ID_FILE_SAVE_ALL},
    Sep,
    // The field templates of the trace and setup windows.
    {"Loa&d Template...", ID_TRACE_LOAD_TEMPLATE},
    {"Save &Template...", ID_TRACE_SAVE_TEMPLATE},
    {"Load Default Te&mplate", ID_TRACE_LOAD_DEFAULT_TEMPLATE},
    Sep,
    {"&Print...\tCtrl+P", ID_FILE_PRINT},
    {"Print Pre&view", ID_FILE_PRINT_PREVIEW},
    {"P&rinter Setup...", ID_FILE_PRINT_SETUP},
    Sep,
    {"Recent File", ID_FILE_MRU_FILE1},
    Sep,
    {"E&xit", ID_APP_EXIT},
};

constexpr MenuItem kEdit[] = {
    {"&Undo\tCtrl+Z", ID_EDIT_UNDO},
    {"&Redo\tCtrl+Y", ID_EDIT_REDO},
    Sep,
    {"Cu&t\tCtrl+X", ID_EDIT_CUT},
    {"&Copy\tCtrl+C", ID_EDIT_COPY},
    {"&Paste\tCtrl+V", ID_EDIT_PASTE},
    {"&Delete\tDel", ID_EDIT_DELETE},
    {"&Insert\tIns", ID_EDIT_INSERT},
};

// The trace window's waveform zoom between two markers.
constexpr MenuItem kZoom[] = {
    {"Zoom &X-Y", ID_TRACE_ZOOM_XY},
    {"Zoom X-&Z", ID_TRACE_ZOOM_XZ},
    {"Zoom &Y-Z", ID_TRACE_ZOOM_YZ},
};

// The serial trace window's display.
constexpr MenuItem kViewType[] = {
    {"&Packet", 34216},
    {"&Data", 34218},
    {"&Lane", 34219},
};

constexpr MenuItem kView[] = {
    {"&Toolbars", ID_VIEW_TOOLBARS},
    {"&Status Bar", ID_VIEW_STATUS_BAR},
    Sep,
    {"&Workspace", ID_VIEW_WORKSPACE},
    {"Status &Log", ID_VIEW_STATUS_LOG},
    {"P&acket Details", ID_VIEW_PACKET_DETAILS},
    {"Packet &Distribution", ID_VIEW_PACKET_DISTRIBUTION},
    {"&Bus/Link Utilization Meter", ID_VIEW_BUS_UTILIZATION},
    {"Bus De&vices", ID_VIEW_BUS_DEVICES},
    {"V&oltage and Temperature", ID_VIEW_TEMP_VOLT},
    {"IPMI Lo&g", ID_VIEW_IPMI_LOG},
    Sep,
    {"F&ull Screen\tF7", ID_VIEW_FULL_SCREEN},
    Sep,
    {"&Zoom", 0, kZoom},
    {"Trace &Info...", ID_TRACE_INFO},
    {"View T&ype", 0, kViewType},
    {"Li&nk Status...", ID_VIEW_LINK_STATUS},
};

constexpr MenuItem kRun[] = {
    {"A&ll...\tF5", ID_RUN_ALL},
    {"&Analyzer\tF9", ID_RUN_ANALYZER},
    {"&Exerciser Script\tF10", ID_RUN_EXERCISER_SCRIPT},
    {"&Statistics\tF11", ID_RUN_STATISTICS},
    {"&Protocol Checker\tF12", ID_RUN_PROTOCOL_CHECKER},
};
constexpr MenuItem kHalt[] = {
    {"A&ll\tAlt+F5", ID_HALT_ALL},
    {"&Analyzer\tAlt+F9", ID_HALT_ANALYZER},
    {"&Exerciser Script\tAlt+F10", ID_HALT_EXERCISER_SCRIPT},
    {"&Statistics\tAlt+F11", ID_HALT_STATISTICS},
    {"&Protocol Checker\tAlt+F12", ID_HALT_PROTOCOL_CHECKER},
};
constexpr MenuItem kShow[] = {
    {"A&ll\tShift+F5", ID_SHOW_ALL},
    {"&Analyzer Trace\tShift+F9", ID_SHOW_TRACE},
    {"&Exerciser Script\tShift+F10", ID_SHOW_EXERCISER_SCRIPT},
    {"&Statistics Chart(s)\tShift+F11", ID_SHOW_STATISTICS},
};
// The exerciser window's commands (F10, Alt+F10 and Shift+F10 are the
// Run, Halt and Show menus' script commands).
constexpr MenuItem kExerciserScript[] = {
    {"&Load...", 34181},
    {"&Run", 34182},
    {"R&un Loop \tCtrl+F10", 34183},
    {"&Halt...", 34184},
    {"&Show", 34185},
    Sep,
    {"S&tart Recording...", 34063},
    {"Insert Loo&p...", 34064},
    {"Insert &End of Loop", 34065},
    {"Insert &Comment...", 34066},
    {"Insert &Wait...", 34067},
    {"Insert P&ause", 34068},
    {"St&op Recording...", 34069},
};
constexpr MenuItem kExerciser[] = {
    {"Acti&vate", 34200},
    Sep,
    {"&Master...\tF8", 34058},
    {"&Target...", 34059},
    {"&Local...", 34060},
    {"&Interrupt(s)...", 34061},
    {"Command &Executer...", 34190},
    Sep,
    {"&Configuration Scan", 34062},
    {"&Retrain", 34333},
    {"DMA &Abort...", 34174},
    {"Re&fresh Exerciser Status", 34194},
    Sep,
    {"&Script", 0, kExerciserScript},
};
constexpr MenuItem kControl[] = {
    {"&Run", 0, kRun},
    {"&Halt", 0, kHalt},
    {"&Show", 0, kShow},
    Sep,
    {"&Exerciser", 0, kExerciser},
};

constexpr MenuItem kFirmwareWatchdog[] = {
    {"&Enable", ID_HARDWARE_WATCHDOG_ENABLE},
    {"&Disable", ID_HARDWARE_WATCHDOG_DISABLE},
};
constexpr MenuItem kHardware[] = {
    {"&Options...", ID_HARDWARE_OPTIONS},
    {"Info...", ID_HARDWARE_INFO},
    {"Change &Device Name...", ID_HARDWARE_CHANGE_DEVICE_NAME},
    {"&Checksums...", ID_HARDWARE_CHECKSUMS},
    {"&Selftest...", ID_HARDWARE_SELFTEST},
    {"&Reset...", ID_HARDWARE_RESET},
    {"Firmware Watchdog", 0, kFirmwareWatchdog},
};
constexpr MenuItem kHostPc[] = {
    {"System &Memory Allocation...", ID_TOOLS_SYSTEM_MEMORY},
    {"Configuration &Scan", ID_TOOLS_CONFIGURATION_SCAN},
    {"Host &Exerciser Settings...", ID_TOOLS_HOST_EXERCISER_SETTINGS},
};

constexpr MenuItem kTools[] = {
    {"&Trace Compare...", ID_TOOLS_TRACE_COMPARE},
    {"Trace &Verification...", 34334},
    {"Trace &Counting...", ID_TRACE_COUNT},
    {"Address &Mnemonics...", ID_TOOLS_ADDRESS_MNEMONICS},
    {"Com&pliance Test...", ID_TOOLS_COMPLIANCE},
    {"Host PC", 0, kHostPc},
    Sep,
    {"&Hardware Connection...", ID_TOOLS_HARDWARE_CONNECTION},
    {"Hardware Disco&nnect", ID_TOOLS_HARDWARE_DISCONNECT},
    {"&Hardware", 0, kHardware},
    {"Upload Firm&ware...", ID_TOOLS_UPLOAD_FIRMWARE},
    Sep,
    {"&Options...", ID_TOOLS_OPTIONS},
    {"C&ustomize...", ID_CUSTOMIZE},
    {"Reset Customi&ze...", ID_RESET_CUSTOMIZE},
};

constexpr MenuItem kWindow[] = {
    {"&New Window", ID_WINDOW_NEW},
    {"&Cascade", ID_WINDOW_CASCADE},
    {"Tile &Horizontally", ID_WINDOW_TILE_HORZ},
    {"Tile &Vertically", ID_WINDOW_TILE_VERT},
    {"&Arrange Icons", ID_WINDOW_ARRANGE},
    {"S&plit", ID_WINDOW_SPLIT},
    Sep,
    {"&Windows...", ID_WINDOW_LIST},
};

constexpr MenuItem kHelp[] = {
    {"&Contents...", ID_HELP_INDEX_FW},
    {"&Index...", ID_HELP_INDEX},
    {"&Search...", ID_HELP_SEARCH},
    Sep,
    {"Printable &Manuals...", ID_HELP_MANUALS},
    {"Ti&p of the Day...", ID_TIP_OF_THE_DAY},
    Sep,
    {"Send Problem &Report...", ID_HELP_PROBLEM_REPORT},
    {"&About Quorbit...", ID_APP_ABOUT},
};

constexpr MenuItem kMain[] = {
    {"&File", 0, kFile},   {"&Edit", 0, kEdit},     {"&View", 0, kView}, {"&Control", 0, kControl},
    {"&Tools", 0, kTools}, {"&Window", 0, kWindow}, {"&Help", 0, kHelp},
};

// Context menus of the trace windows (resource 176).
constexpr MenuItem kBusTrace[] = {
    {"&Copy", ID_EDIT_COPY},
    Sep,
    {"Insert &Field(s)...", ID_TRACE_INSERT_FIELDS},
    {"Delete F&ield", ID_TRACE_DELETE_FIELD},
    Sep,
    {"&Bookmarks...", ID_TRACE_BOOKMARKS},
    {"&Toggle Bookmark", ID_TRACE_TOGGLE_BOOKMARK},
    {"C&lear Bookmarks", ID_TRACE_CLEAR_BOOKMARKS},
    {"&Next Bookmark", ID_TRACE_NEXT_BOOKMARK},
    {"&Previous Bookmark", ID_TRACE_PREVIOUS_BOOKMARK},
    Sep,
    {"Best Fi&t", ID_TRACE_BEST_FIT},
    {"Fit to Win&dow", ID_TRACE_FIT_TO_WINDOW},
    Sep,
    {"Collapse &All", ID_TRACE_COLLAPSE_ALL},
    {"E&xpand All", ID_TRACE_EXPAND_ALL},
    {"Filter &Wait States", ID_TRACE_FILTER_WAIT},
    {"Filter Id&le", ID_TRACE_FILTER_IDLE},
    {"Filter Wait a&nd Idle", ID_TRACE_FILTER_IDLE_WAIT},
    {"Filter N&one Split Cycles", ID_TRACE_FILTER_SPLIT},
    Sep,
    {"Wa&veform", ID_TRACE_WAVEFORM_VIEW},
    {"&Synchronize Views", ID_TRACE_SYNC_VIEWS},
    {"Decoding && &Formatting...", ID_TRACE_DECODING},
    {"Search && Filter &Patterns...", ID_TRACE_SEARCH_PATTERNS},
    Sep,
    {"&Options...", ID_TRACE_OPTIONS},
    {"C&ustomize...", ID_TRACE_CUSTOMIZE},
};
// Where the serial trace's AbsTime counts from.
constexpr MenuItem kSerialAbsTime[] = {
    {"Ze&ro AbsTime at First Packet", 34309},
    {"Zero Abstime at &Trigger Packet", 34311},
    {"&Zero AbsTime Here", 34312},
    {"AbsTime as &Recorded", 34313},
};
// The serial trace's packet display.
constexpr MenuItem kSerialTracePacket[] = {
    {"&Copy", ID_EDIT_COPY},
    Sep,
    {"Insert &Field(s)...", ID_TRACE_INSERT_FIELDS},
    {"Delete F&ield", ID_TRACE_DELETE_FIELD},
    Sep,
    {"To&ggle Bookmark\tCtrl+F2", ID_TRACE_TOGGLE_BOOKMARK},
    {"&Bookmarks...\tAlt+F2", ID_TRACE_BOOKMARKS},
    {"Clear All Boo&kmarks", ID_TRACE_CLEAR_BOOKMARKS},
    {"&Next Bookmark\tF2", ID_TRACE_NEXT_BOOKMARK},
    {"Pre&vious Bookmark\tShift+F2", ID_TRACE_PREVIOUS_BOOKMARK},
    Sep,
    {"Collapse &All Link Transactions", ID_TRACE_COLLAPSE_ALL},
    {"E&xpand All Link Transactions", ID_TRACE_EXPAND_ALL},
    {"Colla&pse All Split Transactions", 34251},
    {"Expan&d All Split Transactions", 34252},
    Sep,
    {"&Synchronize Views", 34245},
    {"AbsTi&me", 0, kSerialAbsTime},
    {"D&ecoding && Formatting...", ID_TRACE_DECODING},
    Sep,
    {"&Options...", ID_TRACE_OPTIONS},
    {"C&ustomize...", ID_TRACE_CUSTOMIZE},
};
// The serial trace's data display.
constexpr MenuItem kSerialTraceData[] = {
    {"&Copy", ID_EDIT_COPY},
    Sep,
    {"Insert &Field(s)...", ID_TRACE_INSERT_FIELDS},
    {"Delete F&ield", ID_TRACE_DELETE_FIELD},
    Sep,
    {"To&ggle Bookmark\tCtrl+F2", ID_TRACE_TOGGLE_BOOKMARK},
    {"&Bookmarks...\tAlt+F2", ID_TRACE_BOOKMARKS},
    {"Clear All Boo&kmarks", ID_TRACE_CLEAR_BOOKMARKS},
    {"&Next Bookmark\tF2", ID_TRACE_NEXT_BOOKMARK},
    {"Pre&vious Bookmark\tShift+F2", ID_TRACE_PREVIOUS_BOOKMARK},
    Sep,
    {"Best Fi&t", ID_TRACE_BEST_FIT},
    {"Fit to Win&dow", ID_TRACE_FIT_TO_WINDOW},
    Sep,
    {"&Synchronize Views", 34245},
    {"AbsTi&me", 0, kSerialAbsTime},
    {"D&ecoding && Formatting...", ID_TRACE_DECODING},
    Sep,
    {"&Options...", ID_TRACE_OPTIONS},
    {"C&ustomize...", ID_TRACE_CUSTOMIZE},
};
// The serial trace's lane display: its columns are the link's lanes.
constexpr MenuItem kSerialTraceLane[] = {
    {"&Copy", ID_EDIT_COPY},
    Sep,
    {"To&ggle Bookmark\tCtrl+F2", ID_TRACE_TOGGLE_BOOKMARK},
    {"&Bookmarks...\tAlt+F2", ID_TRACE_BOOKMARKS},
    {"Clear All Boo&kmarks", ID_TRACE_CLEAR_BOOKMARKS},
    {"&Next Bookmark\tF2", ID_TRACE_NEXT_BOOKMARK},
    {"Pre&vious Bookmark\tShift+F2", ID_TRACE_PREVIOUS_BOOKMARK},
    Sep,
    {"Best Fi&t", ID_TRACE_BEST_FIT},
    {"Fit to Win&dow", ID_TRACE_FIT_TO_WINDOW},
    Sep,
    {"&Synchronize Views", 34245},
    {"AbsTi&me", 0, kSerialAbsTime},
    {"D&ecoding && Formatting...", ID_TRACE_DECODING},
    Sep,
    {"&Options...", ID_TRACE_OPTIONS},
    {"C&ustomize...", ID_TRACE_CUSTOMIZE},
};
constexpr MenuItem kTraceMenus[] = {
    {"BusTrace", 0, kBusTrace},
    {"SerialTracePacket", 0, kSerialTracePacket},
    {"SerialTraceData", 0, kSerialTraceData},
    {"SerialTraceLane", 0, kSerialTraceLane},
};

// The packet distribution bar's context menu (resource 398).
constexpr MenuItem kPacketTimePan[] = {
    {"To &Current View", ID_PACKET_TIME_PAN_VIEW},
    {"To Marker-&X", ID_PACKET_TIME_PAN_X},
    {"To Marker-&Y", ID_PACKET_TIME_PAN_Y},
    {"To Marker-&Z", ID_PACKET_TIME_PAN_Z},
    {"To &Trigger/Halt", ID_PACKET_TIME_PAN_TRIGGER},
};
constexpr MenuItem kPacketTimeZoom[] = {
    {"Marker-X to Marker-Y", ID_PACKET_TIME_ZOOM_XY},
    {"Marker-X to Marker-Z", ID_PACKET_TIME_ZOOM_XZ},
    {"Marker-Y to Marker-Z", ID_PACKET_TIME_ZOOM_YZ},
};
constexpr MenuItem kPacketTimePopup[] = {
    {"&Pan", 0, kPacketTimePan},
    {"&Zoom", 0, kPacketTimeZoom},
};
constexpr MenuItem kPacketTimeMenus[] = {
    {"PacketTime", 0, kPacketTimePopup},
};

// Context menus of the analyzer setup window (resource 179).
constexpr MenuItem kPopupEvent[] = {
    {"Cu&t", ID_EDIT_CUT},
    {"&Copy", ID_EDIT_COPY},
    {"&Paste", ID_EDIT_PASTE},
    {"Clear\tCtrl+Del", ID_EDIT_CLEAR},
    Sep,
    {"Insert &Event...", 34117},
    {"&Rename Event...", 34120},
    {"Delete E&vent(s)", 34119},
    Sep,
    {"Insert &Field(s)...", 34116},
    {"&Delete Field(s)", 34118},
    {"Field &Properties...", 34176},
    Sep,
    {"&Options...", ID_TOOLS_OPTIONS},
    {"C&ustomize...", ID_SETUP_CUSTOMIZE},
};
constexpr MenuItem kStatementEdit[] = {
    {"&Insert\tIns", ID_EDIT_INSERT},
    {"&Delete\tDel", ID_EDIT_DELETE},
    {"C&lear\tCtrl+Del", ID_EDIT_CLEAR},
    Sep,
    {"&Undo\tCtrl+Z", ID_EDIT_UNDO},
    {"&Redo\tCtrl+Y", ID_EDIT_REDO},
    Sep,
    {"Cu&t\tCtrl+X", ID_EDIT_CUT},
    {"&Copy\tCtrl+C", ID_EDIT_COPY},
    {"&Paste\tCtrl+V", ID_EDIT_PASTE},
};
constexpr MenuItem kPopupSequencer[] = {
    {"Statement &Edit", 0, kStatementEdit},
    Sep,
    {"I&nsert Sequencer...", ID_SEQ_INSERT_SEQUENCER},
    {"&Rename Sequencer...", ID_SEQ_RENAME_SEQUENCER},
    {"De&lete Sequencer", ID_SEQ_DELETE_SEQUENCER},
    Sep,
    {"&Options...", ID_TOOLS_OPTIONS},
    {"C&ustomize...", ID_SETUP_CUSTOMIZE},
};
constexpr MenuItem kPopupSequencerDiagram[] = {
    {"&In\tz", ID_TRACE_ZOOM_IN},
    {"&Out\tZ", ID_TRACE_ZOOM_OUT},
    {"&Fit to view", ID_SEQ_FIT_TO_VIEW},
    {"&Set default", ID_SEQ_SET_DEFAULT},
};
constexpr MenuItem kSetupMenus[] = {
    {"PopupEvent", 0, kPopupEvent},
    {"PopupSequencer", 0, kPopupSequencer},
    {"PopupSequencerDiagram", 0, kPopupSequencerDiagram},
};

constexpr MenuItem kBatViewModes[] = {
    {"&Classic", ID_BAT_CLASSIC},
    {"&Grouped Grid", ID_BAT_GROUPED},
    {"&Tree", ID_BAT_TREE},
};
constexpr MenuItem kBatPopup[] = {
    {"Details...", ID_BAT_DETAILS},
    {"View", 0, kBatViewModes},
    Sep,
    {"Select &All", ID_EDIT_SELECT_ALL},
    {"Select &None", ID_EDIT_SELECT_NONE},
    {"C&lear", ID_EDIT_CLEAR},
    Sep,
    {"&Options...", ID_TOOLS_OPTIONS},
    {"C&ustomize...", ID_BAT_CUSTOMIZE},
};
constexpr MenuItem kBatMenus[] = {
    {"ProtocolChecker", 0, kBatPopup},
};
// The workspace bar's context menu (resource 180).
constexpr MenuItem kPopupWorkSpace[] = {
    {"&Activate", ID_WORKSPACE_ACTIVATE},
    {"&New", ID_WORKSPACE_NEW},
    {"&Open...", ID_WORKSPACE_OPEN},
    {"&Close Window", ID_WORKSPACE_CLOSE_WINDOW},
    {"C&lose All Windows in Folder", ID_WORKSPACE_CLOSE_ALL_IN_FOLDER},
    Sep,
    {"Enable &Run", ID_WORKSPACE_ENABLE_RUN},
};
constexpr MenuItem kWorkSpaceMenus[] = {
    {"PopupWorkSpace", 0, kPopupWorkSpace},
};

} // namespace menus
using namespace menus;

std::span<const MenuItem> MainMenu() { return kMain; }

std::span<const MenuItem> ContextMenu(Id id) {
    if (id == IDR_TRACE_CONTEXT_MENU) return kTraceMenus;
    if (id == IDR_SETUP_CONTEXT_MENU) return kSetupMenus;
    if (id == IDR_PACKET_TIME_MENU) return kPacketTimeMenus;
    if (id == IDR_BAT_CONTEXT_MENU) return kBatMenus;
    if (id == IDR_WORKSPACE_CONTEXT_MENU) return kWorkSpaceMenus;
    return {};
}

} // namespace res
