#pragma once
// Sets the main frame's board record, connection state and debug mode as the
// reply and connection handling would, for tests of the frame's commands.

#include "panes/workspace/ui/CWorkSpace.h"
#include "app/ui/MainFrame.h"

class CMainFrameTestPeer {
public:
    explicit CMainFrameTestPeer(CMainFrame& frame) : frame_(frame) {}
    void SetHwInfo(const HwInfo_T& record) { frame_.hwInfo_ = record; }
    const HwInfo_T& HwInfo() const { return frame_.hwInfo_; }
    void SetConnectionState(int state) { frame_.connectionState_ = state; }
    void SetDebugMode(int on) { frame_.debugMode_ = on; }
    const hwoptions::LinkSettings& LinkSettings() const { return frame_.linkSettings_; }
    void SetLinkSettings(const hwoptions::LinkSettings& s) { frame_.linkSettings_ = s; }
    workspace::CWorkSpace* WorkSpace() const { return frame_.workSpace_; }
    void SendBoardDisplaySettings() { frame_.SendBoardDisplaySettings(); }
    void SetInterfaceType(int type) { frame_.interfaceTypeOverride_ = type; }
    int PendingExerciserVariant() const { return frame_.pendingExerciserVariant_; }
    void SetPendingExerciserVariant(int v) { frame_.pendingExerciserVariant_ = v; }

private:
    CMainFrame& frame_;
};
