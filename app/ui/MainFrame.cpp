/*
 * Runs the main window: it builds the bars and panes from the tables below, registers the
 * commands, owns the device dispatcher and carries the board's state into the user interface.
 * Create makes the parts that SetupFrame then configures before it starts the dispatcher.
 * Connection events, timers and posted checks arrive through the bus handler set in the
 * constructor, device replies through OnDeviceMessage. A new connection asks for the board record,
 * and OnBoardInfo updates the panes and queries the instruments. Message boxes run the event loop,
 * so several steps compare deviceTurn_ afterwards to see whether the board is still the same.
 */
#include "comm/DeviceCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/BusyFlag.h"
#include "app/ui/SetupDocType.h"
#include "app/ui/BatRunWorkspace.h"
#include "app/ui/StatisticsRunWorkspace.h"
#include "checker/compliance/IComplianceHost.h"
#include "setup/analyzer/CSetup.h"
#include "statistics/model/CStatisticsSetup.h"

#include "app/AppVersion.h"
#include "app/BoardInfoRules.h"
#include "app/DeviceLogText.h"
#include "app/DeviceReplies.h"
#include "app/FirmwareCompatibility.h"
#include "app/PluginVersionCheck.h"
#include "app/SensorReadings.h"
#include "app/Profile.h"
#include "app/QuorbitCommandLineInfo.h"
#include "panes/logs/ui/CIpmiLog.h"
#include "panes/logs/ui/CStatusLog.h"
#include "panes/meters/ui/CTempVoltMeter.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/StatusPaneFit.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "panes/workspace/ui/WorkSpaceHost.h"
#include "app/ui/Bitmaps.h"
#include "app/ui/MdiClient.h"
#include "app/ui/Quorbit2000App.h"
#include "comm/CommDispatcher.h"
#include "comm/FirmwareImageReaders.h"
#include "comm/Message.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/DeviceSearchInfoDialog.h"
#include "comm/ui/FirmwareDowngradeDlg.h"
#include "comm/ui/RemoteCtrlInfoDlg.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "panes/busutil/UtilizationReply.h"
#include "panes/busutil/ui/CBusUtilMeter.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizeFileLocationPage.h"
#include "panes/options/ui/CCustomizeTracePage.h"
#include "search/ui/CSearchPropSheet.h"
#include "setup/ui/CSetupView.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/ui/CSerialDetails.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "app/CrashHandler.h"
#include "app/ui/CollectDebugDataDlg.h"
#include "app/ui/CollectDebugDataProgress.h"
#include "uikit/ModalDialog.h"
#include "crashreport/LogFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "resources/MenuResources.h"
#include "resources/StringTable.h"
#include "uikit/DockPane.h"
#include "uikit/MessageBox.h"
#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"
#include "uikit/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace {
// A status pane sized to its present text: one average character and six
// pixels beyond the text.
// A window placement written on a larger screen (or another screen set-up)
// comes back inside the screen the window is on.
void KeepOnScreen(QWidget& window) {
    // A maximized or full-screen window has its geometry set by the window system, so it is left
    // alone.
    if (window.isMaximized() || window.isFullScreen()) return;
    // The window belongs to the screen under its centre. When the centre lies on no screen, as
    // after a monitor was unplugged, the primary screen is used; with no screen at all nothing is
    // moved.
    QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    if (room.isEmpty() || room.contains(window.geometry())) return;
    QRect r = window.geometry();
    // The size is cut to the screen before the position is clamped: with a window wider than the
    // room the upper bound would fall below the lower one, which std::clamp does not allow.
    r.setSize(r.size().boundedTo(room.size()));
    // QRect::right() is left + width - 1, hence the + 1. On a screen of 0 to 1919 a window 800
    // wide at 1500 has the upper bound 1919 + 1 - 800 = 1120 and moves there; one at -50 moves to
    // 0.
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
    window.setGeometry(r);
}

// Measures the text the pane holds at this moment, so callers set the text first and fit
// afterwards.
void FitStatusPane(uikit::StatusBar& bar, int pane) { grid::FitPaneToText(bar, pane, bar.PaneText(pane), 1, 6); }
} // namespace

namespace {

// A row's position gives the bar its id, AFX_IDW_TOOLBAR_FIRST plus the index: File/Edit gets the
// first id, Run the first plus 7. The toggle commands and the bars' context menu work by these
// ids, so inserting or moving a row renumbers the bars after it.
constexpr CMainFrame::ToolbarInfo kToolbars[] = {
    {res::IDR_TB_FILE_EDIT, "File/Edit", true, true},  {res::IDR_TB_SERIAL_TRACE, "Serial Trace", true, false},
    {res::IDR_TB_EXERCISE, "Exercise", true, false},   {res::IDR_TB_SCRIPT, "Script", false, false},
    {res::IDR_TB_TOOLS, "Tools", true, false},         {res::IDR_TB_VIEW, "View", false, false},
    {res::IDR_TB_WINDOW, "Window", false, false},      {res::IDR_TB_RUN, "Run", true, true},
    {res::IDR_TB_HALT, "Halt", true, false},           {res::IDR_TB_SHOW, "Show", true, false},
    {res::IDR_TB_JUMP, "Jump", true, false},           {res::IDR_TB_SEARCH, "Search", true, false},
    {res::IDR_TB_BOOKMARKS, "Bookmarks", false, false}, {res::IDR_TB_ZOOM, "Zoom", false, false},
};

// The first row that is not the workspace becomes the dock that the other bottom panes are tabbed
// onto. A new row also needs its branch in CreatePanes, or the pane stays without content.
constexpr CMainFrame::PaneInfo kPanes[] = {
    {res::ID_VIEW_BUS_UTILIZATION, "Bus Utilization"},
    {res::ID_VIEW_TEMP_VOLT, "Temp and Volt"},
    {res::ID_VIEW_BUS_DEVICES, "Bus Devices"},
    {res::ID_VIEW_PACKET_DETAILS, "Packet Details"},
    {res::IDC_PACKET_DISTRIBUTION_PANE, "Packet Distribution"},
    {res::ID_VIEW_IPMI_LOG, "IPMI Log"},
    {res::ID_VIEW_STATUS_LOG, "Status"},
    {res::ID_VIEW_WORKSPACE, "Workspace"},
};

// The row number is the pane number used all through this code: 5 is the bus type, 6 the speed, 7
// the link width, 8 the protocol checker. A row put in between shifts every later pane, and both
// the Pane values and the plain numbers in the functions below must follow.
constexpr CMainFrame::IndicatorInfo kIndicators[] = {
    {res::ID_INDICATOR_MESSAGE, "", "", 0, true},
    {res::ID_INDICATOR_EXER_TEXT, "Description of time consuming exerciser operation", "", 0, false},
    {res::ID_INDICATOR_EXER_PROGRESS, "Exerciser progress bar for time consuming operations", "", 0, false},
    {res::ID_INDICATOR_PROGRESS_TEXT, "Description of time consuming operation", "", 0, false},
    {res::ID_INDICATOR_PROGRESS, "Progress Bar for time consuming operations", "", 0, false},
    {res::ID_INDICATOR_BUS_TYPE, "Bus Type", "PCI Express", 0, true},
    {res::ID_INDICATOR_BUS_SPEED, "Bus Speed", "250 MHz", 0, true},
    {res::ID_INDICATOR_LINK_WIDTH, "", "999", 0, true},
    {res::ID_INDICATOR_PROTOCOL_CHECKER, "Protocol Checker Status", "PChk", 20, true},
    {res::ID_INDICATOR_OVR, "Edit Overwrite/Insert Indicator", "OVR", 0, true},
    {res::ID_INDICATOR_LED, "LED light green when connected, else dark green", "", 16, true},
};

// Positions in kIndicators. Panes 5, 6 and 8 have no name here and are written as plain numbers
// where they are used.
enum Pane { kMessage = 0, kExerText = 1, kExerBar = 2, kProgressText = 3, kProgressBar = 4, kLinkWidth = 7, kOvr = 9, kLed = 10 };

constexpr const char* kWorkspaceState = "CustomizeWorkspaceState";

// The user's application data folder (the XDG data home).
std::string AppDataFolder() {
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and so is an empty
    // one, whose first character is the terminating zero. The fallback is joined without a
    // separator and therefore relies on HomeFolder ending in a slash.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    return (dataHome && dataHome[0] == '/') ? std::string(dataHome) : plat::HomeFolder() + ".local/share";
}

// A function-local static returned by reference: the setter and the constructor share this one
// object, and it exists from its first use, whatever the order of static initialization.
std::function<void(CommConfig&)>& LinkConfigForTesting() {
    static std::function<void(CommConfig&)> adjust;
    return adjust;
}

} // namespace

// The constructor reads the function once, so it must be set before the frame is made. An empty
// function turns the adjustment off.
void CMainFrame::SetLinkConfigForTesting(std::function<void(CommConfig&)> adjust) {
    LinkConfigForTesting() = std::move(adjust);
}

std::span<const CMainFrame::ToolbarInfo> CMainFrame::ToolbarTable() { return kToolbars; }
std::span<const CMainFrame::PaneInfo> CMainFrame::PaneTable() { return kPanes; }
std::span<const CMainFrame::IndicatorInfo> CMainFrame::IndicatorTable() { return kIndicators; }

CMainFrame::CMainFrame(CQuorbit2000App& app) : app_(app), mdiClient_(std::make_unique<CMdiClient>()) {
    setWindowTitle(QString::fromUtf8(app::kApplicationName));
    resize(1200, 860);
    RegisterCommands();
    RegisterRunCommands();
    RegisterWorkspaceCommands();
    RegisterExerciserCommands();
    RegisterFirmwareCommands();
    RegisterHardwareCommands();
    // The dispatcher's folders are taken from the application at this point; a later change of
    // them there does not reach these two structures. The device list falls back to its default
    // place when the application names none.
    CommDispatcherConfig comm;
    comm.simulatorFolder = app_.GetSimulatorFolder();
    comm.pontalisFolder = app_.GetPontalisFolder();
    comm.deviceListPath = app_.GetDeviceListPath().empty() ? DefaultDeviceListPath(AppDataFolder()) : app_.GetDeviceListPath();
    CommConfig link;
    link.firmwareFolder = app_.GetFirmwareFolder();   // the watchdog's rescue images
    // Runs after the normal values are filled in, so a test can override each of them before the
    // dispatcher is built.
    if (LinkConfigForTesting()) LinkConfigForTesting()(link);
    dispatcher_ = std::make_unique<CCommDispatcher>(link, std::move(comm));
    // Returning true claims a bus message, false leaves it to others. The connection events are
    // tested first, then the error texts, the workers' messages, the posted rechecks and last the
    // timers.
    busHandler_ = plat::MessageBus::Main().AddHandler(0, [this](plat::BusMessage& m) {
        // The range test relies on the connection messages having consecutive ids, from
        // kMsgLinkLost as the lowest to kMsgReconnectFailed as the highest. An id in the range
        // without a row in kConnectionEvents is claimed here and then ignored by
        // OnConnectionEvent.
        if (m.id >= kMsgLinkLost && m.id <= kMsgReconnectFailed) {
            OnConnectionEvent(m.id, m.wParam);
            return true;
        }
        if (m.id == kMsgCommErrorText) {
            OnCommErrorText(m.text.get(), m.lParam);
            return true;
        }
        if (OnWorkerMessage(m)) return true;
        if (m.id == kMsgFirmwareRecheck || m.id == kMsgPluginVersionCheck) {
            OnFirmwareRecheck(m.id);
            return true;
        }
        if (m.id != plat::WM_TIMER) return false;
        // A timer member holds 0 while its timer is not running. An id of 0 is therefore refused
        // first, as it would match every idle member; other timers' ids are left to their own
        // handlers.
        const std::uintptr_t id = m.wParam;
        if (id == 0 || (id != workspaceTimer_ && id != compareTimer_ && id != complianceTimer_ && id != chartPlayTimer_))
            return false;
        OnTimer(id);
        return true;
    });
}

CMainFrame::~CMainFrame() {
    app::SetCrashReportFrameGone();   // from here on a crash writes no report
    // The search sheet's connections call into the frame (the view it
    // searches going away): it goes while the frame is whole.
    if (searchSheet_) {
        // Its connections are cut before the delete, so nothing the sheet signals while it is
        // being destroyed reaches the frame.
        searchSheet_->disconnect();
        delete searchSheet_.data();
    }
    dispatcher_.reset();   // saves the device list, unloads the plug-ins, closes the links
    // The handler captures this, so it has to be off the bus before the members it uses are gone.
    // The timers are stopped next; KillTimer skips those that hold 0.
    plat::MessageBus::Main().RemoveHandler(busHandler_);
    for (std::uintptr_t* t : {&workspaceTimer_, &compareTimer_, &complianceTimer_, &chartPlayTimer_}) KillTimer(*t);
    delete splash_;
    FreeHostMemory();
    // The packet distribution bar outlives the members: it lets go of its view first.
    DetachPacketTimeView();
}

// False when the command line asks to open a file, by DDE as well, or when the program is started
// embedded or for automation. The arguments are parsed afresh on each call. Create uses the answer
// for the splash screen, SetupFrame for closing it and for loading the start workspace.
bool CMainFrame::IsNormalStart() const {
    app::CQuorbitCommandLineInfo cmd(app_);
    cmd.ParseCommandLine(app_.Arguments());
    return cmd.m_nShellCommand != app::CCommandLineInfo::FileOpen &&
           cmd.m_nShellCommand != app::CCommandLineInfo::FileDDE && !cmd.m_bRunEmbedded && !cmd.m_bRunAutomated;
}

// Builds the visible parts in order: menu bar, splash screen, status bar, toolbars, panes. It
// returns false when a toolbar cannot be made, and the panes are then not created. Saved
// placement, option pages and the dispatcher wait for SetupFrame.
bool CMainFrame::Create() {
    BuildMenuBar(res::MainMenu());
    // A menu item's prompt goes when its menu closes.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToHide, this, [this] { RestoreIdleMessage(); });
    app_.SetMainWindow(this);

    if (IsNormalStart()) {
        QPixmap picture = bitmaps::Load(bitmaps::kSplash);
        splash_ = new QSplashScreen(picture);
        splash_->showMessage(QString::fromUtf8(app::kProgramVersion), Qt::AlignRight | Qt::AlignBottom, Qt::white);
        splash_->show();
    }

    // Internal release: a build number above 0, else the settings switch.
    const std::string version = app::kProgramVersion;
    const int build = std::atoi(version.substr(version.rfind('.') + 1).c_str());
    internalRelease_ = build > 0 ? 1 : (app::CProfile().GetInt("Settings", "IsInternalRelease", 0) != 0);

    CreateStatusBar();
    if (!CreateToolBars()) return false;
    CreatePanes();
    BuildLaneCodeTables();
    RestoreIdleMessage();
    return true;
}

// The message row adds no pane of its own: it stands for pane 0, the bar's message area, and the
// other rows follow it in table order.
void CMainFrame::CreateStatusBar() {
    uikit::StatusBar* bar = GetStatusBar();
    for (const IndicatorInfo& info : kIndicators)
        if (info.id != res::ID_INDICATOR_MESSAGE) bar->AddPane(info.id, QString::fromUtf8(info.tooltip), info.border, QString::fromUtf8(info.sizeText), info.extra);
    const QColor text = QApplication::palette().color(QPalette::ButtonText);
    for (int i = 0; i < bar->PaneCount(); ++i)
        if (i != 9) bar->SetPaneTextColor(i, text);
    // The two text and progress pairs start with no width. ShowProgressPair opens a pair when
    // there is something to report and HideProgressPair closes it again.
    for (int i : {kExerText, kExerBar, kProgressText, kProgressBar}) bar->SetPaneWidth(i, 0);
    bar->SetPaneText(kOvr, QString::fromStdString(std::string(res::LoadString(res::ID_INDICATOR_OVR))));
    bar->SetPaneBitmap(kLed, bitmaps::Load(bitmaps::kLedOff));
    progressShown_ = secondaryProgressShown_ = false;
    auto* indicators = new QTimer(this);
    // Nothing tells the bar that the overwrite state has changed, so it is polled four times a
    // second, and skipped while the window is hidden.
    indicators->setInterval(250);
    connect(indicators, &QTimer::timeout, this, [this] {
        if (isVisible()) UpdateIndicators();
    });
    indicators->start();
}

void CMainFrame::UpdateIndicators() {
    bool overwrite = false;
    // The search sheet is asked first. When there is none, or it has no answer to give, the state
    // comes from whether the OVR command is enabled for the present command target.
    CSearchPropSheet* sheet = GetSearchSheet();
    if (!sheet || !sheet->OverwriteIndicator(&overwrite))
        overwrite = QueryCommand(res::ID_INDICATOR_OVR).enabled;
    GetStatusBar()->SetPaneText(
        kOvr, overwrite ? QString::fromStdString(std::string(res::LoadString(res::ID_INDICATOR_OVR))) : QString());
}

bool CMainFrame::CreateToolBars() {
    uikit::ToolBar* previous = nullptr;
    for (std::size_t i = 0; i < std::size(kToolbars); ++i) {
        const ToolbarInfo& info = kToolbars[i];
        uikit::ToolBar* bar =
            CreateToolBar(info.id, res::AFX_IDW_TOOLBAR_FIRST + static_cast<res::Id>(i), QString::fromUtf8(info.title));
        if (!bar) return false;
        // File/Edit carries the new-row mark too, but previous is still null for it, so no break
        // is put before the first bar. Run, which has the same mark, starts a row below the bars
        // already placed.
        if (previous && info.newRow) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(info.visible);
        previous = bar;
    }
    return true;
}

// Creates each pane with the content that belongs to its id. The workspace docks at the left; the
// others go to the bottom area and are stacked as tabs. Sizes are set last, when the docks are in
// place.
void CMainFrame::CreatePanes() {
    uikit::DockPane* first = nullptr;
    for (const PaneInfo& info : kPanes) {
        const bool isWorkspace = info.id == res::ID_VIEW_WORKSPACE;
        uikit::DockPane* pane =
            CreateDockPane(info.id, QString::fromUtf8(info.title), isWorkspace ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea);
        if (info.id == res::ID_VIEW_BUS_UTILIZATION) {
            app::CProfile profile;
            // The meter gets a function instead of values, so each call sees the connection state,
            // bus type and link width of that moment, including those of boards connected later.
            busUtil_ = new CBusUtilMeter(profile.Store(), profile.SectionKey("BusUtilMeter"), [this] {
                return meters::MeterStatus{connectionState_, hwInfo_.busType, hwInfo_.linkWidth,
                                           (hwInfo_.capabilityFlags & kHwCapHostExerciser) != 0};
            }, pane);
            busUtil_->SetDockingTarget(DockingTarget(info.id));
            pane->SetContent(busUtil_);
        } else if (info.id == res::ID_VIEW_TEMP_VOLT) {
            CreateTempVoltPane(pane);
        } else if (info.id == res::ID_VIEW_STATUS_LOG) {
            CreateStatusLogPane(pane);
        } else if (info.id == res::ID_VIEW_IPMI_LOG) {
            CreateIpmiLogPane(pane);
        } else if (info.id == res::ID_VIEW_BUS_DEVICES) {
            CreateBusDevicesPane(pane);
        } else if (info.id == res::ID_VIEW_PACKET_DETAILS) {
            CreatePacketDetailsPane(pane);
        } else if (info.id == res::IDC_PACKET_DISTRIBUTION_PANE) {
            CreatePacketTimePane(pane);
        } else if (isWorkspace) {
            CreateWorkSpacePane(pane);
        }
        // The bottom panes share one tabbed dock container.
        if (!isWorkspace) {
            if (first) tabifyDockWidget(first, pane);
            else first = pane;
        }
    }
    // The Status pane is brought to the front of the tab stack, so the log is what the user sees
    // first at the bottom.
    if (uikit::DockPane* status = FindDockPane(res::ID_VIEW_STATUS_LOG)) status->raise();
    resizeDocks({FindDockPane(res::ID_VIEW_WORKSPACE)}, {220}, Qt::Horizontal);
    if (first) resizeDocks({first}, {180}, Qt::Vertical);
}

// Registers the commands that do not depend on a board. It runs from the constructor, before bars
// and panes exist, so the handlers look up their bar or pane when they are called and cope with
// its absence.
void CMainFrame::RegisterCommands() {
    RegisterOptionCommands();
    RegisterPaneDockingCommands();
    RegisterSearchCommands();
    RegisterCompareCommands();
    RegisterMnemonicsCommands();
    RegisterPacketTimeCommands();
    // Toolbar toggles: the bar whose id equals the command.
    OnCommandRange(res::AFX_IDW_TOOLBAR_FIRST, res::AFX_IDW_CONTROLBAR_LAST, [this](res::Id id) {
        if (uikit::ToolBar* bar = FindToolBar(id)) bar->setVisible(!bar->isVisible());
    });
    OnUpdateRange(res::AFX_IDW_TOOLBAR_FIRST, res::AFX_IDW_CONTROLBAR_LAST, [this](uikit::CmdUI& ui) {
        uikit::ToolBar* bar = FindToolBar(ui.id);
        ui.Enable(bar != nullptr);
        ui.SetCheck(bar && bar->isVisible());
    });
    OnCommand(res::ID_VIEW_BUS_UTILIZATION, [this] {
        if (uikit::DockPane* pane = FindDockPane(res::ID_VIEW_BUS_UTILIZATION)) pane->setVisible(!pane->isVisible());
    });
    OnCommand(res::ID_BUS_UTILIZATION_OPTIONS, [this] {
        if (busUtil_) busUtil_->OnOptions();
    });
    OnCommand(res::ID_CUSTOMIZE, [this] {
        // Made on first use here and in ShowCustomizePage. Until something creates the manager the
        // pointer is null, which is why GetTraceOptions and ApplyLogFolder test it.
        if (!customize_) customize_ = new CCustomizeManager(this);
        customize_->ShowDialog();
    });
    // Another window on the active document.
    OnCommand(res::ID_WINDOW_NEW, [this] {
        uikit::MdiChildFrame* active = ActiveChildFrame();
        // The new frame comes from the template of the active window, so a document is shown again
        // in the same kind of view. A window without document or template has nothing to repeat.
        if (!active || !active->GetDocument() || !active->GetDocTemplate()) return;
        if (uikit::MdiChildFrame* frame = active->GetDocTemplate()->CreateNewFrame(active->GetDocument()))
            frame->InitialUpdateFrame();
    });
    OnUpdate(res::ID_WINDOW_NEW, [this](uikit::CmdUI& ui) {
        // Through its template's list: a window whose document closed while
        // a question asked still names it until the window is deleted.
        uikit::Document* doc = nullptr;
        if (uikit::MdiChildFrame* active = ActiveChildFrame(); active && active->GetDocTemplate())
            for (const auto& live : active->GetDocTemplate()->Documents())
                if (live.get() == active->GetDocument())
                    doc = live.get();
        // A further window on a serial trace shows it once the whole trace is there.
        if (auto* serial = dynamic_cast<CSerialTraceDoc*>(doc); serial && !serial->GetTrace().IsComplete()) {
            ui.Enable(false, "the trace is not complete yet");
            return;
        }
        ui.Enable(doc != nullptr, "no document window is active");
    });
    OnCommand(res::ID_HELP_PROBLEM_REPORT, [this] { OnProblemReport(); });
    OnCommand(res::ID_HELP_MANUALS, [this] {
        const std::string path = app_.GetHelpFolder() + "Halvarex_docs.htm";
        // The file is checked first, so a missing manual and a desktop that cannot open it both
        // end in the same message with the path.
        if (!plat::FileExists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))))
            uikit::MessageBox("The manuals cannot be opened:\n" + path, {}, uikit::MB_ICONERROR);
    });
    RegisterViewCommands();   // after the panes' own toggles
}

// Help > Send Problem Report: the description, then the collection and the mail.
void CMainFrame::OnProblemReport() {
    const std::string logFolder = crash::GetLogFolderPath();
    CCollectDebugDataDlg describe(logFolder, this);
    if (uikit::RunModal(describe) != QDialog::Accepted) return;
    CCollectDebugDataProgress::Context context;
    context.logFolder = logFolder;
    context.body = describe.MailBody();
    context.connected = connectionState_ != 0;
    // The hardware text is filled in while a connection exists and otherwise stays empty, since
    // hwInfo_ keeps the last board's record after a disconnection.
    if (context.connected) context.hardwareText = FormatHardwareInfo(2);
    context.hiddenMode = debugMode_ != 0;
    context.statusText = app::GetCrashReportStatus();
    context.supportAddress = crash::GetSupportAddress(plat::SettingsStore::User());
    context.version = app::kProgramVersion;
    const bool plugin = (hwInfo_.capabilityFlags & 0xA0000000u) != 0;
    // Link status, and with it the trace, is asked from a connected board of bus type 4 that is
    // not a plug-in; the collection leaves both out otherwise.
    context.linkStatusWanted = context.connected && hwInfo_.busType == 4 && !plugin;
    context.linkWidth = hwInfo_.linkWidth;
    context.sendRequest = [this](std::uint16_t command) { return SendDeviceCommand(command); };
    context.traceWanted = context.linkStatusWanted;
    context.sendTraceRequest = [this](std::uint32_t word) {
        // Tested again at each request, because the connection can end while the collection is
        // running.
        if (connectionState_ == 0 || hwInfo_.busType != 4) return false;
        // The word is sent with its lowest byte first, whatever the host's byte order: 0x01020304
        // goes out as 04 03 02 01.
        const std::uint8_t payload[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                         static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
        return SendDeviceCommand(HOST_CMD_READ_RAW_TRACE, payload, sizeof payload);
    };
    context.saveRunSetup = [this](const std::string& path) { return SaveLastRunSetup(path); };
    context.setConsumer = [this](IDeviceMessageConsumer* consumer, bool hold) {
        // Slot 6 is lent to the collection. On release it is cleared if it still holds the same
        // consumer, so one that someone else has put there meanwhile stays.
        if (hold) SetDataConsumer(6, consumer);
        else if (GetDataConsumer(6) == consumer) SetDataConsumer(6, nullptr);
    };
    // The context is moved into the dialog and its functions call back into this frame. The dialog
    // runs modally as a local, so it is gone before the function returns.
    CCollectDebugDataProgress progress(std::move(context), this);
    uikit::RunModal(progress);
}

// Replaces QMainWindow's standard context menu, which Qt requests anew each time; the check marks
// therefore show the state at the moment of opening. The entries run the same commands as the main
// menu.
QMenu* CMainFrame::createPopupMenu() {
    auto* menu = new QMenu(this);
    for (uikit::ToolBar* bar : ToolBars()) {
        QAction* a = menu->addAction(bar->windowTitle());
        a->setCheckable(true);
        a->setChecked(bar->isVisible());
        // The bar's id is captured by value, so the entry holds no pointer to a bar, and the
        // toggle command finds the bar when it runs.
        connect(a, &QAction::triggered, this, [this, id = bar->BarId()] { ExecuteCommand(id); });
    }
    if (!ToolBars().empty()) menu->addSeparator();
    QAction* customize = menu->addAction(QStringLiteral("Customize..."));
    customize->setEnabled(QueryCommand(res::ID_CUSTOMIZE).enabled);
    connect(customize, &QAction::triggered, this, [this] { ExecuteCommand(res::ID_CUSTOMIZE); });
    QAction* reset = menu->addAction(QStringLiteral("Reset Customize..."));
    reset->setCheckable(true);
    reset->setChecked(app_.GetResetAtNextStart() != 0);
    reset->setEnabled(QueryCommand(res::ID_RESET_CUSTOMIZE).enabled);
    connect(reset, &QAction::triggered, this, [this] { ExecuteCommand(res::ID_RESET_CUSTOMIZE); });
    return menu;
}

// ---- Set-up step -------------------------------------------------------------

void CMainFrame::SetupOptionDefaults() {
    // The option pages' numbers as stored defaults; their fonts (font
    // records) and folders are the pages' own defaults until stored.
    app::CProfile p;
    // SetupFrame calls this before the option pages are initialized and before it looks at the
    // workspace settings, so both find these defaults when nothing is stored.
    const char* misc = "CustomizeMiscellaneous";
    p.DefaultInt(misc, "MenuTakeEntireRow", 1);
    p.DefaultInt(misc, "RecentWindows", 10);
    p.DefaultInt(misc, "RecentFiles", 6);
    p.DefaultInt(misc, "HideMenu", 0);
    p.DefaultInt(misc, "HideWindowsTaskbar", 0);
    p.DefaultInt(misc, "HideMTI", 0);
    p.DefaultInt(misc, "EscKey", 1);
    p.DefaultInt(misc, "DialogToolTips", 0);
    p.DefaultInt(misc, "BeepChar", 1);
    p.DefaultInt(misc, "BeepSelection", 1);

    const char* setup = "CustomizeSetupPage";
    p.DefaultInt(setup, "EventGrid", 1);
    p.DefaultInt(setup, "FieldSwapping", 1);
    p.DefaultInt(setup, "FieldTooltips", 1);

    const char* trace = "CustomizeTracePage";
    p.DefaultInt(trace, "FieldSwapping", 1);
    p.DefaultInt(trace, "BallisticMode", 3);
    p.DefaultInt(trace, "ScrollTracking", 1);
    p.DefaultInt(trace, "TooltipTraceField", 1);
    p.DefaultInt(trace, "TooltipData", 1);
    p.DefaultInt(trace, "TooltipBookMark", 1);
    p.DefaultInt(trace, "ColorTransactionHeader", 0xA80000);
    p.DefaultInt(trace, "ColorTransactionBody", 0);
    p.DefaultInt(trace, "ColorProtocolError", 0xC0);
    p.DefaultInt(trace, "ColorClock", 0xA80000);
    p.DefaultInt(trace, "ColorLadder", 0);
    p.DefaultInt(trace, "ColorWave", 0);
    p.DefaultInt(trace, "ColorWaveGrid", 0xFFF5F5);
    p.DefaultInt(trace, "ColorSearchHighlight", 0xDCDCDC);
    p.DefaultInt(trace, "ColorDiffLine", 0xE0FFFF);
    p.DefaultInt(trace, "ColorDiffField", 0x5BADFF);
    p.DefaultInt(trace, "ColorSearchHighlightAndDiffLine", 0xB4FFFF);
    p.DefaultInt(trace, "ColorSearchHighlightAndDiffField", 0x498BFF);

    const char* stats = "CustomizeStatisticsSetupPage";
    p.DefaultInt(stats, "Grid", 1);
    p.DefaultInt(stats, "FieldSwapping", 1);
    p.DefaultInt(stats, "FieldTooltips", 1);

    const char* bat = "CustomizeBatPage";
    p.DefaultInt(bat, "ShowDetails", 1);
    p.DefaultInt(bat, "TooltipDetails", 0);

    // Workspace state: load at start, save at exit, main window and bars included.
    p.DefaultInt(kWorkspaceState, "LoadOnStartup", 1);
    p.DefaultInt(kWorkspaceState, "SaveOnExit", 1);
    p.DefaultInt(kWorkspaceState, "IncludeMainWindow", 1);
    p.DefaultInt(kWorkspaceState, "IncludeBars", 1);
}

void CMainFrame::ShowCustomizePage(int page) {
    if (!customize_) customize_ = new CCustomizeManager(this);
    customize_->ShowPage(page);
}

// Before the option pages exist the views get default-constructed options, so a caller need not
// test for the pages itself.
appbase::TraceOptions CMainFrame::GetTraceOptions() const {
    return customize_ ? customize_->GetTracePage()->GetSettings() : appbase::TraceOptions{};
}

setupui::PacketDisplayOptions CMainFrame::GetPacketOptions(CModelDefinition* model) const {
    return setupui::ReadPacketDisplayOptions(model);
}

// The File Locations page's log folder into the application, the crash
// handler's prepared paths and the log bars.
void CMainFrame::ApplyLogFolder() {
    // The page's folder goes into the application first, since the log bars below take their
    // folder from there. Without the option pages the application's present folder is passed on.
    if (customize_) app_.SetLogFolder(customize_->GetFileLocationPage()->GetSettings().log);
    app::SetCrashReportLogFolder(crash::GetLogFolderPath());
    // The log files still under their default names follow the folder.
    const std::string folder = app_.GetLogFolder(true);
    // Each log bar is tested separately, as this may be called before all the panes have been
    // filled.
    if (statusLog_) statusLog_->SetLogFolder(folder);
    if (ipmiLog_) ipmiLog_->SetLogFolder(folder);
    if (tempVolt_) tempVolt_->SetLogFolder(folder);
}

// Pushes changed options into what is already open: the parallel trace views, the serial ones, the
// packet details and the packet distribution. Views are searched for below their child frames, so
// several views in one window are all reached.
void CMainFrame::ApplyTraceSettings() {
    for (uikit::MdiChildFrame* child : ChildFrames())
        for (CTraceView* view : child->findChildren<CTraceView*>())
            view->ApplyCustomizeSettings(true);
    for (uikit::MdiChildFrame* child : ChildFrames())
        for (CSerialTraceView* view : child->findChildren<CSerialTraceView*>())
            view->ApplyDisplayOptions(true);
    if (details_) details_->BuildStyleSheet(true);
    ApplyPacketTimeOptions();
}

// The second start step, after Create. Defaults come before the option pages that read them, the
// placement is restored before the splash screen closes, and the dispatcher is started near the
// end, when the panes and commands its events use are ready.
void CMainFrame::SetupFrame() {
    SetupOptionDefaults();
    app::CProfile p;
    InitializeOptionPages(p);
    if (details_) details_->BuildStyleSheet(false);   // the packet details pane's font, once

    mdiClient_->SetWorkSpace(workSpace_);
    if (!mdiClient_->IsAttached()) mdiClient_->SubclassWindow(this);
    // The && makes the on-screen correction depend on a placement having been restored; the
    // constructor's default size is left as it is.
    if (p.GetInt(kWorkspaceState, "LoadOnStartup", 1) &&
        uikit::RestoreWindowPlacement(*this, p.Store(), p.SectionKey(kWorkspaceState)))
        KeepOnScreen(*this);
    UpdateCommandUI();

    const bool normal = IsNormalStart();
    if (normal && splash_) {
        splash_->close();
        splash_->deleteLater();
        // Set to null because the destructor deletes splash_ as well, and deleteLater may already
        // have removed the object by then.
        splash_ = nullptr;
    }
    if (workSpace_) workSpace_->UpdateItems();

    InitDispatcher();
    dispatcher_->DisableWatchdog();

    if (normal) {
        if (p.GetInt(kWorkspaceState, "LoadOnStartup", 1)) {
            const std::string name = p.GetString("WorkSpace", "FileName", "");
            if (!name.empty() && workSpace_) workSpace_->SetFileName(name, true);
        }
        // The start workspace is loaded by a one-shot timer half a second later, in OnTimer. When
        // a board record comes in sooner, RestoreWorkspaceForBoard stops the timer and does the
        // load itself. Starts with a file to open get no timer and so no start workspace.
        StartTimer(res::kTimerWorkspaceRestore, 500, workspaceTimer_);
    }
}

void CMainFrame::InitDispatcher() {
    dispatcher_->Init(this);
}

// Takes over the message whatever the outcome. In state 1 it goes to the dispatcher; in state 0
// (no device) and 2 (link lost) it is deleted, the caller's pointer is set to null and false is
// returned. A null argument is refused.
bool CMainFrame::SendDeviceMessage(CMessage** message) {
    if (!message || !*message) return false;
    if (connectionState_ == 1) {
        // The observer sees the message before it is handed on, since afterwards it belongs to the
        // dispatcher.
        if (sendObserver_) sendObserver_(**message);
        return dispatcher_->SendMessage(message);
    }
    delete *message;
    *message = nullptr;
    return false;
}

// Builds a message with the bus type of the last board record and an optional payload. It returns
// false without a connection, and nothing is left to free; callers that only want to ask the board
// something ignore the result.
bool CMainFrame::SendDeviceCommand(std::uint16_t command, const void* payload, std::uint32_t length) {
    CMessage* message = new CMessage(command, static_cast<std::uint8_t>(hwInfo_.busType), length, payload);
    return SendDeviceMessage(&message);
}

void CMainFrame::DisconnectDevice() { dispatcher_->Disconnect(true); }

HwInfo_T& CMainFrame::GetHwInfo(HwInfo_T& dest) const {
    dest = hwInfo_;
    return dest;
}

int CMainFrame::AskSimulatorSettings() {
    CSimulatorSettingsDialog dialog(this);
    dialog.SetAvailability(dispatcher_->IsSimulatorLoaded(CCommDispatcher::kSimulator25x),
                           dispatcher_->IsSimulatorLoaded(CCommDispatcher::kSimulator27x), false);
    // 0 stands for a cancelled dialog, so the bus type is returned raised by one: type 0 comes
    // back as 1, type 4 as 5. The caller has to subtract it again.
    if (dialog.DoModal() != uikit::IDOK) return 0;
    return dialog.busType + 1;
}

ICommDispatcherHost::ConnectSheetResult CMainFrame::RunConnectSheet(const std::string& caption, int debugMode) {
    CConnectDevicPropertySheet sheet(caption, this);
    sheet.SetComInterface(&dispatcher_->Facade(), debugMode != 0);
    // The sheet is a local, so the pointer is valid just while DoModal runs. During that time
    // RefreshConnectSheet and StartConnectSheetRescan reach the open sheet through it; before and
    // after, the null pointer makes them do nothing.
    connectSheet_ = &sheet;
    const int result = sheet.DoModal();
    connectSheet_ = nullptr;
    ConnectSheetResult r;
    r.ok = result == uikit::IDOK;
    // Read even when the sheet was cancelled, so the caller has to look at ok before it uses the
    // id.
    r.chosenId = sheet.GetSelectedDevice();
    return r;
}

void CMainFrame::RefreshConnectSheet() {
    if (connectSheet_) connectSheet_->OnRescanDone();
}

void CMainFrame::StartConnectSheetRescan() {
    // A rescan already running is not started a second time.
    if (connectSheet_ && !connectSheet_->IsRescanning()) connectSheet_->StartRescan();
}

void CMainFrame::ShowSearchWaitBox() {
    // An earlier box is taken away first, so there is one at a time and the pointer names the
    // newest.
    HideSearchWaitBox();
    searchWaitBox_ = new CDeviceSearchInfoDialog(this);
}

void CMainFrame::HideSearchWaitBox() {
    if (!searchWaitBox_) return;
    // The box may be closing itself (its close box cancels the search).
    searchWaitBox_->hide();
    searchWaitBox_->deleteLater();
    searchWaitBox_ = nullptr;
}

bool CMainFrame::RunReleaseCountdown(const std::string& text) {
    CRemoteCtrlInfoDlg dialog(this);
    dialog.SetMessageText(text);
    return dialog.DoModal() == uikit::IDOK;
}

void CMainFrame::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
    // The low eight bits of type are passed on and higher flags are dropped: 0x10030 is shown as
    // 0x30.
    uikit::MessageBox(text, caption, type & 0xFF, this);
}

void CMainFrame::SetWaitCursor(bool on) {
    // Qt keeps override cursors on a stack, so each call with true needs one with false; an
    // unmatched true leaves the wait cursor over the whole program.
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

// Returns 1 when the plug-in's versions fit and 0 after a warning. The image table is taken over
// in both cases, so currentImageTable_ matches this record even when the check fails.
int CMainFrame::CheckPluginVersions(const HwInfo_T& record, int adviseReinstall, int disconnect) {
    const app::PluginCheckOutcome outcome = app::EvaluatePluginVersions(record, app_.GetFirmwareFolder(), adviseReinstall != 0);
    currentImageTable_ = outcome.imageTable;
    if (outcome.result == 1) return 1;
    // Noted before the box, whose event loop may deliver a connection event. If the device changed
    // while the box was open, DisconnectSameDevice leaves the new one connected.
    const unsigned turn = deviceTurn_;
    uikit::MessageBox(outcome.text, outcome.caption, uikit::MB_ICONWARNING, this);
    if (disconnect) DisconnectSameDevice(turn);
    return 0;
}


// ---- Timers ------------------------------------------------------------------

void CMainFrame::StartTimer(std::uintptr_t id, int periodMs, std::uintptr_t& stored) {
    // The stored id is what lets the bus handler recognise the timer as the frame's own; a timer
    // started without it would not reach OnTimer.
    plat::MessageBus::Main().SetTimer(id, periodMs);
    stored = id;
}

// Clearing the member makes a second call harmless, and a tick still waiting on the bus no longer
// matches and is ignored.
void CMainFrame::KillTimer(std::uintptr_t& stored) {
    if (stored) plat::MessageBus::Main().KillTimer(stored);
    stored = 0;
}

void CMainFrame::OnTimer(std::uintptr_t timerId) {
    if (timerId == 0) return;
    if (timerId == workspaceTimer_) {
        // The periodic bus timers become one-shot by being stopped before their action. For the
        // compliance timer this matters because the message box below runs the event loop, and the
        // timer would otherwise fire again behind it.
        KillTimer(workspaceTimer_);
        LoadStartupWorkspace();
    } else if (timerId == complianceTimer_) {
        KillTimer(complianceTimer_);
        AddStatusLog(2, "Failed to start Compliance Checker!");
        uikit::MessageBox("Failed to start Compliance Checker!\nHalvarex did not respond.\nPlease reset the system.",
                          "Compliance Checker", uikit::MB_ICONWARNING, this);
    } else if (timerId == compareTimer_) {
        OnCompareTimer();
    } else if (timerId == chartPlayTimer_) {
        OnChartPlayTimer();
    }
}

// ---- Closing -----------------------------------------------------------------

bool CMainFrame::OnClose() {
    // Full-screen mode and the options' closing step arrive with their commands.
    if (workSpace_ && !workSpace_->SaveWorkspace(true)) return false;
    closing_ = true;
    if (!uikit::MdiFrame::OnClose()) {
        closing_ = false;
        return false;
    }
    app::CProfile p;
    if (p.GetInt(kWorkspaceState, "SaveOnExit", 1))
        uikit::SaveWindowPlacement(*this, p.Store(), p.SectionKey(kWorkspaceState));
    return true;
}

// ---- Services ----------------------------------------------------------------

void CMainFrame::SetStatusText(const std::string& text, bool beep) {
    if (beep) grid::ErrorBeep(1);   // the application's hook, by the options
    GetStatusBar()->SetPaneTextColor(kMessage, QApplication::palette().color(QPalette::ButtonText));
    SetMessageText(text);
}

namespace {
void ShowProgressPair(uikit::StatusBar* bar, int textPane, int barPane, bool& shown, int percent, const std::string& text) {
    // A hidden pair, or a percentage of 0 as the start of a new operation, sets the pair up again
    // and fits the text pane. Later calls change text and value but keep that width: after 0 with
    // "Erasing" a call with 40 and a longer text does not widen the pane.
    if (!shown || percent == 0) {
        bar->SetPaneWidth(barPane, 200);
        bar->SetPaneText(textPane, QString::fromStdString(text));
        FitStatusPane(*bar, textPane);
        QProgressBar* progress = bar->CreateProgress(barPane);
        // Left with shown still false, so the next call tries again.
        if (!progress)
            return;   // the status bar's panes are not made yet
        progress->setRange(0, 100);
        shown = true;
    }
    bar->SetPaneText(textPane, QString::fromStdString(text));
    bar->SetPaneTextColor(textPane, QApplication::palette().color(QPalette::ButtonText));
    // Values outside 0 to 100 are pulled to the nearer end: 130 shows as 100, -5 as 0.
    if (QProgressBar* progress = bar->Progress(barPane)) progress->setValue(std::clamp(percent, 0, 100));
}

void HideProgressPair(uikit::StatusBar* bar, int textPane, int barPane, bool& shown) {
    // With nothing shown there is nothing to undo, so callers may hide without knowing whether a
    // progress was ever opened.
    if (!shown) return;
    bar->RemoveProgress(barPane);
    shown = false;
    bar->SetPaneText(textPane, {});
    bar->SetPaneWidth(textPane, 0);
    bar->SetPaneWidth(barPane, 0);
}
} // namespace

void CMainFrame::ShowStatusProgress(int percent, const std::string& text) {
    ShowProgressPair(GetStatusBar(), kProgressText, kProgressBar, progressShown_, percent, text);
}

void CMainFrame::HideStatusProgress() { HideProgressPair(GetStatusBar(), kProgressText, kProgressBar, progressShown_); }

void CMainFrame::ShowSecondaryProgress(int percent, const std::string& text) {
    ShowProgressPair(GetStatusBar(), kExerText, kExerBar, secondaryProgressShown_, percent, text);
}

void CMainFrame::HideSecondaryProgress() { HideProgressPair(GetStatusBar(), kExerText, kExerBar, secondaryProgressShown_); }

void CMainFrame::ShowLinkWidth(int width) {
    uikit::StatusBar* bar = GetStatusBar();
    // Widths from 1 to 32 appear as "x1" to "x32"; anything else gives "x?". OnLinkEvent uses this
    // by passing 0 when the link goes down.
    bar->SetPaneText(kLinkWidth, width >= 1 && width <= 32 ? QStringLiteral("x%1").arg(width) : QStringLiteral("x?"));
    FitStatusPane(*bar, kLinkWidth);
    bar->SetPaneTextColor(kLinkWidth, QApplication::palette().color(QPalette::ButtonText));
}

void CMainFrame::SetStatusPaneColor(int pane, unsigned bitmapId, int /*position*/) {
    // An id of 0 takes the picture away. SetStatusBitmap differs here: it shows the dark LED for
    // 0.
    GetStatusBar()->SetPaneBitmap(pane, bitmapId ? bitmaps::Load(bitmapId) : QPixmap());
}

void CMainFrame::AddStatusLog(int kind, const std::string& text) {
    // Messages that come before the Status pane is made, or when it could not be made, are dropped
    // without notice. The callers here use kind 0 for plain information, 1 for warnings and 2 for
    // errors.
    if (!statusLog_) return;
    if (statusLog_->GetMoveToTop())
        if (uikit::DockPane* pane = FindDockPane(res::ID_VIEW_STATUS_LOG)) {
            pane->show();
            pane->raise();
        }
    statusLog_->AddMessage(kind, text);
}

void CMainFrame::SetCurrentStatus(int line, int kind, const std::string& text) {
    if (statusLog_) statusLog_->SetCurrentStatus(line, kind, text);
}

void CMainFrame::SetStatusBitmap(int index, unsigned bitmapId) {
    if (statusLog_) statusLog_->SetModuleIndicator(index, bitmapId ? bitmapId : bitmaps::kLedOff);
}

int CMainFrame::GetAnalyzerState() {
    // Asking has a side effect. While a consumer sits in the compliance slot 8 and the analyzer is
    // not in state 3, the capture is marked as unfinished; OnRunState then takes the next state 3
    // for the end of that capture and hands the trace to the compliance sheet.
    if (GetDataConsumer(8) && analyzerState_ != 3) complianceUnfinishedCapture_ = true;
    return analyzerState_;
}

IDeviceMessageConsumer* CMainFrame::GetDataConsumer(int slot) const {
    // A slot outside the range is a programming error and throws. In this code slot 1 belongs to
    // the exerciser, 6 to the problem report and 8 to the compliance test.
    if (slot < 0 || slot >= kConsumerSlots) throw std::invalid_argument("consumer slot out of range");
    return dispatcher_->GetConsumer(slot);
}

// Replaces whatever consumer the slot held; null empties it. Code that may have lost the slot
// compares first, as the problem report does.
int CMainFrame::SetDataConsumer(int slot, IDeviceMessageConsumer* consumer) {
    if (slot < 0 || slot >= kConsumerSlots) throw std::invalid_argument("consumer slot out of range");
    dispatcher_->SetConsumer(slot, consumer);
    return 1;
}

IWorkSpace* CMainFrame::GetWorkSpace() const { return workSpace_; }

// ---- Connection events -------------------------------------------------------

namespace {

// What one connection message means to the frame: the words for the log, the new connectionState_
// (0 no device, 1 connected, 2 link lost), the LED picture and the log kind.
struct ConnectionEvent {
    std::uint32_t message;
    const char* text;
    int state;
    unsigned led;
    int logKind;
};

// State 1 is the one in which SendDeviceMessage sends. A lost link has its own state 2, apart from
// 0, so that it can be told from a plain disconnection while a reconnection is still possible.
constexpr ConnectionEvent kConnectionEvents[] = {
    {kMsgLinkLost, "Connection lost", 2, bitmaps::kLedOff, 1},
    {kMsgIdentityRestored, "Connection reestablished", 1, bitmaps::kLedOn, 0},
    {kMsgIdentityConfirmed, "Connected", 1, bitmaps::kLedOn, 0},
    {kMsgDisconnected, "Disconnected", 0, bitmaps::kLedOff, 0},
    {kMsgConnectFailed, "Connection Failed", 0, bitmaps::kLedOff, 1},
    {kMsgReconnectFailed, "Reconnection Failed", 0, bitmaps::kLedOff, 1},
};

constexpr int kInterfaceNetwork = 3;

// Without a board the bus type, speed, width and checker panes are blank, as
// before the first connection.
void ClearBusPanes(uikit::StatusBar& bar) {
    const QColor text = QApplication::palette().color(QPalette::ButtonText);
    for (int pane : {5, 6, 7, 8}) {
        bar.SetPaneText(pane, {});
        bar.SetPaneTextColor(pane, text);
    }
}

} // namespace

void CMainFrame::OnConnectionEvent(std::uint32_t message, std::uintptr_t device) {
    const ConnectionEvent* event = nullptr;
    for (const ConnectionEvent& e : kConnectionEvents)
        if (e.message == message) event = &e;
    if (!event) return;
    // Every known event raises the counter, reconnections included. Code that noted the old value
    // before a question then knows that its answer concerns an earlier connection.
    ++deviceTurn_;

    CScanInfo info;   // an unknown device reports the empty identity
    // The id is compared at full width before it is cut to 16 bits; cut first, a value such as
    // 0x10001 would name device 1.
    const bool known = device != CScanInfo::kNoId && device < CScanInfo::kNoId &&
                       dispatcher_->GetScanInfo(static_cast<std::uint16_t>(device), info);
    // A lookup that failed may have written part of the record, so the identity starts empty
    // again.
    if (!known) info = CScanInfo();
    const std::string interfaceText = info.GetInterfaceText();
    const std::string displayName = info.GetDisplayName();
    const std::string line = app::FormatConnectionEventLine(event->text, known ? &interfaceText : nullptr,
                                                            known ? &displayName : nullptr);
    // Has to be set before the commands further down: SendDeviceMessage discards everything while
    // the state is not 1.
    connectionState_ = event->state;
    if (message == kMsgLinkLost) linkEndText_ = "the link to the board was lost";
    else if (message == kMsgDisconnected) linkEndText_ = "the board was disconnected";
    else if (message == kMsgIdentityConfirmed || message == kMsgIdentityRestored) linkEndText_.clear();
    app::SetCrashReportStatus(app::FormatCrashStatusText(event->state, event->text, known ? interfaceText : "None",
                                                         known ? displayName : "None").c_str());

    const bool connected = message == kMsgIdentityConfirmed || message == kMsgIdentityRestored;
    if (connected) {
        SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
        // The three flags mark the first status replies as answers to the frame's own questions,
        // so that OnRunState does not open a trace or statistics window for a run that ended
        // before the connection. Each is cleared by its own reply.
        analyzerQuery_ = checkerQuery_ = statisticsQuery_ = true;
        // Allows one self-test result to be shown; OnDeviceMessage clears it and leaves further
        // results unclaimed.
        selfTestExpected_ = true;
        SendDeviceCommand(HOST_CMD_MEM_SELF_TEST_GET_STATUS);
        SendBoardDisplaySettings();
    }

    SetStatusPaneColor(kLed, event->led, 0);
    AddStatusLog(event->logKind, line);
    if (ipmiLog_) ipmiLog_->OnConnectionChanged(connectionState_);

    // On a first confirmation over the network the user's keep-alive setting is applied. A
    // restored link skips this and keeps the value it had.
    if (message == kMsgIdentityConfirmed) {
        if (info.GetInterface() == kInterfaceNetwork) {
            app::CProfile p;
            devicePing_ = static_cast<int>(p.GetInt("DevicePingSetting", "DevicePingEnable", 1));
            if (!dispatcher_->SetKeepAlive(devicePing_ != 0)) devicePing_ = 1;
        }
    } else if (!connected) {
        ClearBusPanes(*GetStatusBar());
        meter_.Layout(false);
        LayoutTempVolt();
        // The instruments return to their idle values. For the protocol checker this also ends a
        // trigger, which OnRunState otherwise holds on to.
        analyzerState_ = 0;
        statisticsState_ = 2;
        protocolCheckerState_ = 2;
        // The device's windows are closed when a connection that existed has ended. A failed
        // attempt to connect leaves the open ones alone.
        if (message == kMsgLinkLost || message == kMsgDisconnected) {
            if (!CloseTraceToolDialogs()) CloseTraceWindowsForDevice();
            CloseStatisticsWindows();
        }
        AbortSelfTestOnDisconnect();
        complianceStartRequest_ = false;
        complianceScanPending_ = false;
        NotifyConnectionChanged();
        NotifyComplianceSheetConnection();
        // After a lost link the keep-alive choice is kept for the reconnection; the other endings
        // put it back to on.
        if (message == kMsgLinkLost) HideStatusProgress();
        else devicePing_ = 1;
    }
    app_.SetDeviceStatus(connectionState_, event->text, info.GetKindText(), info.GetSerialText());
    if (busUtil_) busUtil_->ArrangeChildren();
}

void CMainFrame::OnCommErrorText(const std::string* text, std::intptr_t kind) {
    if (!text) return;
    // Kinds above 2 are logged as 2, so 5 becomes an error line; lower values pass unchanged.
    AddStatusLog(kind > 2 ? 2 : static_cast<int>(kind), *text);
}

// ---- Unclaimed device replies ----------------------------------------------

bool CMainFrame::OnDeviceMessage(CMessage* message) {
    if (!message) return false;
    const std::uint32_t length = message->GetPayloadLength();
    const std::uint8_t* payload = message->GetPayload();
    auto taken = [message] {
        delete message;
        return true;
    };
    switch (message->GetCommand()) {
    case HOST_CMD_BOARD_INFO:
        // Ownership goes to TakeBoardRecord, which may keep the record for later, so taken() must
        // not be used here.
        TakeBoardRecord(message);
        return true;
    case HOST_CMD_MEM_SELF_TEST_RESULT:
        // A result nobody asked for is left unclaimed, and clearing the flag before the display
        // keeps a second result from being shown over the first.
        if (!selfTestExpected_) return false;
        selfTestExpected_ = false;
        ShowSelfTestResult(message);
        return true;
    case HOST_CMD_HW_OPTIONS:
        ShowHardwareOptions(payload, length);
        return taken();
    case HOST_CMD_SENSOR_DATA:
        // The meter takes the reading (the stamp a capture takes) once the
        // board's set-up is complete and while its pane exists.
        if (const auto readings = app::ReadSensorReply(payload, length);
            readings && sensorHandling_ && FindDockPane(res::ID_VIEW_TEMP_VOLT)) {
            meter_.SetReadings(*readings);
            OnTempVoltSample(*readings);
            OnSensorData(*readings);
        }
        return taken();
    case HOST_CMD_MODULE_STATUS:
        // Set ahead of the request, so the record that answers is known as a re-read: the trace
        // windows stay open and a changed bus frequency is logged.
        moduleStatusReread_ = true;
        SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
        return taken();
    case HOST_CMD_RESET_IRQ_OPTION: {
        const std::optional<int> option = app::ReadResetIrqOptionReply(payload, length);
        if (!option) return false;
        resetIrqOption_ = *option;
        ShowHiddenDebugCommands();
        // The option is taken over, but the message stays with the caller, as do the checksums
        // below after their box.
        return false;
    }
    case HOST_CMD_DEVICE_LOG_TEXT:
        OnDeviceLogText(payload, length);
        return taken();
    case HOST_CMD_DEVICE_FAILURE:
        // The report file is the normal way out; the box with the fallback text appears when it
        // could not be written. A reply that cannot be read is claimed and dropped.
        if (const auto failure = app::ReadDeviceFailureReply(payload, length);
            failure && !app::WriteDeviceFailureReport(failure->code, failure->address))
            uikit::MessageBox(app::ReportFallbackText(true), {}, uikit::MB_OK, this);
        return taken();
    case HOST_CMD_CHECKSUMS: {
        const bool twoFlashes = hwInfo_.busType == 2 && (hwInfo_.capabilityFlags & kHwCapNoExerciser);
        const std::optional<std::string> text = app::ReadChecksumsReply(payload, length, twoFlashes);
        if (!text) return false;
        uikit::MessageBox(*text, "Checksums", uikit::MB_ICONINFORMATION, this);
        return false;
    }
    case HOST_CMD_CONTROL_42:
        SetLinkSettings(payload, length);
        return taken();
    case HOST_CMD_PROGRESS:
        if (const auto progress = app::ReadProgressReply(payload, length)) OnProgress(*progress);
        return taken();
    case HOST_CMD_STATISTICS_107:
        // The bus utilization meter takes 20 or 40 bytes.
        if (const auto reply = busutil::ReadUtilizationReply(payload, length); reply && busUtil_)
            busUtil_->OnUtilizationData(*reply);
        return taken();
    case HOST_CMD_CONFIG_SCAN:
        if (complianceScanPending_) {   // the frame's own scan: its consumer clears the flag
            OnComplianceScan(payload, length);
            return taken();
        }
        OnBusDevicesReply(message->GetCommand(), payload, length);
        return taken();
    case HOST_CMD_READ_CONFIG_SPACE:
    case HOST_CMD_CONFIG_112:
        OnBusDevicesReply(message->GetCommand(), payload, length);
        return taken();
    case HOST_CMD_ANALYZER_STATUS:
    case HOST_CMD_PCHK_STATUS:
    case HOST_CMD_STATISTICS_STATUS: {
        const std::optional<std::uint32_t> state = app::ReadRunStateReply(payload, length);
        // Too short a reply is left unclaimed, so no state changes on account of it.
        if (!state) return false;
        OnRunState(message->GetCommand(), *state);
        return taken();
    }
    case HOST_CMD_READ_LINK_STATUS:
        ShowLinkStatus(message);   // takes the message
        return true;
    case HOST_CMD_LINK_STATE:
    case HOST_CMD_BUS_RESET:
        OnLinkEvent(message->GetCommand(), *message);
        return taken();
    case HOST_CMD_IPMI_LOG: {
        if (ipmiLog_ && ipmiLog_->IsLogging()) {
            ipmiLog_->OnIpmiData(payload, length);
            return taken();
        }
        // Nobody is logging: the instrument is asked to stop streaming.
        const std::uint32_t word = 0;
        SendDeviceCommand(HOST_CMD_IPMI_LOG, &word, sizeof word);
        return taken();
    }
    default:
        return false;
    }
}

void CMainFrame::ShowBusDevicesPane() {
    if (uikit::DockPane* pane = FindDockPane(res::ID_VIEW_BUS_DEVICES)) {
        pane->show();
        pane->raise();
    }
}

void CMainFrame::OnSensorData(const SensorReadings_T& readings) {
    // The temperature watch applies to boards of bus type 4; readings of others go no further than
    // the meter.
    if (hwInfo_.busType != 4) return;
    switch (app::RateTemperature(readings.fpgaTemperature, temperatureWarned_, temperatureStopRequested_)) {
    case app::TemperatureAction::Warn: {
        // Set before the box: its event loop goes on delivering sensor readings, and without the
        // flag each of them would open another warning.
        temperatureWarned_ = true;
        const std::string lines[] = {
            plat::Format("The internal temperature of the FPFA on the Analyzer has reached %d degrees Celsius.",
                         app::kTemperatureWarning),
            "More external cooling is required to continue to operate reliable.",
            plat::Format("If the temperature reaches %d degrees Celsius the analyzer will be disabled to avoid the board to be damaged.",
                         app::kTemperatureStop)};
        for (const std::string& l : lines) AddStatusLog(1, l);
        uikit::MessageBox(lines[0] + "\n" + lines[1] + "\n" + lines[2], "Temperature Warning", uikit::MB_ICONWARNING, this);
        break;
    }
    case app::TemperatureAction::RequestBoardInfo:
        // The reading alone does not raise the error. The board is asked for its record once, and
        // if that shows main FPGA state 5, OnBoardInfo calls ShowTemperatureError.
        temperatureStopRequested_ = true;
        SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
        break;
    case app::TemperatureAction::None: break;
    }
}

void CMainFrame::ShowTemperatureError() {
    const std::string lines[] = {
        plat::Format("The internal temperature of the FPFA on the Analyzer has reached %d degrees Celsius.", app::kTemperatureStop),
        "This is critical for the analyzer and therefore it has been disabled to avoid the board to be damaged.",
        "To be able to use the analyzer again, you must add external cooling and reset the board."};
    for (const std::string& l : lines) AddStatusLog(2, l);
    uikit::MessageBox(lines[0] + "\n" + lines[1] + "\n" + lines[2], "Temperature Error", uikit::MB_ICONERROR, this);
}

void CMainFrame::OnDeviceLogText(const std::uint8_t* payload, std::uint32_t length) {
    const std::optional<app::DeviceLogText> log = app::ReadDeviceLogText(payload, length);
    if (!log) return;
    // The line carries the computer's local time of arrival, not a time from the device, together
    // with the serial number of the last board record.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string line = app::FormatDeviceLogLine(local, hwInfo_.serialNumber, log->text);
    if (!app::AppendDeviceLogLine(app_.GetLogFolder(true), line))
        AddStatusLog(2, std::string("The device message could not be written to ") + app::kDeviceLogFileName);
    // The device can mark a message as an alert; the box for it appears in internal releases. The
    // log line is written in either case.
    if (internalRelease_ && log->alert != 0)
        uikit::MessageBox(log->text, "Debug Message Alert", uikit::MB_ICONWARNING, this);
}

void CMainFrame::OnProgress(const app::ProgressReply& progress) {
    ShowStatusProgress(progress.percent, progress.text);
    // At 100 the pair is drawn and taken away in the same call, so a finished operation leaves no
    // bar behind.
    if (progress.percent >= 100) HideStatusProgress();
}

namespace {
// The checker reports a trigger as 1; a trigger stays until the connection changes.
constexpr int kCheckerTriggered = 1;
} // namespace

// Handles a state reply of the analyzer, the protocol checker or the statistics. It stores the
// state and the capture times first, then writes the log line and the indicators, and opens the
// result last, when everything the new window may ask for is up to date.
void CMainFrame::OnRunState(std::uint16_t command, std::uint32_t state) {
    const app::RunStateText& t = app::FindRunState(command, state);
    const int value = static_cast<int>(state);
    // Taken once at the start, so the decision about the trace and the handover below agree even
    // if a called function changes the consumer.
    const bool complianceOpen = GetDataConsumer(8) != nullptr;
    bool showTrace = false;
    if (command == HOST_CMD_ANALYZER_STATUS) {
        SetAnalyzerState(value);
        const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
        if (state == 1) {
            SetCaptureStartTime(now);
            StampCaptureStart();
            if (compliance::IComplianceHost* sheet = GetComplianceTestSheet()) sheet->PostMessage(compliance::kMsgNextStep, 0);
        }
        // State 4 counts as trigger and stop together: its trigger and stop times are the same
        // moment. State 1 sets the start time, 2 the trigger alone, 3 the stop alone.
        if (state == 2 || state == 4) {
            SetCaptureTriggerTime(now);
            StampCaptureTrigger();
        }
        if (state == 2 && !app::IsPluginRecord(hwInfo_))
            if (compliance::IComplianceHost* sheet = GetComplianceTestSheet()) sheet->OnTriggered(1);
        if (state == 3 || state == 4) {
            SetCaptureStopTime(now);
            StampCaptureStop();
        }
        // Without the compliance test a trace is shown at state 3 and not at 4. With it, state 4
        // hands the trace over, and state 3 does so if GetAnalyzerState has marked the capture as
        // unfinished.
        if (state == 3) showTrace = !complianceOpen || complianceUnfinishedCapture_;
        if (state == 4) showTrace = complianceOpen;
    } else if (command == HOST_CMD_PCHK_STATUS) {
        // A trigger stays until the connection changes.
        if (protocolCheckerState_ != kCheckerTriggered) SetProtocolCheckerState(value);
        if (state == 2 && !app::IsPluginRecord(hwInfo_))
            if (compliance::IComplianceHost* sheet = GetComplianceTestSheet()) sheet->OnTriggered(2);
    } else {
        SetStatisticsState(value);
    }
    AddStatusLog(t.kind, t.longText);
    // Lines in the Status pane: 0 is the analyzer, 1 the statistics, 2 the checker.
    const int instrument = command == HOST_CMD_ANALYZER_STATUS ? 0 : command == HOST_CMD_STATISTICS_STATUS ? 1 : 2;
    SetCurrentStatus(instrument, t.kind, t.shortText);
    if (command == HOST_CMD_ANALYZER_STATUS) {
        SetStatusPaneColor(5, t.bitmap, 4);
        SetStatusBitmap(0, t.bitmap);
        // The first answer after a connection describes an old run, so it opens nothing; on bus
        // type 4 it leads to another reading of the board record instead. From the second answer
        // on a finished capture is shown.
        if (!analyzerQuery_ && showTrace) {
            if (complianceOpen) {
                // Cleared before the sheet is told, so a state it asks for while handling the
                // trace can set the mark anew for the next capture.
                complianceUnfinishedCapture_ = false;
                if (compliance::IComplianceHost* sheet = GetComplianceTestSheet()) sheet->OnTraceCompleted(dispatcher_.get());
            } else {
                OnShowTrace();
            }
        } else if (analyzerQuery_ && hwInfo_.busType == 4) {
            SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
        }
        analyzerQuery_ = false;
    } else if (command == HOST_CMD_PCHK_STATUS) {
        SetStatusPaneColor(8, t.bitmap, 4);
        checkerQuery_ = false;
    } else {
        // Statistics state 0 opens the result window unless it merely answers the question sent
        // after connecting.
        if (!statisticsQuery_ && state == 0) OnShowStatistics();
        statisticsQuery_ = false;
    }
}

void CMainFrame::OnLinkEvent(std::uint16_t command, const CMessage& message) {
    // Until the analyzer's first state has come in, the set-up after connecting is still under way
    // and link events are ignored.
    if (analyzerQuery_) return;
    const std::uint32_t value = app::ReadLinkEventReply(message.GetPayload(), message.GetPayloadLength());
    if (command == HOST_CMD_LINK_STATE) {
        if (hwInfo_.busType == 4) {
            AddStatusLog(0, value ? "Analyzer Link Up" : "Analyzer Link Down");
            if (!value) ShowLinkWidth(0);
        }
        // Several link changes in a row cause one request: the flag stays set until OnBoardInfo
        // has handled a record, and its result covers them all.
        if (!linkEventReread_) {
            linkEventReread_ = true;
            SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
        }
        return;
    }
    linkEventReread_ = true;
    if (value) SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
    else AddStatusLog(0, hwInfo_.busType == 2 ? "VME System Reset" : "PCI Reset");
}

// ---- Board information -------------------------------------------------------

void CMainFrame::TakeBoardRecord(CMessage* message) {
    std::unique_ptr<CMessage> record(message);
    if (boardRecordBusy_) {
        pendingBoardRecord_ = std::move(record);
        return;
    }
    const BusyFlag busy(boardRecordBusy_);
    while (record) {
        OnBoardInfo(record.get());
        // Moving from the unique_ptr leaves it null, so the loop ends when nothing new came in
        // during the last pass.
        record = std::move(pendingBoardRecord_);
    }
}

void CMainFrame::DisconnectSameDevice(unsigned turn) {
    // turn is the deviceTurn_ noted before a question. If it has changed, the answer was about an
    // earlier connection and the present one is not touched.
    if (turn == deviceTurn_) DisconnectDevice();
}

// Works through a new record: checks of switches and firmware, FPGA and RAM state, exerciser
// image, status panes, workspace, then the queries to the instruments. usable turns false when the
// board was given up, and rereadRequested when set defers steps to the record just asked for.
// After a question, a changed turn ends the work.
void CMainFrame::OnBoardInfo(CMessage* message) {
    // A reply shorter than the record is refused: nothing of it is read.
    const std::optional<HwInfo_T> received = app::ReadBoardRecord(message->GetPayload(), message->GetPayloadLength());
    if (!received) {
        plat::Log(plat::LogLevel::Warning, "A board information reply shorter than the board record was ignored");
        return;
    }
    // The previous record is kept to find out what has changed: bus type, exerciser image or kind
    // of exerciser.
    const HwInfo_T old = hwInfo_;
    hwInfo_ = *received;
    // The record's questions run the event loop: after a connection event
    // meanwhile the record is out of date (a reconnection brings a new one).
    const unsigned turn = deviceTurn_;
    app::SetCrashReportHwInfo(app::WithCrLf(FormatHardwareInfo(0)).c_str());
    const bool plugin = app::IsPluginRecord(hwInfo_);
    const bool hostExerciser = app::IsHostExerciserRecord(hwInfo_);
    bool usable = true;
    bool rereadRequested = false;
    bool checked = true;   // R: the firmware check let the board be used

    // Plug-ins have neither these switches nor this firmware check; their versions are compared
    // later, through the message posted near the end.
    if (!plugin) {
        if (hwInfo_.productType >= kProductXmc) {
            if (hwInfo_.switchBankA & 0x02)
                uikit::MessageBox("SW2 switch 2 is currently ON.\nLeaving this switch ON will make firmware validation/programming fail.\n"
                                  "Please set the switch to the (default) OFF position.\n",
                                  "Quorbit Warning", uikit::MB_ICONWARNING, this);
            if (hwInfo_.switchBankB & 0x04)
                uikit::MessageBox("SW1 switch 3 is currently ON.\nLeaving this switch ON will enable use of an emergency FPGA image.\n"
                                  "Please set the switch to the (default) OFF position.\n",
                                  "Quorbit Warning", uikit::MB_ICONWARNING, this);
        }
        // The check takes a reference and may open dialogs, so it gets a copy that cannot change
        // while they are open.
        const HwInfo_T checkedRecord = hwInfo_;
        checked = CheckFirmwareCompatibility(checkedRecord) == 1;
        if (checked && (hwInfo_.switchBankA & 0x10)) ShowSw3Warning(hwInfo_);
        if (!checked) CloseExerciserWindow();
        if (turn != deviceTurn_) return;
    }
    if (old.kind == kHwInfoKind && hwInfo_.kind == kHwInfoKind) {
        // The exerciser window fits one kind of board. It closes when the host exerciser comes or
        // goes and when the bus type changes to or from 2: a change from 2 to 0 closes it, one
        // from 0 to 4 does not.
        const bool oneHostExerciser = app::IsHostExerciserRecord(old) != hostExerciser;
        if (oneHostExerciser || (old.busType != hwInfo_.busType && (old.busType == 2 || hwInfo_.busType == 2)))
            CloseExerciserWindow();
    }
    if (hwInfo_.kind != kHwInfoKind) {
        // Of a record of another kind just the simulator flag is kept, and the product type is
        // cleared. The remaining steps are skipped, since they rely on fields of the known kind.
        hwInfo_.capabilityFlags &= kHwCapSimulator;
        hwInfo_.productType = 0;
        return;
    }

    // State 1 means loaded. The carrier FPGA has to be loaded as well, unless the board has no
    // exerciser.
    const bool fpgaLoaded =
        hwInfo_.mainFpgaState == 1 && ((hwInfo_.capabilityFlags & kHwCapNoExerciser) || hwInfo_.carrierFpgaState == 1);
    if (!fpgaLoaded) {
        if (hwInfo_.mainFpgaState == 5) {
            // Both flags are set because the board is already stopped; further hot readings then
            // neither warn nor ask for the record again.
            temperatureWarned_ = temperatureStopRequested_ = true;
            ShowTemperatureError();
        } else if (checked) {
            uikit::MessageBox("FPGA initialization failed.\nPlease power off the board, leave the power off for\n"
                              "minimum 5 seconds before powering the board back on.\n\n"
                              "If the problem persists, please call Dravenholt tech support for assistance.",
                              "BOOT ERROR", uikit::MB_ICONERROR, this);
            // In debug mode the board stays connected and usable in spite of the failure, here and
            // after a failed RAM calibration below.
            if (!debugMode_) {
                DisconnectSameDevice(turn);
                usable = false;
            }
        }
    } else {
        if (hwInfo_.ramStatus != 0) {
            uikit::MessageBox("Trace RAM calibration failed.\n\nIf the problem persists, please call Dravenholt tech support for assistance.",
                              "BOOT ERROR", uikit::MB_ICONERROR, this);
            if (!debugMode_) {
                DisconnectSameDevice(turn);
                usable = false;
            }
            if (turn != deviceTurn_) return;
        }
        if (usable && !plugin) {
            // The clock period is in picoseconds, so a shorter one means a faster bus: 9800 is
            // about 102 MHz. With image 4 and a period of 7500 (133 MHz) variant 2 is requested.
            // Image 5 on bus type 0 goes back to variant 0. A period of 0 counts as unknown.
            const std::uint32_t period = hwInfo_.clockPeriodPs;
            std::uint32_t variant = 0;
            // The exerciser image for the bus speed.
            if (IsExerciserEnabled(1) && hwInfo_.carrierImageIdentity == 4 && period > 0 && period < 9800) {
                variant = 2;
                rereadRequested = true;
            } else if (hwInfo_.carrierImageIdentity == 5 && hwInfo_.busType == 0) {
                variant = 0;
                rereadRequested = true;
            }
            if (rereadRequested) {
                // After the switch the record is read again, and the steps that depend on the
                // exerciser image wait for that second record.
                SendDeviceCommand(HOST_CMD_CONTROL_28, &variant, sizeof variant);
                SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
            } else if (((old.carrierImageIdentity == 4 && hwInfo_.carrierImageIdentity == 5) ||
                        (old.carrierImageIdentity == 5 && hwInfo_.carrierImageIdentity == 4)) &&
                       hwInfo_.busType != 5 && GetDataConsumer(1)) {
                // The image has changed between 4 and 5 since the last record, so an exerciser
                // registered in slot 1 gets fresh information about it.
                SendDeviceCommand(HOST_CMD_EXER_GET_INFO);
            }
        }
        // Windows of the former board are closed for a new one, not for a record read again after
        // a link event or a module status; the user would lose the open trace at every change of
        // the link.
        if (usable && !linkEventReread_ && !moduleStatusReread_) {
            if (!CloseTraceToolDialogs()) CloseTraceWindowsForDevice();
            if (turn != deviceTurn_) return;
            CloseStatisticsWindows();
            // From here on sensor replies are passed to the meter. Those that came earlier were
            // claimed and dropped.
            sensorHandling_ = true;
            temperatureWarned_ = temperatureStopRequested_ = false;
        }
        // Has to come before the re-read flags are cleared below, since it logs a changed
        // frequency when moduleStatusReread_ is set.
        UpdateBusPanes(old);
        if (!hostExerciser) LoadAddressMnemonics(app::MakeBusPaneTexts(hwInfo_).mnemonicsSection);
        app_.SelectHelpFile(hostExerciser ? 4 : hwInfo_.busType);
        if (usable && !rereadRequested) {
            const std::uint32_t period = hwInfo_.clockPeriodPs;
            // While a change of the exerciser variant is pending the frequency warnings are left
            // out once, and the mark is cleared.
            if (pendingExerciserVariant_) {
                pendingExerciserVariant_ = 0;
            } else if (!debugMode_ && hwInfo_.busType != 2) {
                // The limits leave a gap around 30 MHz: 33000 ps is 30.3 MHz and 34000 ps is 29.4
                // MHz. A clock of exactly 30 MHz (33333 ps) gives no warning with either image.
                const bool lowFrequency = (hwInfo_.capabilityFlags & kHwCapLowFrequencyImage) != 0;
                if (lowFrequency && period > 0 && period < 33000)
                    uikit::MessageBox("Low frequency exerciser is enabled, but frequency is > 30MHz.\n"
                                      "Change exerciser function using the menu item 'Tools\\Hardware\\Options'",
                                      "Exerciser", uikit::MB_ICONWARNING, this);
                else if (!lowFrequency && period > 34000)
                    uikit::MessageBox("High frequency exerciser is enabled, but frequency is < 30MHz.\n"
                                      "Change exerciser function using the menu item 'Tools\\Hardware\\Options'",
                                      "Exerciser", uikit::MB_ICONWARNING, this);
                if (turn != deviceTurn_) return;
            }
            SendBusUtilizationSetting();
            // Carrier images 3 to 6 get the first bus scan; with others the Bus Devices pane is
            // hidden.
            const int carrier = hwInfo_.carrierImageIdentity;
            if (carrier >= 3 && carrier <= 6) RunFirstBusScan();
            else if (uikit::DockPane* pane = FindDockPane(res::ID_VIEW_BUS_DEVICES)) pane->hide();
        }
        // RestoreWorkspaceForBoard stores the connection state it ran in, so after one pass with a
        // connected board it is not repeated for later records.
        if (workspaceRestoreState_ != 1) RestoreWorkspaceForBoard();
        if (usable && !IsExerciserEnabled(1)) CloseExerciserWindow();
        // Cleared at the very end, because the steps above use both flags to tell a re-read from a
        // new board.
        linkEventReread_ = moduleStatusReread_ = false;
    }

    // Every record of the known kind.
    if (hostExerciser && !GetDataConsumer(1)) ActivateExerciser();
    if (usable) {
        NotifyConnectionChanged();
        NotifyComplianceSheetConnection();
        // Posted and not called, so that the version check and its possible box come after this
        // record has been dealt with.
        if (plugin) plat::MessageBus::Main().Post(kMsgPluginVersionCheck, 0, 0);
        if (!rereadRequested && checked && !hostExerciser) {
            // The questions put off since the connection are sent now that the record is final.
            // The flags stay set until the replies arrive, so a second record before that sends
            // them again.
            if (analyzerQuery_) {
                if (hwInfo_.busType == 4) {
                    AddStatusLog(0, hwInfo_.linkWidth == 0 ? std::string("The Analyzer Link is Down")
                                                           : plat::Format("The Analyzer Link is Up (x%d)", hwInfo_.linkWidth));
                    LoadLinkSettings();
                }
                SendBoardDisplaySettings();
                SendDeviceCommand(HOST_CMD_ANALYZER_STATUS);
            }
            if (checkerQuery_) SendDeviceCommand(HOST_CMD_PCHK_STATUS);
            if (statisticsQuery_) SendDeviceCommand(HOST_CMD_STATISTICS_STATUS);
        }
        ShowBoardPanes(hwInfo_);
    }
    if (!rereadRequested && complianceStartRequest_) {
        // Cleared before the message is posted, so a start that was asked for once happens once,
        // with the first record that is not read again.
        complianceStartRequest_ = false;
        plat::MessageBus::Main().Post(kMsgComplianceStart, 1, 0);
    }
    if (!rereadRequested && old.kind == kHwInfoKind && hwInfo_.kind == kHwInfoKind)
        if (compliance::IComplianceHost* sheet = GetComplianceTestSheet()) sheet->OnBoardInfoChanged(HwInfo_T(hwInfo_));
    app_.SetReportHardwareInfo(plat::Format("Board %d, serial %u, bus type %d, firmware %u.%02u", hwInfo_.productType,
                                            hwInfo_.serialNumber, hwInfo_.busType, hwInfo_.firmwareVersionMajor,
                                            hwInfo_.firmwareVersionMinor));
    UpdateBoardDependentPanes();
    if (busUtil_) busUtil_->UpdateTitle();
    // Runs for every record that got this far, usable or not.
    meter_.Layout(connectionState_ != 0 && !hostExerciser);   // the host exerciser has no sensors
    LayoutTempVolt();
}

// Writes bus type, speed, width and checker into panes 5 to 8. old is used for the log line about
// a changed bus type; the rest comes from hwInfo_.
void CMainFrame::UpdateBusPanes(const HwInfo_T& old) {
    uikit::StatusBar* bar = GetStatusBar();
    const QColor text = QApplication::palette().color(QPalette::ButtonText);
    bar->SetPaneText(8, QStringLiteral("PChk"));
    bar->SetPaneTextColor(8, text);
    // Blanked first, since some bus types below leave a pane unwritten and the former board's text
    // would remain.
    for (int pane : {7, 6, 5}) bar->SetPaneText(pane, {});
    const app::BusPaneTexts t = app::MakeBusPaneTexts(hwInfo_);
    // A new frequency is reported for bus types 0 and 1 when the record was read again after a
    // module status, and not for a board just connected.
    if ((hwInfo_.busType == 0 || hwInfo_.busType == 1) && moduleStatusReread_)
        AddStatusLog(0, "Bus frequency changed to " + t.speed);
    auto tip = [bar](int pane, res::Id id) { bar->SetPaneTooltip(pane, QString::fromUtf8(std::string(res::LoadString(id)).c_str())); };
    switch (hwInfo_.busType) {
    case 0:
    case 1:
        if (t.hostExerciser) {
            for (int pane : {7, 6, 8}) bar->SetPaneTooltip(pane, {});
            bar->SetPaneText(8, {});
            SetStatusPaneColor(5, 0, 4);
            SetStatusPaneColor(8, 0, 4);
        } else {
            bar->SetPaneText(7, QString::fromStdString(t.width));
            tip(6, 34261);
            tip(8, 34263);
            tip(7, 34262);
        }
        break;
    case 2:
        // Bus type 2 has no link width and no speed hint, so the tooltips of an earlier board are
        // removed.
        bar->SetPaneTooltip(7, {});
        bar->SetPaneTooltip(6, {});
        break;
    case 4:
        tip(6, 34261);
        tip(8, 34263);
        tip(7, 377);
        ShowLinkWidth(static_cast<int>(hwInfo_.linkWidth));
        break;
    default: break;
    }
    bar->SetPaneText(5, QString::fromStdString(t.busType));
    FitStatusPane(*bar, 5);
    // The pane is fitted first and widened by 20 afterwards, because the width is read back from
    // the fit. Calling this again does not add up, as the fit starts anew.
    bar->SetPaneWidth(5, bar->PaneWidth(5) + 20);
    bar->SetPaneText(6, QString::fromStdString(t.speed));
    bar->SetPaneTextColor(5, text);
    bar->SetPaneTextColor(6, text);
    // Both records must be of the known kind, so the very first board is not reported as a change.
    if (old.busType != hwInfo_.busType && old.kind == kHwInfoKind && hwInfo_.kind == kHwInfoKind)
        AddStatusLog(0, "Bus mode changed to " + t.busType);
}

void CMainFrame::RestoreWorkspaceForBoard() {
    if (!workSpace_) return;
    const std::string name = app_.GetWorkspaceFileName();
    if (!name.empty()) workSpace_->SetFileName(name, true);
    // Stored before the loads, which may run other code; the caller compares it with 1 to decide
    // whether the restore is still due.
    workspaceRestoreState_ = connectionState_;
    // A timer still running means that the start workspace has not been loaded yet. It is stopped
    // and the load done here, so the workspace is not read a second time half a second later.
    if (workspaceTimer_) {
        KillTimer(workspaceTimer_);
        workSpace_->LoadWorkspace(true, false);
    }
    // When this second load yields 0, a start document that suits the board is opened instead.
    if (workSpace_->LoadWorkspace(false, connectionState_ == 1) == 0) OpenBoardStartDocument(app_, hwInfo_);
}

void CMainFrame::ShowBoardPanes(const HwInfo_T& record) {
    if (workSpace_) workSpace_->UpdateFolderAvailability();
    // Packet Details and Packet Distribution follow the bus type: each usable record shows them on
    // PCI Express and hides them otherwise, whatever the user had chosen. The IPMI log also needs
    // adapter type 3 or 4.
    const bool pcie = record.busType == 4;
    for (res::Id id : {res::ID_VIEW_PACKET_DETAILS, res::IDC_PACKET_DISTRIBUTION_PANE})
        if (uikit::DockPane* pane = FindDockPane(id)) pane->setVisible(pcie);
    if (uikit::DockPane* ipmi = FindDockPane(res::ID_VIEW_IPMI_LOG))
        ipmi->setVisible(pcie && (record.adapterType == 3 || record.adapterType == 4));
}

// ---- Firmware compatibility ----------------------------------------------------

int CMainFrame::CheckFirmwareCompatibility(const HwInfo_T& record) {
    // Debug mode keeps a refused board connected, provided its record is of the known kind; an
    // older record leads to a disconnection even then.
    const bool mayDisconnect = !(debugMode_ && record.kind == kHwInfoKind);
    const FirmwareImageSet set = FirmwareImagesFor(record);
    // There is a table in every case, as later steps read it through currentImageTable_. A record
    // without one of its own gets the XMC table for its flash type, with default counts.
    currentImageTable_ = set.table ? set.table : &XmcImageTable(kProductXmc, record.analyzerFlashType);
    const FirmwareImageCounts counts = set.table ? set.counts : FirmwareImageCounts{};
    app::FirmwareCheckContext context{app_.GetFirmwareFolder(), currentImageTable_, pendingExerciserVariant_};

    // The board has newer firmware than this program brings. The user may go on and the normal
    // check follows, or decline, which ends the connection unless debug mode forbids it.
    if (app::IsNewerFirmware(context, record)) {
        const unsigned turn = deviceTurn_;
        CFirmwareDowngradeDlg dialog(this);
        const bool keep = dialog.DoModal() == uikit::IDOK;
        if (turn != deviceTurn_) return 0;   // the board went meanwhile
        if (!keep) {
            if (mayDisconnect) DisconnectDevice();
            return 0;
        }
    }
    std::vector<app::FirmwareCheckResult> results;
    // From the known kind on, the images are compared one by one for the board's destinations. An
    // older kind gets a single result that stands for the whole firmware.
    if (record.kind >= kHwInfoKind) {
        if (app::CheckFirmwareImages(context, record, app::FirmwareCheckDestinations(counts), results) == 1) return 1;
    } else {
        results.push_back(app::OlderFirmwareResult(context, record));
    }
    OfferFirmwareUpgrade(record, results, mayDisconnect);
    return 0;
}

void CMainFrame::OnFirmwareRecheck(std::uint32_t message) {
    // The message was posted, so the board may have gone before it arrives.
    if (connectionState_ != 1) return;
    if (message == kMsgFirmwareRecheck) {
        if (CheckFirmwareCompatibility(hwInfo_) == 1 && (hwInfo_.switchBankA & 0x10)) ShowSw3Warning(hwInfo_);
        return;
    }
    // The advice to reinstall depends on which plug-in the record comes from and whether that one
    // is connected; for other records it is 0.
    const int advise = (hwInfo_.capabilityFlags & kHwCapSimulator)        ? dispatcher_->IsSimulatorConnected()
                       : (hwInfo_.capabilityFlags & kHwCapHostExerciser) ? dispatcher_->IsPontalisConnected()
                                                                         : 0;
    CheckPluginVersions(hwInfo_, advise, debugMode_ ? 0 : 1);
}

void CMainFrame::ShowSw3Warning(const HwInfo_T& record) {
    // PMC boards and those from XMC upwards are told about the switch alone; for the others the
    // text adds that it sits on the SAM module.
    const std::string first = record.productType == kProductPmc || record.productType >= kProductXmc
                                  ? "Set SW3 switch 1 to OFF (default)!\n"
                                  : "Set SW3 switch 1 on the the SAM module to OFF (default)!\n";
    uikit::MessageBox(first + "Leaving the switch in ON position may cause severe firmware damage", "Quorbit Warning",
                      uikit::MB_ICONWARNING, this);
}

void CMainFrame::OfferFirmwareUpgrade(const HwInfo_T& record, const std::vector<app::FirmwareCheckResult>& results,
                                      bool mayDisconnect) {
    const app::FirmwareCheckContext context{app_.GetFirmwareFolder(), currentImageTable_, pendingExerciserVariant_};
    const app::FirmwareUpgradeOffer offer = app::MakeFirmwareUpgradeOffer(context, record, results);
    // The answers hold only for the board they were about.
    const unsigned turn = deviceTurn_;
    // Broken program files come before any offer, since there would be nothing sound to load onto
    // the board.
    if (!offer.brokenInstallationText.empty()) {
        uikit::MessageBox(offer.brokenInstallationText, "Firmware Warning", uikit::MB_ICONWARNING, this);
        if (mayDisconnect) DisconnectSameDevice(turn);
        return;
    }
    if (offer.upgradeSet.empty()) return;
    if (uikit::MessageBox(offer.upgradeText, "Firmware Warning", uikit::MB_ICONWARNING | uikit::MB_OKCANCEL, this) != uikit::IDOK) {
        if (mayDisconnect) DisconnectSameDevice(turn);
        return;
    }
    for (int d : offer.upgradeSet) {
        // The question about the switch concerns the bootloader and is left out when bit 0x10
        // shows the switch already on. Cancelling it gives up the whole upgrade before anything is
        // written, and the board stays connected.
        if (d != FIRMWARE_DEST_BOOTLOADER || (record.switchBankA & 0x10)) continue;
        const std::string check = record.productType == kProductPmc || record.productType >= kProductXmc
                                      ? "Check that SW3 switch 1 is set to ON before selecting OK"
                                      : "Check that SW3 switch 1 on the SAM module is set to ON before selecting OK";
        if (uikit::MessageBox("Bootloader needs to be upgraded.\n" + check, "Firmware Upgrade Information",
                              uikit::MB_ICONINFORMATION | uikit::MB_OKCANCEL, this) != uikit::IDOK)
            return;
    }
    // Last test before writing: the chosen images belong to the board the questions were about and
    // must not go to another one.
    if (turn != deviceTurn_) return;
    // The keep-alive is off during the upload and the restart. It returns to the user's setting
    // afterwards, also when the upload failed.
    dispatcher_->SetKeepAlive(false);
    if (RunFirmwareUpload(offer.upgradeSet)) {
        RequestReboot("Please wait while the Halvarex is restarting (connection lost and reestablished) ......");
        // The restarted board has lost its display settings, so they are sent again after a
        // successful upload.
        SendBoardDisplaySettings();
    }
    dispatcher_->SetKeepAlive(devicePing_ != 0);
}
