#pragma once
// What the setup document and view need of the main frame and the
// application: the board record, the run state and time stamps, the status
// log, status bar and Current Status page, Show Trace, the link watch, the
// consumer slots and the folders. The program installs one host; without
// it a document cannot be created for a board and reports nothing.

#include "comm/HwInfo.h"

#include <cstdint>
#include <string>

class IDeviceMessageConsumer;

class ISetupDocHost {
public:
    virtual ~ISetupDocHost() = default;

    virtual HwInfo_T GetHwInfo() const = 0;
    virtual void SetAnalyzerState(int state) = 0;
    // The run's start, trigger or end (setup::RunStamp bits) at that calendar time.
    virtual void StampRun(unsigned stamps, std::int64_t calendarTime) = 0;
    virtual void AddStatusLog(int kind, const std::string& text) = 0;
    virtual void SetCurrentStatus(int instrument, int kind, const std::string& text) = 0;
    virtual void SetStatusBitmap(int index, unsigned bitmap) = 0;
    virtual void SetStatusPaneColor(int pane, unsigned value, int kind) = 0;
    virtual void ShowTrace() = 0;
    virtual void SetLinkWatch(bool on) = 0;
    virtual IDeviceMessageConsumer* GetDataConsumer(int slot) const = 0;
    virtual void SetDataConsumer(int slot, IDeviceMessageConsumer* consumer) = 0;
    // With a trailing slash.
    virtual std::string GetTemplatesFolder() const = 0;
    virtual std::string GetDocumentsFolder() const = 0;

    // The program-wide host (not owned); null removes it.
    static void Install(ISetupDocHost* host);
    static ISetupDocHost* Get();
};
