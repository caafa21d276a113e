#pragma once
// Sets the main frame's board record, connection state and debug mode as the
// reply and connection handling would, for tests of the frame's commands.

#include "app/ui/MainFrame.h"

class CMainFrameTestPeer {
public:
    explicit CMainFrameTestPeer(CMainFrame& frame) : frame_(frame) {}
    void SetHwInfo(const HwInfo_T& record) { frame_.hwInfo_ = record; }
    const HwInfo_T& HwInfo() const { return frame_.hwInfo_; }
    void SetConnectionState(int state) { frame_.connectionState_ = state; }
    void SetDebugMode(int on) { frame_.debugMode_ = on; }

private:
    CMainFrame& frame_;
};
