// The main frame's chart replay: the modeless play control, the document it
// plays and the replay timer 471; the chart windows reach them through the
// play host the frame stands behind.
#include "app/ui/MainFrame.h"

#include "chart/doc/ui/CStatisticsChartPlayDlg.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/ChartPlayHost.h"
#include "resources/ResourceIds.h"
#include "uikit/WinApp.h"

namespace {

// Forwards to the program's main frame, when there is one.
class FrameChartPlayHost : public IChartPlayHost {
public:
    static CMainFrame* Frame()
    {
        return uikit::WinApp::Instance() ? dynamic_cast<CMainFrame*>(uikit::WinApp::Instance()->MainWindow()) : nullptr;
    }
    void ShowChartPlayDialog() override
    {
        if (CMainFrame* f = Frame())
            f->ShowChartPlayDialog();
    }
    void SetChartPlayDocument(CStatisticsDoc* doc) override
    {
        if (CMainFrame* f = Frame())
            f->SetChartPlayDocument(doc);
    }
    void ToggleChartPlay(std::uint32_t position, std::uint32_t periodMs) override
    {
        if (CMainFrame* f = Frame())
            f->ToggleChartPlay(position, periodMs);
    }
    void OnChartPlayDialogClosed() override
    {
        if (CMainFrame* f = Frame())
            f->OnChartPlayDialogClosed();
    }
    CStatisticsDoc* GetChartPlayDocument() const override
    {
        CMainFrame* f = Frame();
        return f ? f->GetChartPlayDocument() : nullptr;
    }
    CStatisticsChartPlayDlg* GetChartPlayDialog() const override
    {
        CMainFrame* f = Frame();
        return f ? f->GetChartPlayDialog() : nullptr;
    }
    bool IsChartPlaying() const override
    {
        CMainFrame* f = Frame();
        return f && f->IsChartPlaying();
    }
};

FrameChartPlayHost g_playHost;
const bool g_playHostInstalled = (IChartPlayHost::Install(&g_playHost), true);

} // namespace

CStatisticsChartPlayDlg* CMainFrame::GetChartPlayDialog() const { return playDialog_.data(); }

void CMainFrame::ShowChartPlayDialog()
{
    (void)g_playHostInstalled;
    if (!playDialog_) {
        playDialog_ = new CStatisticsChartPlayDlg(this);
        playDialog_->UpdateControls(playDocument_);
    }
    playDialog_->show();
    playDialog_->raise();
}

void CMainFrame::SetChartPlayDocument(CStatisticsDoc* doc)
{
    // Another document (or none) stops a running replay first; the one being
    // replayed leaves it running, whenever its windows rename themselves.
    if (doc == playDocument_ && IsChartPlaying())
        return;
    KillTimer(chartPlayTimer_);
    playDocument_ = doc;
    if (playDialog_)
        playDialog_->UpdateControls(doc);
}

void CMainFrame::ToggleChartPlay(std::uint32_t position, std::uint32_t periodMs)
{
    if (IsChartPlaying()) {
        KillTimer(chartPlayTimer_);
        return;
    }
    if (!playDocument_)
        return;
    // The timer first: the windows the new position updates hand their
    // document to the dialog again, which leaves a running replay alone.
    playPeriod_ = periodMs;
    StartTimer(res::kTimerChartPlay, static_cast<int>(periodMs), chartPlayTimer_);
    playDocument_->SetPlayPosition(position);
}

void CMainFrame::OnChartPlayDialogClosed() { playDialog_ = nullptr; }

void CMainFrame::OnChartPlayTimer()
{
    if (!playDocument_) {
        KillTimer(chartPlayTimer_);
        return;
    }
    const std::size_t samples = playDocument_->Samples().GetSampleCount();
    std::uint32_t position = playDocument_->Samples().GetPlayPosition();
    if (samples > 0 && position + 1 < samples) {
        ++position;
        playDocument_->SetPlayPosition(position);
        if (playDialog_)
            playDialog_->SetSliderPosition(position);
    }
    if (samples == 0 || position + 1 >= samples) {
        KillTimer(chartPlayTimer_);
        if (playDialog_)
            playDialog_->UpdateControls(playDocument_);
    }
}
