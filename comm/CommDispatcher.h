#pragma once
// The GUI-thread end of all device communication. The dispatcher hooks the
// main window's message bus ahead of the frame's own handlers, holds the
// communication facade and the current device, connects it, confirms its
// identity, disconnects and reconnects it, routes every received device
// message to the consumer registered for its command range or to the main
// frame, sends the program's requests, keeps the plug-in boards and the
// device list "quorbitcomm.ini", and answers release requests.
//
// Everything here runs on the thread that owns the bus; worker threads
// reach it only through posted messages.

#include "comm/CommDispatcherHost.h"
#include "comm/ConnectFailureText.h"
#include "comm/DeviceMessageConsumer.h"
#include "comm/ICOMInterface.h"
#include "comm/PluginDevice.h"
#include "comm/ReleaseDatagram.h"
#include "comm/ScanInfo.h"
#include "comm/TftpDownload.h"

#include "platform/Archive.h"
#include "platform/MessageBus.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Messages the dispatcher takes from the bus.
// (0x8009 and 0x8016 from the firmware watchdog: comm/TftpDownload.h)
inline constexpr std::uintptr_t kCmdCancelScan = 32780;               // WM_COMMAND of the search wait box
inline constexpr std::uintptr_t kCmdConnectSheetRescan = 32787;       // WM_COMMAND of the connect sheet
// Messages it posts to the main frame; wParam the device id, lParam 0.
inline constexpr std::uint32_t kMsgLinkLost = 0x8002;
inline constexpr std::uint32_t kMsgIdentityRestored = 0x8003;
inline constexpr std::uint32_t kMsgIdentityConfirmed = 0x8004;
inline constexpr std::uint32_t kMsgDisconnected = 0x8005;
inline constexpr std::uint32_t kMsgConnectFailed = 0x8006;
inline constexpr std::uint32_t kMsgReconnectFailed = 0x8007;
inline constexpr std::uint32_t kMsgCommErrorText = 0x820C;            // a communication error text, passed on
inline constexpr std::intptr_t kConnectFailureLogKind = 1;             // the status log kind of a connect failure's reason
inline constexpr std::uintptr_t kIdentityTimerId = 999;

// The device list's place when the command line names none: the
// program's folder below the user's application data folder.
std::string DefaultDeviceListPath(const std::string& appDataFolder);

struct CommDispatcherConfig {
    std::string simulatorFolder;     // absolute, with '/': holds bin/libhalvarexsim25x.so, ...
    std::string pontalisFolder;      // absolute, with '/': holds libpontalis.so
    std::string deviceListPath;      // full path of quorbitcomm.ini
    int identityTimeoutMs = 5000;    // answer to HOST_CMD_IDENTIFY
    int reconnectPauseMs = 1000;     // between a disconnect and the next connect in the connect sheet
    std::uint16_t releasePort = qb::comm::kReleasePort;
    int hookPriority = 100;          // ahead of the main frame's handlers (priority 0)
};

class CCommDispatcher {
public:
    static constexpr int kConsumerSlots = 10;
    static constexpr int kSimulator25x = 0;
    static constexpr int kSimulator27x = 1;

    CCommDispatcher(const CommConfig& commConfig, CommDispatcherConfig config,
                    std::unique_ptr<CHalvarexUsbBackend> usbBackend = nullptr);
    ~CCommDispatcher();
    CCommDispatcher(const CCommDispatcher&) = delete;
    CCommDispatcher& operator=(const CCommDispatcher&) = delete;

    // Start-up: plug-ins, device list, bus hook, first scan. Returns the
    // result of starting the scan; false without a host.
    bool Init(ICommDispatcherHost* host);
    bool IsInitialised() const { return initialised_; }
    bool IsUploadRequestOpen() const { return uploadRequestOpen_; }

    // Consumer slots 0 to 9; other slots throw std::invalid_argument.
    void SetConsumer(int slot, IDeviceMessageConsumer* consumer);
    IDeviceMessageConsumer* GetConsumer(int slot) const;

    // Sends to the current device. An accepted message belongs to the send
    // queue; a refused one is deleted and the caller's pointer cleared.
    bool SendMessage(CMessage** message);

    bool GetScanInfo(std::uint16_t id, CScanInfo& out);
    int GetInterfaceType() const;
    bool IsSimulatorConnected() const;
    bool IsPontalisConnected() const;
    bool IsSimulatorLoaded(int generation) const;
    bool IsPontalisLoaded() const { return pontalis_.IsLoaded(); }
    bool IsCurrentDeviceFixed() const;
    bool SetKeepAlive(bool on);
    bool SetReconnect(bool on);
    std::string GetDeviceNameText() const;
    bool SetDeviceName(const std::string& name);
    bool Disconnect(bool notify);
    void OnConnectCommand();
    bool EnableWatchdog();
    bool DisableWatchdog();
    bool IsWatchdogEnabled() const { return watchdogEnabled_ != 0; }
    bool StartEmergencyUpload();
    bool AbortEmergencyUpload();

    std::uint16_t GetCurrentDevice() const { return currentDevice_; }
    const CScanInfo& GetCurrentIdentity() const { return currentIdentity_; }
    bool IsIdentityCheckPending() const { return checkAfterConnect_ || checkAfterReconnect_; }
    ICOMInterface& Facade() { return facade_; }

    // Plug-in boards.
    bool LoadSimulator(int generation);
    bool LoadPontalis();
    bool StartSimulator(int choice);
    bool StartPontalis();
    bool StopSimulators();
    bool StopPontalis();
    void ReleaseSimulator(int generation);
    void ReleasePontalis();

    // The device list: load (true) or save (false); true when the archive
    // work completed. Serialize runs the file layout in either direction.
    bool LoadOrSaveDeviceList(bool load);
    void Serialize(plat::Archive& archive);
    bool GetReconnectSavedDevice() const { return reconnectSaved_; }

    // Connecting. Connect uses the current device; asksAgain is set when the
    // simulator choice was cancelled.
    bool Connect(bool& asksAgain, bool failureNotice);
    bool ConnectLast();
    bool ShowConnectSheet(bool& asksAgain);
    bool StartScan(bool withWaitBox);
    void CancelScan();
    // From a scan's start until its end has been answered (the connection
    // sheet closed, the device connected or not).
    bool IsLookingForDevices() const { return lookingForDevices_; }
    void RequestIdentity(bool afterReconnect);

    // The bus hook; true when the message was the dispatcher's.
    bool OnBusMessage(plat::BusMessage& message);
    // Delivers one received message by its command code (takes it over):
    // the identity check, the consumer slots, then the main frame.
    void Route(CMessage* message);

private:
    void HandleDataMsg(std::uintptr_t postedDevice);
    bool Offer(int slot, CMessage* message);
    void ToMainFrame(CMessage* message);
    bool CheckIdentityReply(CMessage* message);
    void FailIdentityCheck();
    void OnIdentityTimer();
    void KillIdentityTimer();
    void OnLinkLost();
    void OnScanFinished();
    void RunConnectSheetLoop(bool& connected);
    // Posts "Connection Failed" (or "Reconnection Failed") and, after it, the
    // reason (failure_) as a status log text, which the device's entry keeps
    // for the connect sheet.
    void ReportConnectFailure();
    void ForgetCurrentDevice();
    // The current entry's connect with the started plug-in's key.
    bool ConnectPlugin(const CPluginDevice& device, bool started);
    bool ConnectEntry();
    void NoteFailure(const CScanInfo& entry, qb::comm::ConnectStage stage, std::string systemText);
    void AddSoftwareDevices();
    void OnReleaseDatagram(plat::BusMessage& message);
    void OnBootRequest(std::uint32_t address, std::uint32_t serialNumber);
    void Post(std::uint32_t id, std::uintptr_t wParam);
    void SetWaitCursor(bool on);
    // Marks a question of the dispatcher to the user (a modal loop, in
    // which other events run) for as long as it lives.
    class Asking {
    public:
        explicit Asking(CCommDispatcher& d) : d_(d) { ++d_.asking_; }
        ~Asking();
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        CCommDispatcher& d_;
    };

    CommConfig commConfig_;
    CommDispatcherConfig config_;
    plat::MessageBus& bus_;
    ICommDispatcherHost* host_ = nullptr;
    bool initialised_ = false;
    bool releaseBusy_ = false;
    bool uploadRequestOpen_ = false;
    bool checkAfterConnect_ = false;
    bool checkAfterReconnect_ = false;
    bool reconnectSaved_ = false;
    bool lookingForDevices_ = false;
    bool waitBoxShown_ = false;
    int asking_ = 0;                      // questions up (nested)
    bool scanFinishedWhileAsking_ = false;  // handled once the questions end
    // Counts connections made and ended: a handler that asked the user
    // acts afterwards only on the connection it asked about.
    std::uint64_t connectionEvents_ = 0;
    std::uintptr_t identityTimer_ = 0;
    int watchdogEnabled_ = 1;
    std::array<IDeviceMessageConsumer*, kConsumerSlots> consumers_{};
    plat::MessageBus::HandlerId hook_ = 0;
    bool hooked_ = false;
    CPluginDevice simulator25x_{CPluginDevice::Kind::Simulator};
    CPluginDevice simulator27x_{CPluginDevice::Kind::Simulator};
    CPluginDevice pontalis_{CPluginDevice::Kind::HostExerciser};
    ICOMInterface facade_;
    std::uint16_t currentDevice_ = CScanInfo::kNoId;
    CScanInfo currentIdentity_;
    qb::comm::ConnectFailure failure_;
};
