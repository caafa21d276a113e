#pragma once
// What the setup document and view need of the main frame and the
// application: the board record, the run state and time stamps, the status
// log, status bar and Current Status page, Show Trace, the link watch, the
// consumer slots and the folders. The program installs one host; without
// it a document cannot be created for a board and reports nothing.

#include "comm/HwInfo.h"
#include "model/FieldTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class IDeviceMessageConsumer;

// An open setup document as the workspace lists it for trace runs.
struct SetupRunEntry {
    std::string title;
    bool selected = false;   // the setup a trace run uses
};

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
    // The statistics setup document's: the frame's statistics state and
    // Show Statistics.
    virtual void SetStatisticsState(int state) {}
    virtual void ShowStatistics() {}
    // The frame's address mnemonics (field tooltips name them); null without.
    virtual const CAddrMnemonicArray* GetAddrMnemonics() const { return nullptr; }
    virtual void SetLinkWatch(bool on) = 0;
    virtual IDeviceMessageConsumer* GetDataConsumer(int slot) const = 0;
    virtual void SetDataConsumer(int slot, IDeviceMessageConsumer* consumer) = 0;
    // With a trailing slash.
    virtual std::string GetTemplatesFolder() const = 0;
    virtual std::string GetDocumentsFolder() const = 0;
    // The workspace's trace run type (0 current, 1 ask, 2 selected setup) and
    // its open setups; until the workspace keeps them, this host keeps them.
    virtual int GetTraceRunType() const { return traceRunType_; }
    virtual void SetTraceRunType(int type) { traceRunType_ = type; }
    virtual std::vector<SetupRunEntry> GetRunSetups() const { return runSetups_; }
    virtual void SetRunSetups(const std::vector<SetupRunEntry>& setups) { runSetups_ = setups; }

    // The program-wide host (not owned); null removes it.
    static void Install(ISetupDocHost* host);
    static ISetupDocHost* Get();

private:
    int traceRunType_ = 0;
    std::vector<SetupRunEntry> runSetups_;
};
