#pragma once
// What the communication dispatcher needs of the main window: the
// unclaimed-reply handler, the plug-in check, the simulator settings
// question and the dialogs (connect sheet, search wait box, release
// countdown, message boxes). The main frame fills it in; tests answer it.
// Called on the thread that owns the message bus (the GUI thread).

#include "comm/HwInfo.h"

#include <cstdint>
#include <string>

class CMessage;

// Message box types, in the numbering of the program's message boxes.
inline constexpr unsigned kCommBoxIconWarning = 0x30;
inline constexpr unsigned kCommBoxIconInformation = 0x40;
inline constexpr unsigned kCommBoxSystemModal = 0x1000;

class ICommDispatcherHost {
public:
    struct ConnectSheetResult {
        bool ok = false;                     // closed by OK
        std::uint16_t chosenId = 0xFFFF;     // the device chosen, 0xFFFF for none
    };

    virtual ~ICommDispatcherHost() = default;

    // A reply that no consumer took; true when taken (the handler owns it).
    virtual bool OnDeviceMessage(CMessage* message) = 0;
    // The plug-in check of a loaded plug-in's record; 1 accepts it.
    virtual int CheckPluginVersions(const HwInfo_T& record, int adviseReinstall, int disconnect) = 0;
    // The simulator choice plus 1, or 0 when the user cancelled.
    virtual int AskSimulatorSettings() = 0;
    virtual int GetDebugMode() const { return 0; }

    // The connect sheet, run modally.
    virtual ConnectSheetResult RunConnectSheet(const std::string& caption, int debugMode) { return {}; }
    virtual bool IsConnectSheetOpen() const { return false; }
    // The sheet's rescan has finished (the sheet refreshes its list).
    virtual void RefreshConnectSheet() {}
    // An accepted release: the open sheet rescans unless it already does.
    virtual void StartConnectSheetRescan() {}

    // The modeless search wait box over the main window.
    virtual void ShowSearchWaitBox() {}
    virtual void HideSearchWaitBox() {}
    // The release countdown, modal; true releases (Yes, or the time ran out).
    virtual bool RunReleaseCountdown(const std::string& text) { return true; }
    virtual void ShowMessage(const std::string& text, const std::string& caption, unsigned type) {}
    // The emergency upload request dialog for an accepted boot request,
    // modal (address in host order); the dispatcher opens one at a time.
    virtual void RunUploadRequestDialog(std::uint32_t address, std::uint32_t serialNumber, bool watchdogEnabled) {}
    // The watchdog's end of an emergency upload, for the open request
    // dialog: done (WM_COMMAND 32779) or failed (32778).
    virtual void OnEmergencyUploadResult(bool done) {}
    virtual void SetWaitCursor(bool on) {}
};
