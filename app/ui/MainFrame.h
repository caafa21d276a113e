#pragma once
// The multiple-document main window of Quorbit5. It owns, for the program's
// lifetime, the docking panes, the status bar, the 14 toolbars, the run
// states, the consumer slots and the frame timers, and offers them to the
// rest of the program as plain member operations (GUI thread only).

#include "app/TempVoltRecord.h"
#include "appbase/FrameServices.h"
#include "comm/CommDispatcherHost.h"
#include "comm/FirmwareImageTables.h"
#include "comm/HwInfo.h"
#include "comm/HwOptionsRules.h"
#include "comm/WdSystemMemory.h"
#include "model/CAddrMnemonic.h"
#include "model/FieldTypes.h"
#include "platform/MessageBus.h"
#include "resources/ResourceIds.h"
#include "search/CSearchSetupList.h"
#include "setup/ui/PacketDisplayOptions.h"
#include "uikit/Document.h"
#include "uikit/MdiFrame.h"

#include <QPointer>

#include <array>
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <span>
#include <string>

class CStatusLog;
class CIpmiLog;
class CBusUtilMeter;
class CTempVoltMeter;
class CTftpDownloadReqDialog;
class CSelftestDlg;
struct DeviceDialogContext;
struct FirmwareUpgradeContext;
class CCustomizeManager;
class CConnectDevicPropertySheet;
class CDeviceSearchInfoDialog;
class CCommDispatcher;
struct CommConfig;
namespace workspace { class CWorkSpace; class IWorkSpaceHost; }
class CMdiClient;
class CMessage;
class CQuorbit2000App;
class IDeviceMessageConsumer;
namespace pchk { class CBatDocument; }
class CBatRunWorkspace;
class CStatisticsRunWorkspace;
class IWorkSpace;
class QSplashScreen;
namespace app { class CProfile; struct FirmwareCheckResult; struct HardwareCommandFacts; struct ProgressReply; struct RunCommandContext; struct EventBudget; }
namespace plat { struct BusMessage; }
namespace busdev { class CBusDevices; }
namespace compliance { class IComplianceHost; }
namespace uikit { class DockPane; class Document; }
class CSearchPropSheet;
class CExerciserDoc;
class CExerciserFrame;
class CSetup;
class CSetupDoc;
class CSetupView;
class CStatisticsChartPlayDlg;
class CStatisticsDoc;
class CStatisticsSetup;
class CStatisticsSetupView;
class CSerialTraceView;
class CSerialDetails;
class CSerialPacketTimeCtrl;
class ILinkPacketRecords;
class CSerialTraceViewTimeLine;
class CTraceView;
struct SensorReadings_T;

// Messages the frame posts to itself.
inline constexpr std::uint32_t kMsgFirmwareRecheck = 0x8206;      // the firmware check again, with the SW3 warning
inline constexpr std::uint32_t kMsgPluginVersionCheck = 0x8207;   // the plug-in version check of the frame's record
inline constexpr std::uint32_t kMsgComplianceStart = 0x8211;      // wParam 1: start the compliance checker

class CMainFrame : public uikit::MdiFrame, public ICommDispatcherHost {
    Q_OBJECT
    friend class CMainFrameTestPeer;   // tests set the board record and the connection
public:
    struct ToolbarInfo {
        res::Id id;
        const char* title;
        bool visible;
        bool newRow;
    };
    struct PaneInfo {
        res::Id id;
        const char* title;
    };
    struct IndicatorInfo {
        res::Id id;
        const char* tooltip;
        const char* sizeText;
        int extra;
        bool border;
    };

    static std::span<const ToolbarInfo> ToolbarTable();
    static std::span<const PaneInfo> PaneTable();          // creation order; the last is the workspace
    static std::span<const IndicatorInfo> IndicatorTable();
    static constexpr int kConsumerSlots = 10;

    explicit CMainFrame(CQuorbit2000App& app);
    ~CMainFrame() override;
    // Tests: changes the link timings of the frames made from then on (the
    // end-to-end tests space the discovery requests closer). Empty: the
    // program's own timings.
    static void SetLinkConfigForTesting(std::function<void(CommConfig&)> adjust);

    // Window creation (toolbars, status bar, panes); false fails the start.
    bool Create();
    // The second start-up stage: settings defaults, bars, dispatcher, workspace timer.
    void SetupFrame();

    // Status bar and log.
    void SetStatusText(const std::string& text, bool beep = false);
    void ShowStatusProgress(int percent, const std::string& text);
    void HideStatusProgress();
    void ShowSecondaryProgress(int percent, const std::string& text);
    void HideSecondaryProgress();
    void ShowLinkWidth(int width);
    void SetStatusPaneColor(int pane, unsigned bitmapId, int position);
    void AddStatusLog(int kind, const std::string& text);
    void SetCurrentStatus(int line, int kind, const std::string& text);
    void SetStatusBitmap(int index, unsigned bitmapId);
    bool IsStatusProgressShown() const { return progressShown_; }
    bool IsSecondaryProgressShown() const { return secondaryProgressShown_; }

    // Run states and connection.
    int GetAnalyzerState();
    void SetAnalyzerState(int state) { analyzerState_ = state; }
    int GetStatisticsState() const { return statisticsState_; }
    void SetStatisticsState(int state) { statisticsState_ = state; }
    int GetProtocolCheckerState() const { return protocolCheckerState_; }
    void SetProtocolCheckerState(int state) { protocolCheckerState_ = state; }
    int GetConnectionState() const { return connectionState_; }
    bool IsClosing() const { return closing_; }
    int GetInternalRelease() const { return internalRelease_; }
    int GetDebugMode() const override { return debugMode_; }
    int GetAutoSamplingCrcCheck() const { return autoSamplingCrcCheck_; }

    void SetCaptureStopTime(std::int64_t t) { captureStop_ = t; }
    void SetCaptureStartTime(std::int64_t t) { captureStart_ = t; }
    void SetCaptureTriggerTime(std::int64_t t) { captureTrigger_ = t; }

    // Consumer slots: slot 0 to 9; others throw std::invalid_argument.
    IDeviceMessageConsumer* GetDataConsumer(int slot) const;
    int SetDataConsumer(int slot, IDeviceMessageConsumer* consumer);

    // The options dialog: made in the set-up step, shown by Customize (34083).
    CCustomizeManager* GetCustomizeManager() const { return customize_; }
    void ShowCustomizePage(int page);
    // The Analyzer Trace page's settings (its defaults before the set-up step).
    appbase::TraceOptions GetTraceOptions() const;
    // The packet editors' display options: the Analyzer Setup page's event
    // font and field tooltips, the Packet page's colours of the model's lists.
    setupui::PacketDisplayOptions GetPacketOptions(CModelDefinition* model) const;
    // Every trace view re-reads the trace options.
    void ApplyTraceSettings();
    // Every analyzer setup window re-reads its event view options and its sequencer fonts.
    void ApplySetupSettings();
    void ApplyLogFolder();

    // ---- The options dialog's other pages (MainFrameOptions.cpp): getters
    // asking the pages, and appliers pushing a page's settings to its windows.
    appbase::SetupOptions GetSetupOptions() const;
    appbase::PacketOptions GetPacketOptions() const;
    appbase::StatisticsSetupOptions GetStatisticsSetupSettings() const;
    appbase::ChartOptions GetChartOptions() const;
    appbase::BatOptions GetBatOptions() const;
    appbase::ExerciserOptions GetExerciserOptions() const;
    appbase::FontInfo GetNotepadFont() const;
    struct FullScreenOptions {
        int hideMenu = 0;
        int hideWindowsTaskbar = 0;
        int hideMTI = 0;
        int escKey = 1;
    };
    void SetFullScreenOptions(int hideMenu, int hideWindowsTaskbar, int hideMTI, int escKey);
    const FullScreenOptions& GetFullScreenOptions() const { return fullScreen_; }
    void SetMenuTakeEntireRow(int flag);
    bool GetMenuTakeEntireRow() const { return menuTakeEntireRow_; }
    // The number of windows the Window menu lists, stored clamped to 0 to 30.
    void SetRecentWindowCount(int count);
    int GetRecentWindowCount() const { return recentWindows_; }
    void ApplyPacketSettings();
    void ApplyStatisticsSetupSettings();
    void ApplyChartSettings();
    // Chart replay: the one modeless play control, the document it plays
    // and timer 471 (a sample per period until the last).
    void ShowChartPlayDialog();
    void SetChartPlayDocument(CStatisticsDoc* doc);
    void ToggleChartPlay(std::uint32_t position, std::uint32_t periodMs);
    void OnChartPlayDialogClosed();
    CStatisticsChartPlayDlg* GetChartPlayDialog() const;
    CStatisticsDoc* GetChartPlayDocument() const { return playDocument_; }
    bool IsChartPlaying() const { return chartPlayTimer_ != 0; }
    std::uint32_t GetChartPlayPeriod() const { return playPeriod_; }
    void OnChartPlayTimer();
    void ApplyBatViewSettings();
    void ApplyExerciserSettings();
    void ApplyNotepadSettings();
    // Reset Customize (34085): asks, then the settings are reset at the next start.
    void OnResetCustomize();
    bool GetResetCustomize() const { return resetCustomize_; }

    IWorkSpace* GetWorkSpace() const;
    // The workspace bar itself (its tree, run-enabled set-ups and settings).
    workspace::CWorkSpace* GetWorkSpaceBar() const { return workSpace_; }
    // File > Open Workspace (34002): the frame's connection state decides
    // whether never saved documents are recreated.
    void OnOpenWorkspace();
    void OnSaveWorkspaceAs();
    void OnLoadPredefinedSetup();
    CBusUtilMeter* GetBusUtilMeter() const { return busUtil_; }
    CTempVoltMeter* GetTempVoltMeter() const { return tempVolt_; }
    // Full screen and the panes' context menus (MainFrameView.cpp).
    void EnterFullScreen();
    void LeaveFullScreen();
    bool IsFullScreen() const;
    // The frame's rectangle in full screen: the whole screen with
    // HideWindowsTaskbar, else its available part, 4 pixels larger all round.
    static QRect FullScreenRect(const QRect& screen, const QRect& available, bool hideTaskbar);
    void ShowTempVoltBar();
    CStatusLog* GetStatusLog() const { return statusLog_; }
    CIpmiLog* GetIpmiLog() const { return ipmiLog_; }
    // The pane whose context menu is open (its View toggle id); that menu's
    // docking commands (Allow docking, Hide, Float as MDI Window) go to it
    // (MainFramePaneDocking.cpp).
    void SetContextBarId(res::Id id) { contextBarId_ = id; }
    res::Id GetContextBarId() const { return contextBarId_; }
    void OnPaneDockingCommand(res::Id id);
    // The tip of the day dialog, run modally; at start-up only while its
    // "&Show Tips on StartUp" is ticked (MainFrameTips.cpp).
    void ShowTipOfTheDay(bool atStartUp);
    // The tip at start-up, once the start's search for devices and its
    // dialogs (the connection sheet, then the bus choice) are answered: it
    // opens after a second of neither, never under them.
    void ShowTipWhenNoDialogIsOpen(int quietChecks = 0);
    // The docking items of a pane's context menu go to this frame.
    uikit::DockingMenuItems::Target DockingTarget(res::Id paneId) override;
    CMdiClient* GetMdiClient() const { return mdiClient_.get(); }
    QSplashScreen* GetSplash() const { return splash_; }

    // Device communication through the dispatcher.
    CCommDispatcher* GetDispatcher() const { return dispatcher_.get(); }
    void InitDispatcher();                            // plug-ins, device list, bus hook and first scan
    // While connected the dispatcher's send; otherwise the message is deleted.
    bool SendDeviceMessage(CMessage** message);
    // Builds a message and sends it as above.
    bool SendDeviceCommand(std::uint16_t command, const void* payload = nullptr, std::uint32_t length = 0);
    void SetAnalyzerQueryPending(int pending) { analyzerQuery_ = pending != 0; }
    bool IsAnalyzerQueryPending() const { return analyzerQuery_; }
    bool IsProtocolCheckerQueryPending() const { return checkerQuery_; }
    bool IsStatisticsQueryPending() const { return statisticsQuery_; }
    bool IsSelfTestResultExpected() const { return selfTestExpected_; }
    bool IsSensorHandlingOn() const { return sensorHandling_; }
    int GetDevicePing() const { return devicePing_; }
    // Sees the command of every message that leaves for the device (tests).
    void SetSendObserver(std::function<void(const CMessage&)> observer) { sendObserver_ = std::move(observer); }
    // Copies the board record (all 1182 bytes) into dest and returns it.
    HwInfo_T& GetHwInfo(HwInfo_T& dest) const;

    // ICommDispatcherHost
    bool OnDeviceMessage(CMessage* message) override;
    // 1 when the plug-in's firmware version equals the shipped main image's;
    // otherwise one warning box, a disconnection when asked, and 0.
    int CheckPluginVersions(const HwInfo_T& record, int adviseReinstall, int disconnect) override;
    const FirmwareImageTable* GetCurrentImageTable() const { return currentImageTable_; }
    int AskSimulatorSettings() override;
    ConnectSheetResult RunConnectSheet(const std::string& caption, int debugMode) override;
    bool IsConnectSheetOpen() const override { return connectSheet_ != nullptr; }
    void RefreshConnectSheet() override;
    void StartConnectSheetRescan() override;
    void ShowSearchWaitBox() override;
    void HideSearchWaitBox() override;
    bool IsSearchWaitBoxShown() const { return searchWaitBox_ != nullptr; }
    bool RunReleaseCountdown(const std::string& text) override;
    // 1 when the board may be used as it is; 0 when the program stopped
    // using it or started an upgrade.
    int CheckFirmwareCompatibility(const HwInfo_T& record);
    // Reports a broken installation or offers the upgrade of the results that differ.
    void OfferFirmwareUpgrade(const HwInfo_T& record, const std::vector<app::FirmwareCheckResult>& results,
                              bool mayDisconnect);
    void ShowMessage(const std::string& text, const std::string& caption, unsigned type) override;
    void SetWaitCursor(bool on) override;
    void DisconnectDevice();

    // Connection events posted by the dispatcher (wParam the device id).
    void OnConnectionEvent(std::uint32_t message, std::uintptr_t device);
    void OnCommErrorText(const std::string* text, std::intptr_t kind);

    // Hooks that later parts of the program fill in.
    void OpenScanFile(const std::string& path);       // the bus devices pane
    void BuildLaneCodeTables() {}
    // The trigger output, LED display and (PCI Express) link settings the
    // board gets after every connection and from the hardware options sheet.
    void SendBoardDisplaySettings();
    // A 16-byte HOST_CMD_CONTROL_42 reply: keeps the link settings and asks
    // for the hardware options.
    void SetLinkSettings(const std::uint8_t* payload, std::uint32_t length);
    // Whether the exerciser can be used; modeCheck: only with an exerciser
    // mode of the board (3 to 6). Without a connection: yes.
    bool IsExerciserEnabled(int modeCheck) const;
    // The exerciser window of the document in slot 1 (none: no such window).
    CExerciserFrame* GetExerciserFrame() const;
    CExerciserDoc* GetExerciserDoc() const;
    // A new exerciser window (template 131); the host exerciser's board start.
    void ActivateExerciser();
    void OnActivateExerciser();                       // Control > Exerciser > Activate (34200)
    void CloseExerciserWindow();                      // the exerciser frame
    // The exerciser script commands 34047, 34052 and 34057: 1 when allowed,
    // else 0 and the reason.
    int CheckExerciserScriptCommand(unsigned command, std::string& reason) const;
    bool RunExerciserScript();
    bool HaltExerciserScript();
    bool ShowExerciserScript();
    // Hardware Reset: the exerciser document starts anew (before command 32).
    void ResetExerciser();
    // The exerciser document, once registered, answers; without one: idle.
    bool IsExerciserIdle() const;
    // A configuration scan through the exerciser: enabled, a board that
    // does not say it has none, and no exerciser command running.
    bool CanScanWithExerciser() const;
    // Asks the count dialogs of live traces to end (the trace check dialog
    // is not built yet); true when one was open: its view closes the trace
    // windows once the dialog has ended.
    bool CloseTraceToolDialogs();
    // Closes every current trace window (never one opened from a file); with ask a trace scheduled to be saved is
    // asked about first, and a refusal keeps the windows (false).
    bool CloseTraceWindows(bool ask = false);
    // The device goes or restarts: the current traces close, a complete one
    // after the question whether to save it (windows opened from a file stay).
    // A connection event that arrives while a question is up hands its
    // windows to the walk that asks: each is asked about once at most.
    void CloseTraceWindowsForDevice();
    // A trace file that a Save As has written opens; when it was the current
    // trace's, its window takes that window's place and the current trace goes.
    void OpenSavedTrace(uikit::DocTemplate& docTemplate, const std::string& path);
    // Detaches the live statistics chart: no longer live, slot 3 cleared,
    // left open and modified so that its measurement is kept.
    void CloseStatisticsWindows();
    // The default address mnemonics of the bus's settings section (none:
    // nothing happens) replace the frame's, in order; after a connection.
    void LoadAddressMnemonics(const std::string& section);
    // The defaults that each new trace document gets copies of.
    const CAddrMnemonicArray& GetAddrMnemonics() const { return addrMnemonics_; }
    // Tools > Address Mnemonics (34212) without an active trace: the
    // defaults of the connected bus edited, stored and taken on OK.
    void OnAddressMnemonics();
    void RunFirstBusScan();                           // the bus devices pane
    void ShowBusDevicesPane();
    busdev::CBusDevices* GetBusDevices() const { return busDevices_; }
    // The next scan reply (108) is the frame's own: the address mnemonics
    // and compliance dialogs call it when they send 108.
    void ExpectOwnConfigScan() { complianceScanPending_ = true; }
    bool IsOwnConfigScanPending() const { return complianceScanPending_; }
    void RestoreWorkspaceForBoard();                  // the workspace on a new board
    void ShowBoardPanes(const HwInfo_T& record);      // packet and IPMI panes
    void UpdateBoardDependentPanes() {}               // meters, workspace folders, bus meter title
    void NotifyConnectionChanged();                   // the exerciser document in slot 1
    void CreateStatusLogPane(uikit::DockPane* pane);
    void CreateIpmiLogPane(uikit::DockPane* pane);
    // The open compliance test sheet (the consumer in slot 8); none without one.
    compliance::IComplianceHost* GetComplianceTestSheet() const;
    void NotifyComplianceSheetConnection();
    void ShowSelfTestResult(CMessage* message);       // the memory self-test dialog
    void ShowLinkStatus(CMessage* message);           // the link status dialogs (takes the message)
    // The progress dialog with these destinations (the firmware check's
    // upgrade); true when it ran (the caller reboots whatever the outcome).
    bool RunFirmwareUpload(const std::vector<int>& destinations);
    FirmwareUpgradeContext MakeFirmwareUpgradeContext();
    void OnUploadFirmware();                          // Tools > Upload Firmware...

    // ---- Hardware commands (MainFrameHardware.cpp) ----
    app::HardwareCommandFacts GetHardwareCommandFacts() const;
    DeviceDialogContext MakeDeviceDialogContext();
    void OnSelfTest();                                // Hardware > Selftest...
    // The self-test dialog, modal; first is a result it takes on opening (or null).
    void RunSelfTestDialog(CMessage* first);
    CSelftestDlg* GetSelfTestDialog() const { return selfTestDialog_; }
    void AbortSelfTestOnDisconnect();
    void OnSystemMemoryAllocation();                  // Tools > Host PC > System Memory Allocation...
    const WdSystemMemory_T& GetHostMemory() const { return hostMemory_; }
    void FreeHostMemory();                            // at exit
    // The reboot request: the blue status line (the reboot text unless
    // given), then HOST_CMD_REBOOT.
    void RequestReboot(const char* statusText = nullptr);
    // A 76-byte HOST_CMD_HW_OPTIONS reply: builds, runs and applies the
    // hardware options sheet; other lengths open nothing.
    void ShowHardwareOptions(const std::uint8_t* payload, std::uint32_t length);
    // The hidden debug commands dialog with the frame's four values; OK
    // stores them, tells the crash handler and the board (Ctrl+Shift+H).
    void ShowHiddenDebugCommands();
    void SendBusUtilizationSetting();
    // CCommDispatcher::GetInterfaceType of the connection (3: over IP).
    int GetInterfaceType() const;
    // The link settings kept in "LinkSettings_%d" of the board's serial number.
    void LoadLinkSettings();
    void OnHardwareOptions();
    void OnHardwareInfo();
    void OnChangeDeviceName();
    void OnChecksums();
    void OnHardwareReset();
    void OnComplianceTest();
    int GetLastResetChoice() const { return lastResetChoice_; }
    std::int32_t GetComplianceCarrierImage() const { return complianceCarrierImage_; }
    bool IsComplianceStartRequested() const { return complianceStartRequest_; }
    void RunUploadRequestDialog(std::uint32_t address, std::uint32_t serialNumber, bool watchdogEnabled) override;
    void OnEmergencyUploadResult(bool done) override;
    CTftpDownloadReqDialog* GetUploadRequestDialog() const { return uploadRequest_; }

    // ---- Run, Halt and Show (MainFrameRun.cpp) ----
    void OnRunAll();
    void OnRunAnalyzer();
    void OnRunStatistics();
    void OnRunProtocolChecker();
    // The download steps: 1 when the module's setup was sent.
    int RunAnalyzer();
    int RunStatistics();
    int RunProtocolChecker();
    void OnHaltAll();
    void OnHaltAnalyzer();
    void OnHaltStatistics();
    void OnHaltProtocolChecker();
    void OnShowAll();
    void OnShowTrace();
    // The indicator panes that follow the active window: OVR shows "OVR"
    // while the active editor overwrites (its update handler enables it),
    // and nothing otherwise. The frame refreshes it every 250 ms.
    void UpdateIndicators();
    void OnShowStatistics();
    // The facts the command update rules read.
    app::RunCommandContext GetRunCommandContext() const;
    // The run setup copy (null before the first run) and its selectors.
    const CSetup* GetRunSetup() const { return runSetup_.get(); }
    void GetRunSelectors(int& sub, int& sequencer, int& third) const;
    // The last run's setup (may be null) with its sub-setup, sequencer and
    // events-pane values, for the problem report.
    const CSetup* GetLastRunSetup(int& sub, int& sequencer, int& events) const;
    // Saves the last run's setup through a hidden analyzer setup document;
    // false, with no file left, when there is none or it cannot be saved.
    bool SaveLastRunSetup(const std::string& path);
    // The run statistics setup copy (null before the first statistics run)
    // and its sub-setup and counter page.
    const CStatisticsSetup* GetRunStatisticsSetup() const { return runStatisticsSetup_.get(); }
    void GetRunStatisticsSelectors(int& sub, int& page) const;
    // The hardware information report of the board record (kind 0 identity,
    // 1 status, 2 both); a carrier load state of 0 clears the record's carrier image identity.
    std::string FormatHardwareInfo(int kind);
    // The free space (bytes) of the drive that holds a folder; tests replace it.
    using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { freeSpaceProbe_ = std::move(probe); }
    // The capture record's meter stamps: the record the temperature and
    // voltage meter holds now.
    void StampCaptureStop();
    void StampCaptureStart();
    void StampCaptureTrigger();
    using MeterStamp = app::TempVoltRecord::Stamp;
    const MeterStamp& GetMeterStamp() const { return meter_.GetStamp(); }
    std::int64_t GetCaptureStopTime() const { return captureStop_; }
    std::int64_t GetCaptureStartTime() const { return captureStart_; }
    std::int64_t GetCaptureTriggerTime() const { return captureTrigger_; }
    const MeterStamp& GetCaptureStopStamp() const { return stopStamp_; }
    const MeterStamp& GetCaptureStartStamp() const { return startStamp_; }
    const MeterStamp& GetCaptureTriggerStamp() const { return triggerStamp_; }
    const int* GetRunAllChoices() const { return runAllChoices_; }

    // ---- Progress of worker threads (MainFrameProgress.cpp) ----
    // The workers' progress and result messages; true when taken.
    bool OnWorkerMessage(plat::BusMessage& message);
    void StartComplianceChecker(int check);
    void OnComplianceScan(const std::uint8_t* payload, std::uint32_t length);
    // Ends a running trace comparison: the refresh timer stops, the
    // searches of the registered views' traces are cancelled, the views
    // redrawn and forgotten.
    void ClearSearchMarks();
    // The views a trace comparison compares (0 the reference view, 1 the
    // compare view), of analyzer or of serial traces; registered by the
    // trace compare command until the next one or ClearSearchMarks. A view
    // that is destroyed is forgotten.
    void RegisterComparedViews(CTraceView* reference, CTraceView* compare);
    void RegisterComparedSerialViews(CSerialTraceView* reference, CSerialTraceView* compare);
    CTraceView* GetComparedView(int which) const;
    CSerialTraceView* GetComparedSerialView(int which) const;
    // Tools > Trace Compare (34071): the compare dialog, both traces, both
    // views bound and timer 473 started; every expiry runs a compare step
    // until the marks are cleared (ClearSearchMarks stops the timer).
    void OnTraceCompare();
    void OnCompareTimer();

    // Frame timers on the main message bus.
    void OnTimer(std::uintptr_t timerId);
    std::uintptr_t WorkspaceTimerId() const { return workspaceTimer_; }

    // The toolbar context menu.
    QMenu* createPopupMenu() override;

    // Trace search: the frame's search setups, one per bus type, sampling
    // mode and view type; Next and Previous Match of a trace view.
    CSearchSetup* GetSearchSetup(CTraceView* view, bool create);
    int GetSearchSetupCount() const { return searchSetups_.GetSearchSetupCount(); }
    CSearchSetupList& SearchSetups() { return searchSetups_; }
    void SearchTrace(CTraceView* view, bool backward);
    // The same for a serial trace view: its setup (view type 0, the trace's
    // packet field lists) and Next and Previous Match, always searched by
    // the trace itself.
    CSearchSetup* GetSearchSetup(CSerialTraceView* view, bool create);
    void SearchSerialTrace(CSerialTraceView* view, bool backward);
    // The modeless search sheet (at most one): opened for a trace view or a
    // serial trace view, told when a trace view becomes active or closes,
    // forgotten on close.
    void ShowSearchSheet(CTraceView* view);
    void ShowSearchSheetForSerialTrace(CSerialTraceView* view);
    CSearchPropSheet* GetSearchSheet() const;
    void SearchViewActivated(uikit::View* view);
    void SearchViewClosed(uikit::View* view);
    void OnSearchSheetClosed();

    // The serial panes' forwarders (MainFrameSerialPanes.cpp) to the packet
    // details pane and the packet distribution bar; the frame also keeps
    // what each forwarder handed on.
    struct SerialPaneInput {
        uikit::View* detailsView = nullptr;
        std::string detailsHtml;
        int detailsCount = 0;
        std::uint64_t payloadAddress = 0;
        std::vector<std::uint8_t> payload;
        int payloadDwords = 0, firstByteEnables = 0, lastByteEnables = 0;
        std::array<std::int64_t, 5> markerTimes{};
        std::array<int, 5> markerLevels{};
        int activeMarker = 0;
        int markerCount = 0;
        // The packet distribution bar.
        uikit::View* timeView = nullptr;
        std::uint64_t timePackets = 0;
        std::int64_t timeSpanStart = 0, timeSpanEnd = 0;
        int timeTraceCount = 0;
        int timeDecodeFlag = 0;
        int timeDecodeCount = 0;
        std::int64_t timeZero = 0;
        int timeZeroCount = 0;
    };
    void ShowPacketDetails(uikit::View* view, const std::string& html);
    void BuildPacketDetailsPayloadText(std::uint64_t address, const std::vector<std::uint8_t>& payload,
                                       int payloadDwords, int firstByteEnables, int lastByteEnables);
    bool IsHeaderDataDecoded() const;
    void SetPacketTimeMarkers(const std::array<std::int64_t, 5>& times, const std::array<int, 5>& levels, int active);
    int GetTimeLineTimeMode() const;
    void SetPacketTimeTrace(uikit::View* view, std::uint64_t packetCount, std::int64_t spanStart, std::int64_t spanEnd);
    void RemovePacketTimeTrace(uikit::View* view);
    void SetPacketTimeDecodeFlag(int timeUnits);
    void SetPacketTimeZero(std::int64_t zero);
    const SerialPaneInput& GetSerialPaneInput() const { return serialPaneInput_; }
    // The packet details pane (the content of pane 34018), none before Create.
    CSerialDetails* GetPacketDetails() const { return details_; }
    // The packet distribution bar (pane 411) and its "To &Current View":
    // the time line centred on the bound view's middle visible row.
    CSerialPacketTimeCtrl* GetPacketTimeCtrl() const { return packetTime_; }
    void OnPanToCurrentView();

protected:
    bool OnClose() override;

private:
    // Show Trace of a PCI Express run: the serial trace window takes the upload.
    void ShowSerialTrace();
    // Gives a trace of either kind the capture record's times and stamps.
    template <class Trace>
    void StampCapture(Trace& trace) const;
    void CreateStatusBar();
    bool CreateToolBars();
    void CreatePanes();
    // The View and Window menus (MainFrameView.cpp, MainFrameWindows.cpp).
    struct ViewState;
    ViewState& Views();
    void RegisterViewCommands();
    void RegisterWindowCommands();
    void RegisterTipCommands();
    // The trace windows' bookmark dialog (MainFrameBookmarks.cpp).
    void RegisterBookmarkCommands();
    bool CanShowBookmarkDialog() const;
    void OnBookmarkDialog();
    void OnToolbarsToggle();
    void BuildWindowList();
    QMenu* WindowMenu() const;
    // The temperature and voltage bar (MainFrameTempVolt.cpp).
    void CreateTempVoltPane(uikit::DockPane* pane);
    void OnTempVoltSample(const SensorReadings_T& readings);
    void LayoutTempVolt();
    // The bus devices pane (MainFrameBusDevices.cpp).
    void CreateBusDevicesPane(uikit::DockPane* pane);
    // The packet details pane and its command routing (MainFrameSerialPanes.cpp).
    void CreatePacketDetailsPane(uikit::DockPane* pane);
    // The packet distribution bar in its pane, and its commands (MainFrameSerialPanes.cpp).
    void CreatePacketTimePane(uikit::DockPane* pane);
    void RegisterPacketTimeCommands();
    void ApplyPacketTimeOptions();   // the trace font to the bar, laid out again
    void DetachPacketTimeView();     // the bar lets go of the view it shows
    void RegisterBusDevicesCommands();
    void OnBusDevicesReply(std::uint16_t command, const std::uint8_t* payload, std::uint32_t length);
    void RegisterCommands();
    void RegisterFirmwareCommands();
    void RegisterSearchCommands();
    void RegisterCompareCommands();
    void RegisterMnemonicsCommands();
    void RestoreChildOf(uikit::Document* doc);
    void RegisterHardwareCommands();
    void SetupOptionDefaults();
    void InitializeOptionPages(app::CProfile& profile);
    void RegisterOptionCommands();
    void RegisterPaneDockingCommands();
    void StartTimer(std::uintptr_t id, int periodMs, std::uintptr_t& stored);
    // Board records are handled one at a time: one that arrives while an
    // earlier one's question is up waits for it (the latest only).
    void TakeBoardRecord(CMessage* message);
    void OnBoardInfo(CMessage* message);
    // Disconnects the device, unless a connection event came since turn
    // (the device a question was about went, restarted or was replaced).
    void DisconnectSameDevice(unsigned turn);
    void UpdateBusPanes(const HwInfo_T& record);
    void OnSensorData(const SensorReadings_T& readings);
    void OnProblemReport();
    void OnDeviceLogText(const std::uint8_t* payload, std::uint32_t length);
    void OnProgress(const app::ProgressReply& progress);
    void OnRunState(std::uint16_t command, std::uint32_t state);
    void OnLinkEvent(std::uint16_t command, const CMessage& message);
    void ShowTemperatureError();
    void ShowSw3Warning(const HwInfo_T& record);
    void OnFirmwareRecheck(std::uint32_t message);
    void KillTimer(std::uintptr_t& stored);
    bool IsNormalStart() const;

    CQuorbit2000App& app_;
    std::unique_ptr<CMdiClient> mdiClient_;
    std::string disabledText_;
    CStatusLog* statusLog_ = nullptr;
    CIpmiLog* ipmiLog_ = nullptr;
    res::Id contextBarId_ = 0;
    workspace::CWorkSpace* workSpace_ = nullptr;
    std::unique_ptr<workspace::IWorkSpaceHost> workSpaceHost_;
    std::unique_ptr<CStatisticsRunWorkspace> statisticsRunWorkspace_;   // the statistics Run page's view of it
    std::unique_ptr<CBatRunWorkspace> batRunWorkspace_;   // the protocol checker Run Control page's
    QPointer<QMenu> workSpaceMenu_;
    void CreateWorkSpacePane(uikit::DockPane* pane);
    void FitWorkSpacePane();
    void RegisterWorkspaceCommands();
    // The workspace's start-up load: saved documents, then (connected) the new ones.
    void LoadStartupWorkspace();
    CBusUtilMeter* busUtil_ = nullptr;
    CTempVoltMeter* tempVolt_ = nullptr;
    std::shared_ptr<ViewState> viewState_;
    busdev::CBusDevices* busDevices_ = nullptr;
    CCustomizeManager* customize_ = nullptr;
    FullScreenOptions fullScreen_;
    bool menuTakeEntireRow_ = false;
    int recentWindows_ = 10;
    bool resetCustomize_ = false;
    QSplashScreen* splash_ = nullptr;
    std::unique_ptr<CCommDispatcher> dispatcher_;
    HwInfo_T hwInfo_ = MakeInitialHwInfo();
    hwoptions::LinkSettings linkSettings_;   // the connected board's, beside its record
    CSearchSetupList searchSetups_;
    QPointer<CSearchPropSheet> searchSheet_;
    uikit::View* searchSheetView_ = nullptr;   // compared only: it may be going
    const FirmwareImageTable* currentImageTable_ = nullptr;   // set by each firmware check
    int analyzerState_ = 0;
    int protocolCheckerState_ = 2;
    int statisticsState_ = 2;
    std::int64_t captureStop_ = 0, captureStart_ = 0, captureTrigger_ = 0;
    int connectionState_ = 0;
    // Why the link to the board ended ("" while connected): a trace load
    // that ends with it says so.
    std::string linkEndText_;
    int debugMode_ = 0, resetIrqOption_ = 0, busUtilizationOff_ = 0, autoSamplingCrcCheck_ = 0;
    int devicePing_ = 1;
    // Flags of the unclaimed-reply handling.
    bool sensorHandling_ = false, temperatureWarned_ = false, temperatureStopRequested_ = false;
    bool linkEventReread_ = false, moduleStatusReread_ = false;
    // Counts the connection events: an answer to a question about the
    // current device acts only while the count has not moved.
    unsigned deviceTurn_ = 0;
    std::unique_ptr<CMessage> pendingBoardRecord_;
    bool boardRecordBusy_ = false;
    // The current traces that the device's events close, while their walk runs.
    std::vector<uikit::DocumentGuard> deviceTraceCloses_;
    bool closingDeviceTraces_ = false;
    bool analyzerQuery_ = false, checkerQuery_ = false, statisticsQuery_ = false, selfTestExpected_ = false;
    bool complianceStartRequest_ = false, complianceScanPending_ = false;
    int workspaceRestoreState_ = 0;
    int pendingExerciserVariant_ = 0;
    int interfaceTypeOverride_ = -1;   // tests: the interface type when >= 0
    int lastResetChoice_ = 0;
    CSelftestDlg* selfTestDialog_ = nullptr;
    bool linkStatusOpen_ = false;
    bool hwOptionsOpen_ = false, hiddenCommandsOpen_ = false;
    WdSystemMemory_T hostMemory_{};                   // the exerciser's PC memory target
    std::int32_t complianceCarrierImage_ = 0;   // the carrier image at the last compliance start
    CConnectDevicPropertySheet* connectSheet_ = nullptr;
    CDeviceSearchInfoDialog* searchWaitBox_ = nullptr;
    std::function<void(const CMessage&)> sendObserver_;
    CTftpDownloadReqDialog* uploadRequest_ = nullptr;
    std::uintptr_t workspaceTimer_ = 0, compareTimer_ = 0, complianceTimer_ = 0, chartPlayTimer_ = 0;
    QPointer<CStatisticsChartPlayDlg> playDialog_;
    CStatisticsDoc* playDocument_ = nullptr;
    std::uint32_t playPeriod_ = 0;
    int internalRelease_ = 0;
    bool closing_ = false;
    bool progressShown_ = false;
    bool secondaryProgressShown_ = false;
    bool complianceUnfinishedCapture_ = false;
    plat::MessageBus::HandlerId busHandler_ = 0;
    QPointer<CTraceView> comparedViews_[2];
    QPointer<CSerialTraceView> comparedSerialViews_[2];
    SerialPaneInput serialPaneInput_;
    CSerialDetails* details_ = nullptr;   // owned by its dock pane
    CAddrMnemonicArray addrMnemonics_;   // the defaults of new trace documents
    CSerialPacketTimeCtrl* packetTime_ = nullptr;   // owned by its pane
    // The view the bar shows, as the time line sees it, and its packet table.
    std::shared_ptr<CSerialTraceViewTimeLine> packetTimeView_;
    std::shared_ptr<const ILinkPacketRecords> packetTimeRecords_;

    // Run path.
    void RegisterRunCommands();
    void RegisterExerciserCommands();
    void OnExerciserScriptCommand(unsigned command);
    CSetupView* ChooseRunSetupView();
    CStatisticsSetupView* ChooseRunStatisticsView();
    pchk::CBatDocument* ChooseRunProtocolCheckerDoc();
    // The set-up a run uses by the workspace's run type (folder 0 analyzer,
    // 2 statistics set-ups): the selection dialog asks when the type says so
    // or none is marked; null when there is none.
    uikit::View* ChooseRunView(int folder, int runType);
    bool OfferNewRunSetup(int folder);
    // E, S and Q of the running module's check against the one to start.
    app::EventBudget RunEventBudget() const;
    bool IsTraceShown(bool onlyValid) const;
    bool IsTraceDownloadWaiting() const;
    std::unique_ptr<CSetup> runSetup_;
    int runSub_ = 0, runSequencer_ = 0, runThird_ = 0;
    std::unique_ptr<CStatisticsSetup> runStatisticsSetup_;
    int runStatisticsSub_ = 0, runStatisticsPage_ = 0;
    std::string hardwareText_[2];
    int runAllChoices_[4] = {1, 1, 1, 1};
    FreeSpaceProbe freeSpaceProbe_;
    app::TempVoltRecord meter_;
    MeterStamp stopStamp_{}, startStamp_{}, triggerStamp_{};
};
