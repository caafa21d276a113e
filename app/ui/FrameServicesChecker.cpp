// The frame services of the protocol checker: its run state and lamps,
// forwarded to the main frame.
#include "app/ui/FrameServices.h"

#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"

namespace {

// Private to this source file and asked on each call, so a frame that has closed in the meantime
// is not used.
CMainFrame* CheckerMainFrame()
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

// Falls back to the base class just as SetProtocolCheckerState does, so a state set without a
// frame is the one read back.
int CFrameServices::GetProtocolCheckerState()
{
    CMainFrame* frame = CheckerMainFrame();
    return frame ? frame->GetProtocolCheckerState() : IFrameServices::GetProtocolCheckerState();
}

void CFrameServices::SetProtocolCheckerState(int state)
{
    if (CMainFrame* frame = CheckerMainFrame())
        frame->SetProtocolCheckerState(state);
    else
        IFrameServices::SetProtocolCheckerState(state);
}

// Lamp changes have no fallback: without a frame they are dropped and not repeated later.
void CFrameServices::SetStatusPaneColor(int pane, unsigned bitmapId, int position)
{
    if (CMainFrame* frame = CheckerMainFrame()) frame->SetStatusPaneColor(pane, bitmapId, position);
}

void CFrameServices::SetStatusBitmap(int line, unsigned bitmapId)
{
    if (CMainFrame* frame = CheckerMainFrame()) frame->SetStatusBitmap(line, bitmapId);
}
