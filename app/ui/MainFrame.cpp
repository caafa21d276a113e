#include "app/ui/MainFrame.h"

#include "app/AppVersion.h"
#include "app/PluginVersionCheck.h"
#include "app/Profile.h"
#include "app/QuorbitCommandLineInfo.h"
#include "app/ui/BasicStatusLog.h"
#include "app/ui/BasicWorkSpace.h"
#include "app/ui/Bitmaps.h"
#include "app/ui/MdiClient.h"
#include "app/ui/Quorbit2000App.h"
#include "comm/CommDispatcher.h"
#include "comm/Message.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "resources/MenuResources.h"
#include "resources/StringTable.h"
#include "uikit/DockPane.h"
#include "uikit/MessageBox.h"
#include "uikit/MessagePump.h"
#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"
#include "uikit/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QProgressBar>
#include <QSplashScreen>
#include <QUrl>

#include <stdexcept>

namespace {

constexpr CMainFrame::ToolbarInfo kToolbars[] = {
    {res::IDR_TB_FILE_EDIT, "File/Edit", true, true},  {res::IDR_TB_SERIAL_TRACE, "Serial Trace", true, false},
    {res::IDR_TB_EXERCISE, "Exercise", true, false},   {res::IDR_TB_SCRIPT, "Script", false, false},
    {res::IDR_TB_TOOLS, "Tools", true, false},         {res::IDR_TB_VIEW, "View", false, false},
    {res::IDR_TB_WINDOW, "Window", false, false},      {res::IDR_TB_RUN, "Run", true, true},
    {res::IDR_TB_HALT, "Halt", true, false},           {res::IDR_TB_SHOW, "Show", true, false},
    {res::IDR_TB_JUMP, "Jump", true, false},           {res::IDR_TB_SEARCH, "Search", true, false},
    {res::IDR_TB_BOOKMARKS, "Bookmarks", false, false}, {res::IDR_TB_ZOOM, "Zoom", false, false},
};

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

enum Pane { kMessage = 0, kExerText = 1, kExerBar = 2, kProgressText = 3, kProgressBar = 4, kLinkWidth = 7, kLed = 10 };

constexpr const char* kWorkspaceState = "CustomizeWorkspaceState";

// The user's application data folder (the XDG data home).
std::string AppDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    return (dataHome && dataHome[0] == '/') ? std::string(dataHome) : plat::HomeFolder() + ".local/share";
}

} // namespace

std::span<const CMainFrame::ToolbarInfo> CMainFrame::ToolbarTable() { return kToolbars; }
std::span<const CMainFrame::PaneInfo> CMainFrame::PaneTable() { return kPanes; }
std::span<const CMainFrame::IndicatorInfo> CMainFrame::IndicatorTable() { return kIndicators; }

CMainFrame::CMainFrame(CQuorbit2000App& app) : app_(app), mdiClient_(std::make_unique<CMdiClient>()) {
    setWindowTitle(QString::fromUtf8(app::kApplicationName));
    resize(1200, 860);
    RegisterCommands();
    CommDispatcherConfig comm;
    comm.simulatorFolder = app_.GetSimulatorFolder();
    comm.pontalisFolder = app_.GetPontalisFolder();
    comm.deviceListPath = app_.GetDeviceListPath().empty() ? DefaultDeviceListPath(AppDataFolder()) : app_.GetDeviceListPath();
    dispatcher_ = std::make_unique<CCommDispatcher>(CommConfig{}, std::move(comm));
    busHandler_ = plat::MessageBus::Main().AddHandler(0, [this](plat::BusMessage& m) {
        if (m.id != plat::WM_TIMER) return false;
        const std::uintptr_t id = m.wParam;
        if (id == 0 || (id != workspaceTimer_ && id != compareTimer_ && id != complianceTimer_ && id != chartPlayTimer_))
            return false;
        OnTimer(id);
        return true;
    });
}

CMainFrame::~CMainFrame() {
    // From here on a crash writes no report (the crash handler reads this flag once it exists).
    dispatcher_.reset();   // saves the device list, unloads the plug-ins, closes the links
    plat::MessageBus::Main().RemoveHandler(busHandler_);
    for (std::uintptr_t* t : {&workspaceTimer_, &compareTimer_, &complianceTimer_, &chartPlayTimer_}) KillTimer(*t);
    delete splash_;
}

bool CMainFrame::IsNormalStart() const {
    app::CQuorbitCommandLineInfo cmd(app_);
    cmd.ParseCommandLine(app_.Arguments());
    return cmd.m_nShellCommand != app::CCommandLineInfo::FileOpen &&
           cmd.m_nShellCommand != app::CCommandLineInfo::FileDDE && !cmd.m_bRunEmbedded && !cmd.m_bRunAutomated;
}

bool CMainFrame::Create() {
    BuildMenuBar(res::MainMenu());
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

void CMainFrame::CreateStatusBar() {
    uikit::StatusBar* bar = GetStatusBar();
    for (const IndicatorInfo& info : kIndicators)
        if (info.id != res::ID_INDICATOR_MESSAGE) bar->AddPane(info.id, QString::fromUtf8(info.tooltip), info.border, QString::fromUtf8(info.sizeText), info.extra);
    const QColor text = QApplication::palette().color(QPalette::ButtonText);
    for (int i = 0; i < bar->PaneCount(); ++i)
        if (i != 9) bar->SetPaneTextColor(i, text);
    for (int i : {kExerText, kExerBar, kProgressText, kProgressBar}) bar->SetPaneWidth(i, 0);
    bar->SetPaneText(9, QString::fromStdString(std::string(res::LoadString(res::ID_INDICATOR_OVR))));
    bar->SetPaneBitmap(kLed, bitmaps::Load(bitmaps::kLedOff));
    progressShown_ = secondaryProgressShown_ = false;
}

bool CMainFrame::CreateToolBars() {
    uikit::ToolBar* previous = nullptr;
    for (std::size_t i = 0; i < std::size(kToolbars); ++i) {
        const ToolbarInfo& info = kToolbars[i];
        uikit::ToolBar* bar =
            CreateToolBar(info.id, res::AFX_IDW_TOOLBAR_FIRST + static_cast<res::Id>(i), QString::fromUtf8(info.title));
        if (!bar) return false;
        if (previous && info.newRow) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(info.visible);
        previous = bar;
    }
    return true;
}

void CMainFrame::CreatePanes() {
    uikit::DockPane* first = nullptr;
    for (const PaneInfo& info : kPanes) {
        const bool isWorkspace = info.id == res::ID_VIEW_WORKSPACE;
        uikit::DockPane* pane =
            CreateDockPane(info.id, QString::fromUtf8(info.title), isWorkspace ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea);
        if (info.id == res::ID_VIEW_STATUS_LOG) {
            statusLog_ = new CBasicStatusLog(pane);
            pane->SetContent(statusLog_);
        } else if (isWorkspace) {
            workSpace_ = new CBasicWorkSpace(pane);
            pane->SetContent(workSpace_);
        }
        // The bottom panes share one tabbed dock container.
        if (!isWorkspace) {
            if (first) tabifyDockWidget(first, pane);
            else first = pane;
        }
    }
    if (uikit::DockPane* status = FindDockPane(res::ID_VIEW_STATUS_LOG)) status->raise();
    resizeDocks({FindDockPane(res::ID_VIEW_WORKSPACE)}, {220}, Qt::Horizontal);
    if (first) resizeDocks({first}, {180}, Qt::Vertical);
}

void CMainFrame::RegisterCommands() {
    // Toolbar toggles: the bar whose id equals the command.
    OnCommandRange(res::AFX_IDW_TOOLBAR_FIRST, res::AFX_IDW_CONTROLBAR_LAST, [this](res::Id id) {
        if (uikit::ToolBar* bar = FindToolBar(id)) bar->setVisible(!bar->isVisible());
    });
    OnUpdateRange(res::AFX_IDW_TOOLBAR_FIRST, res::AFX_IDW_CONTROLBAR_LAST, [this](uikit::CmdUI& ui) {
        uikit::ToolBar* bar = FindToolBar(ui.id);
        ui.Enable(bar != nullptr);
        ui.SetCheck(bar && bar->isVisible());
    });
    OnCommand(res::ID_HELP_MANUALS, [this] {
        const std::string path = app_.GetHelpFolder() + "Halvarex_docs.htm";
        if (!plat::FileExists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))))
            uikit::MessageBox("The manuals cannot be opened:\n" + path, {}, uikit::MB_ICONERROR);
    });
}

QMenu* CMainFrame::createPopupMenu() {
    auto* menu = new QMenu(this);
    for (uikit::ToolBar* bar : ToolBars()) {
        QAction* a = menu->addAction(bar->windowTitle());
        a->setCheckable(true);
        a->setChecked(bar->isVisible());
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
    app::CProfile p;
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
    app_.SetDialogToolTips(static_cast<int>(p.GetInt(misc, "DialogToolTips", 0)));
    app_.SetBeepSettings(static_cast<int>(p.GetInt(misc, "BeepChar", 1)), static_cast<int>(p.GetInt(misc, "BeepSelection", 1)));
    app_.SetRecentFileCount(static_cast<int>(p.GetInt(misc, "RecentFiles", 6)));

    const char* files = "CustomizeFileLocationPage";
    std::string documents = plat::DocumentsFolder();
    if (!documents.empty() && documents.back() == '/') documents.pop_back();
    const std::string appData = AppDataFolder();
    p.DefaultString(files, "Documents", documents);
    p.DefaultString(files, "Templates", documents + "/Quorbit5/Templates");
    p.DefaultString(files, "Compliance", documents + "/Quorbit5/Compliance");
    p.DefaultString(files, "Log", plat::JoinPath(appData, "TRELAX/Quorbit5/Log"));
    app_.SetDocumentsFolder(p.GetString(files, "Documents"));
    app_.SetTemplatesFolder(p.GetString(files, "Templates"));
    app_.SetComplianceFolder(p.GetString(files, "Compliance"));
    app_.SetLogFolder(p.GetString(files, "Log"));

    const char* setup = "CustomizeSetupPage";
    p.DefaultInt(setup, "EventGrid", 1);
    p.DefaultInt(setup, "FieldSwapping", 1);
    p.DefaultInt(setup, "FieldTooltips", 1);
    p.DefaultString(setup, "EventFont", "Courier");
    p.DefaultString(setup, "SeqTextFont", "Courier");
    p.DefaultString(setup, "SeqDiagramFont", "Times New Roman");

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
    p.DefaultString(trace, "Font", "Courier");
    p.DefaultString(trace, "FontLadder", "Courier");

    const char* stats = "CustomizeStatisticsSetupPage";
    p.DefaultInt(stats, "Grid", 1);
    p.DefaultInt(stats, "FieldSwapping", 1);
    p.DefaultInt(stats, "FieldTooltips", 1);
    p.DefaultString(stats, "Font", "Courier");

    const char* bat = "CustomizeBatPage";
    p.DefaultInt(bat, "ShowDetails", 1);
    p.DefaultInt(bat, "TooltipDetails", 0);
    p.DefaultString(bat, "BatFont", "Times New Roman");

    p.DefaultString("CustomizeNotepadPage", "Font", "Courier");

    // Workspace state: load at start, save at exit, main window and bars included.
    p.DefaultInt(kWorkspaceState, "LoadOnStartup", 1);
    p.DefaultInt(kWorkspaceState, "SaveOnExit", 1);
    p.DefaultInt(kWorkspaceState, "IncludeMainWindow", 1);
    p.DefaultInt(kWorkspaceState, "IncludeBars", 1);
}

void CMainFrame::SetupFrame() {
    SetupOptionDefaults();
    app::CProfile p;

    mdiClient_->SetWorkSpace(workSpace_);
    if (!mdiClient_->IsAttached()) mdiClient_->SubclassWindow(this);
    if (p.GetInt(kWorkspaceState, "LoadOnStartup", 1))
        uikit::RestoreWindowPlacement(*this, p.Store(), p.SectionKey(kWorkspaceState));
    UpdateCommandUI();

    const bool normal = IsNormalStart();
    if (normal && splash_) {
        splash_->close();
        splash_->deleteLater();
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
        StartTimer(res::kTimerWorkspaceRestore, 500, workspaceTimer_);
    }
}

void CMainFrame::InitDispatcher() {
    dispatcher_->Init(this);
    if (uikit::MessagePump* pump = app_.Pump()) pump->Rearm();
}

bool CMainFrame::SendDeviceMessage(CMessage** message) {
    if (!message || !*message) return false;
    if (connectionState_ == 1) return dispatcher_->SendMessage(message);
    delete *message;
    *message = nullptr;
    return false;
}

void CMainFrame::DisconnectDevice() { dispatcher_->Disconnect(true); }

HwInfo_T& CMainFrame::GetHwInfo(HwInfo_T& dest) const {
    dest = hwInfo_;
    return dest;
}

bool CMainFrame::OnDeviceMessage(CMessage*) {
    return false;   // the unclaimed replies are handled by the device gateway
}

int CMainFrame::AskSimulatorSettings() {
    return 1;   // until the simulator settings dialog exists: the first entry (PCI)
}

void CMainFrame::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
    uikit::MessageBox(text, caption, type & 0xFF, this);
}

void CMainFrame::SetWaitCursor(bool on) {
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

int CMainFrame::CheckPluginVersions(const HwInfo_T& record, int adviseReinstall, int disconnect) {
    const app::PluginCheckOutcome outcome = app::EvaluatePluginVersions(record, app_.GetFirmwareFolder(), adviseReinstall != 0);
    currentImageTable_ = outcome.imageTable;
    if (outcome.result == 1) return 1;
    uikit::MessageBox(outcome.text, outcome.caption, uikit::MB_ICONWARNING, this);
    if (disconnect) DisconnectDevice();
    return 0;
}

void CMainFrame::OpenScanFile(const std::string& path) {
    if (uikit::DockPane* pane = FindDockPane(res::ID_VIEW_BUS_DEVICES)) {
        pane->show();
        pane->raise();
    }
    plat::Log(plat::LogLevel::Info, "Bus scan files are read by the bus devices pane: " + path);
}

// ---- Timers ------------------------------------------------------------------

void CMainFrame::StartTimer(std::uintptr_t id, int periodMs, std::uintptr_t& stored) {
    plat::MessageBus::Main().SetTimer(id, periodMs);
    stored = id;
    if (uikit::MessagePump* pump = app_.Pump()) pump->Rearm();
}

void CMainFrame::KillTimer(std::uintptr_t& stored) {
    if (stored) plat::MessageBus::Main().KillTimer(stored);
    stored = 0;
}

void CMainFrame::OnTimer(std::uintptr_t timerId) {
    if (timerId == 0) return;
    if (timerId == workspaceTimer_) {
        KillTimer(workspaceTimer_);
        if (!workSpace_) return;
        const std::string held = app_.GetWorkspaceFileName();
        if (!held.empty()) workSpace_->SetFileName(held, false);
        workSpace_->LoadWorkspace(true, false);
    } else if (timerId == complianceTimer_) {
        KillTimer(complianceTimer_);
        AddStatusLog(2, "Failed to start Compliance Checker!");
        uikit::MessageBox("Failed to start Compliance Checker!\nHalvarex did not respond.\nPlease reset the system.",
                          "Compliance Checker", uikit::MB_ICONWARNING, this);
    } else if (timerId == compareTimer_) {
        KillTimer(compareTimer_);   // the trace views re-compare once they exist
    } else if (timerId == chartPlayTimer_) {
        KillTimer(chartPlayTimer_);   // chart replay arrives with the statistics charts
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
    if (beep) app_.ErrorBeep(1);
    GetStatusBar()->SetPaneTextColor(kMessage, QApplication::palette().color(QPalette::ButtonText));
    SetMessageText(text);
}

namespace {
void ShowProgressPair(uikit::StatusBar* bar, int textPane, int barPane, bool& shown, int percent, const std::string& text) {
    if (!shown || percent == 0) {
        bar->SetPaneWidth(barPane, 200);
        bar->SetPaneText(textPane, QString::fromStdString(text));
        bar->FitPaneToText(textPane);
        QProgressBar* progress = bar->CreateProgress(barPane);
        progress->setRange(0, 100);
        shown = true;
    }
    bar->SetPaneText(textPane, QString::fromStdString(text));
    bar->SetPaneTextColor(textPane, QApplication::palette().color(QPalette::ButtonText));
    if (QProgressBar* progress = bar->Progress(barPane)) progress->setValue(std::clamp(percent, 0, 100));
}

void HideProgressPair(uikit::StatusBar* bar, int textPane, int barPane, bool& shown) {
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
    bar->SetPaneText(kLinkWidth, width >= 1 && width <= 32 ? QStringLiteral("x%1").arg(width) : QStringLiteral("x?"));
    bar->FitPaneToText(kLinkWidth);
    bar->SetPaneTextColor(kLinkWidth, QApplication::palette().color(QPalette::ButtonText));
}

void CMainFrame::SetStatusPaneColor(int pane, unsigned bitmapId, int /*position*/) {
    GetStatusBar()->SetPaneBitmap(pane, bitmapId ? bitmaps::Load(bitmapId) : QPixmap());
}

void CMainFrame::AddStatusLog(int kind, const std::string& text) {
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
    if (GetDataConsumer(8) && analyzerState_ != 3) complianceUnfinishedCapture_ = true;
    return analyzerState_;
}

IDeviceMessageConsumer* CMainFrame::GetDataConsumer(int slot) const {
    if (slot < 0 || slot >= kConsumerSlots) throw std::invalid_argument("consumer slot out of range");
    return dispatcher_->GetConsumer(slot);
}

int CMainFrame::SetDataConsumer(int slot, IDeviceMessageConsumer* consumer) {
    if (slot < 0 || slot >= kConsumerSlots) throw std::invalid_argument("consumer slot out of range");
    dispatcher_->SetConsumer(slot, consumer);
    return 1;
}

IWorkSpace* CMainFrame::GetWorkSpace() const { return workSpace_; }
IStatusLog* CMainFrame::GetStatusLog() const { return statusLog_; }
