// "&Bookmarks...\tAlt+F2" of the trace windows: the bookmark dialog over the
// active trace view's control, the bus-cycle grid of a parallel-bus trace or
// the packet grid of a serial trace's packet view. Afterwards the control
// moves its own active marker again, and a parallel-bus trace takes the
// grid's bookmarks into its data.
#include "app/ui/MainFrame.h"

#include "app/Profile.h"
#include "app/ui/Quorbit2000App.h"
#include "panes/dialogs/ui/CBookmarkDlg.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "uikit/CmdUI.h"
#include "uikit/ModalDialog.h"

#include <map>
#include <vector>

namespace {

// A parallel-bus trace view's grid; going to a bookmark is the view's jump.
class TraceGridOwner : public dialogs::IBookmarkOwner {
public:
    // Dereferences GetGrid() unchecked, so the view must already have a grid;
    // CanShowBookmarkDialog tests for that before OnBookmarkDialog builds this object.
    explicit TraceGridOwner(CTraceView& view) : view_(view), grid_(*view.GetGrid()) {}
    int GetMarkerMask() const override { return grid_.GetMarkerMask(); }
    void SetMarkerMask(int mask) override { grid_.SetMarkerMask(mask); }
    std::map<std::int32_t, std::optional<std::string>> GetBookmarks() const override { return grid_.Bookmarks().All(); }
    // A line that is not shown reports height 0, without asking the grid for its row height.
    int GetRowHeight(std::int32_t row) const override { return grid_.IsLineShown(row) ? grid_.GetRowHeight(row) : 0; }
    bool IsWaveformView() const override { return grid_.IsWaveformView(); }
    std::int32_t GetCurrentPosition() const override { return static_cast<std::int32_t>(grid_.CurrentLine()); }
    void SetBookmark(std::int32_t row, const std::string& name) override { grid_.Bookmarks().Add(row, name); }
    void ToggleBookmark(std::int32_t row) override { grid_.Bookmarks().Toggle(row, nullptr); }
    void GoToBookmark(const std::string& name) override
    {
        // The dialog passes a bookmark's text, so it is first resolved to a row. Row 0 is a valid
        // target; a negative result means there is nothing to jump to, and the view stays where it
        // is.
        const std::int32_t row = grid_.Bookmarks().FindText(name, nullptr);
        if (row >= 0)
            view_.GoToLine(row);
    }

private:
    CTraceView& view_;
    CTraceGrid& grid_;
};

// A serial trace's packet grid.
class PacketGridOwner : public dialogs::IBookmarkOwner {
public:
    explicit PacketGridOwner(CTracePacketCtrl& grid) : grid_(grid) {}
    // The packet grid's marker move flags play the part of the marker mask, one bit per marker, as
    // OnBookmarkDialog sets them afterwards.
    int GetMarkerMask() const override { return grid_.GetMarkerMoveFlags(); }
    void SetMarkerMask(int mask) override { grid_.SetMarkerMoveFlags(mask); }
    std::map<std::int32_t, std::optional<std::string>> GetBookmarks() const override { return grid_.GetBookmarks(); }
    int GetRowHeight(std::int32_t row) const override { return grid_.GetRowHeight(row); }
    bool IsWaveformView() const override { return false; }
    std::int32_t GetCurrentPosition() const override { return grid_.Info()->currentRow; }
    void SetBookmark(std::int32_t row, const std::string& name) override { grid_.AddBookmark(row, name); }
    void ToggleBookmark(std::int32_t row) override { grid_.ToggleBookmark(row, nullptr); }
    void GoToBookmark(const std::string& name) override { grid_.JumpToBookmarkText(name, false); }

private:
    CTracePacketCtrl& grid_;
};

} // namespace

// With no active view both casts give null and the answer is false. The tests here are also the
// preconditions for the unchecked dereferences and casts in OnBookmarkDialog, so loosening one
// means adding a check there.
bool CMainFrame::CanShowBookmarkDialog() const
{
    uikit::View* view = ActiveView();
    if (auto* trace = dynamic_cast<CTraceView*>(view))
        return trace->IsReady() && trace->GetGrid() && dynamic_cast<CTraceDoc*>(trace->GetDocument());
    if (auto* serial = dynamic_cast<CSerialTraceView*>(view))
        return serial->GetViewType() == CSerialTraceView::kPacketView && serial->GetPacketCtrl() &&
               serial->GetPacketCtrl()->isVisible();
    return false;
}

void CMainFrame::OnBookmarkDialog()
{
    // Everything below relies on this test, whichever way the command was invoked.
    if (!CanShowBookmarkDialog())
        return;
    // Must outlive the dialogs below, which are handed a pointer to its store.
    app::CProfile profile;
    // Starting at 0 leaves the tips off unless the call sets a value.
    int tips = 0;
    app_.GetDialogToolTips(tips);
    const std::string key = profile.SectionKey("BookmarkDialog");
    uikit::View* view = ActiveView();
    if (auto* trace = dynamic_cast<CTraceView*>(view)) {
        CTraceGrid& grid = *trace->GetGrid();
        TraceGridOwner owner(*trace);
        CBookmarkDlg dialog(owner, trace->GetDataSource().TriggerLine(), tips != 0, &profile.Store(), key, this);
        uikit::RunModal(dialog);
        // Has to follow RunModal, because the dialog can change the mask through the owner. The
        // whole mask is replaced by a single bit: active marker 2 gives 1 << 2 = 4.
        grid.SetMarkerMask(1 << trace->GetActiveMarker());
        grid.RedrawAll();
        // The trace keeps the bookmarks by line from its first saved sample.
        std::vector<std::uint32_t> samples;
        std::map<std::uint32_t, std::string> texts;
        // Each bookmark goes into samples, but only one with a text goes into texts. Rows 5 (no
        // text) and 9 ("start") give samples {5, 9} and texts {9: "start"}.
        for (const auto& [row, text] : grid.Bookmarks().All()) {
            const auto sample = static_cast<std::uint32_t>(row);
            samples.push_back(sample);
            if (text)
                texts[sample] = *text;
        }
        // The static_cast rests on the dynamic_cast to CTraceDoc in CanShowBookmarkDialog.
        auto* doc = static_cast<CTraceDoc*>(trace->GetDocument());
        doc->GetTrace().SetBookmarks(samples, texts);
        // Other views of the same document are told to update; this one is skipped, its grid
        // having been redrawn above.
        for (uikit::View* other : doc->Views())
            if (other != trace)
                other->OnUpdate();
        return;
    }
    // Not null here: the check at the top admits only two kinds of view, and the other has
    // returned.
    auto* serial = dynamic_cast<CSerialTraceView*>(view);
    CTracePacketCtrl& grid = *serial->GetPacketCtrl();
    auto* doc = dynamic_cast<CSerialTraceDoc*>(serial->GetDocument());
    const SerialTraceInfo_T info = doc ? doc->GetTrace().GetTraceInfo() : SerialTraceInfo_T{};
    // A trigger index outside the packets falls back to row 0: with 100 packets, index 40 stays
    // 40, while 120 becomes 0. An empty trace also gives 0.
    const std::int64_t trigger = info.triggerIndex < info.packetCount ? static_cast<std::int64_t>(info.triggerIndex) : 0;
    PacketGridOwner owner(grid);
    CBookmarkDlg dialog(owner, trigger, tips != 0, &profile.Store(), key, this);
    uikit::RunModal(dialog);
    grid.SetMarkerMoveFlags(1 << serial->GetActiveMarker());
    grid.RefreshAll();
    grid.setFocus();
}

void CMainFrame::RegisterBookmarkCommands()
{
    OnCommand(res::ID_TRACE_BOOKMARKS, [this] { OnBookmarkDialog(); });
    // Shares its condition with the handler, so the command is enabled exactly when
    // OnBookmarkDialog would go ahead.
    OnUpdate(res::ID_TRACE_BOOKMARKS, [this](uikit::CmdUI& ui) { ui.Enable(CanShowBookmarkDialog(), "no trace window is active"); });
}
