// The serial trace view's commands on the packet display: the calls
// through which the position, marker, bookmark, zoom and time commands
// reach CTracePacketCtrl, the move to a row hidden in a collapsed
// transaction, word wrap, and Best Fit / Fit to Window (grid displays only).
#include "trace/serial/ui/CSerialTraceView.h"

#include "grid/CPCGridInfo.h"
#include "platform/SettingsStore.h"
#include "resources/ResourceIds.h"
#include "trace/serial/CSerialPacketRows.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/ISerialRemapRows.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/serial/ui/CTracePacketDataSource.h"
#include "uikit/CmdUI.h"

#include <algorithm>
#include <vector>

namespace {

// A layer of the trace that the packet display does not show, read a page
// of lines at a time (a handful of lookups: bookmark mirrors).
class TraceLayerLines final : public ISerialRemapRows {
public:
    TraceLayerLines(CSerialTrace& trace, int layer) : trace_(trace), layer_(layer)
    {
        size_ = static_cast<std::size_t>(trace.GetLayerLineCount(layer));
    }
    std::size_t size() const override { return size_; }
    _SerialRemap_T operator[](std::size_t i) const override
    {
        if (i < first_ || i >= first_ + page_.size()) {
            first_ = i - i % kPage;
            page_.clear();
            const std::uint64_t count = std::min<std::uint64_t>(kPage, size_ - first_);
            if (!trace_.CopyLayerLines(layer_, first_, count, page_) || page_.size() != count) {
                page_.clear();
                _SerialRemap_T none{};
                none.Packet = -1;   // an unreadable line shows no packet
                return none;
            }
        }
        return page_[i - first_];
    }

private:
    static constexpr std::size_t kPage = 4096;
    CSerialTrace& trace_;
    int layer_;
    std::size_t size_ = 0;
    mutable std::size_t first_ = 0;
    mutable std::vector<_SerialRemap_T> page_;
};

} // namespace

void CSerialTraceView::ConnectPacketDisplay()
{
    CTracePacketCtrl* ctrl = packetCtrl_;
    PacketDisplayCalls calls;
    calls.rowCount = [ctrl] { return std::int64_t(ctrl->GetRowCount()); };
    calls.currentRow = [ctrl] { return std::int64_t(std::max(ctrl->Info()->currentRow, 0)); };
    calls.goToRow = [this](std::int64_t row, bool centred) { GoToPacketRow(row, centred); };
    calls.rowToPacket = [ctrl](std::int64_t row) { return ctrl->RowToPacketIndex(row); };
    calls.packetToRow = [this](int layer, std::int64_t packet, int n) { return PacketLayerRow(layer, packet, n); };
    calls.rowKind = [ctrl](std::int64_t row) { return ctrl->GetSource()->GetRowKind(row); };
    calls.markerRow = [ctrl](int slot) { return std::int64_t(ctrl->GetMarkerRow(slot)); };
    calls.bookmarks = [ctrl] { return &ctrl->Info()->bookmarks; };
    calls.redraw = [ctrl] { ctrl->RefreshAll(); };
    calls.setZoom = [ctrl](int) { ctrl->UpdateRowHeights(); };
    calls.setAbsTimeZero = [ctrl](std::int64_t packet) { ctrl->GetSource()->Line().SetTimeReference(packet); };
    calls.wordWrap = [ctrl] { return ctrl->IsWrapMode(); };
    SetPacketDisplayCalls(std::move(calls));

    // Word wrap of the packet display, kept with the customize Trace page.
    ctrl->SetWrapMode(plat::SettingsStore::User().GetDword(kCustomizeTraceKey, "Wordwrap", 1) != 0);

    // Best Fit and Fit to Window: the grid displays' columns 1 to last; nothing in the packet display.
    OnCommand(res::ID_TRACE_BEST_FIT, [this] {
        if (traceReady_ && viewType_ != kPacketView && grid_->GetNumberCols() > 1)
            grid_->FitColumnsToTrace(1, grid_->GetNumberCols() - 1);
    });
    OnCommand(res::ID_TRACE_FIT_TO_WINDOW, [this] {
        if (traceReady_ && viewType_ != kPacketView && grid_->GetNumberCols() > 1)
            grid_->FitToWindow(1, grid_->GetNumberCols() - 1);
    });
    for (res::Id id : {res::ID_TRACE_BEST_FIT, res::ID_TRACE_FIT_TO_WINDOW})
        uikit::CommandTarget::OnUpdate(id, [](uikit::CmdUI& ui) { ui.Enable(true); });
}

void CSerialTraceView::OnWrap()
{
    CTracePacketCtrl* ctrl = packetCtrl_;
    const bool wrap = !ctrl->IsWrapMode();
    ctrl->SetWrapMode(wrap);
    plat::SettingsStore::User().SetDword(kCustomizeTraceKey, "Wordwrap", wrap ? 1 : 0);
    ctrl->RecalcLayout();
    ctrl->RefreshAll();
}

void CSerialTraceView::GoToPacketRow(std::int64_t row, bool centred)
{
    CTracePacketCtrl* ctrl = packetCtrl_;
    const std::int64_t rows = ctrl->GetRowCount();
    if (rows <= 0)
        return;
    const auto at = static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, rows - 1));
    // A row hidden in a collapsed transaction: the nearest shown row above
    // it expands its transaction, twice for a transaction inside another.
    for (int pass = 0; pass < 2 && ctrl->GetRowHeight(at) == 0; ++pass) {
        const std::int32_t above = ctrl->NearestShownRow(std::int64_t(at) - 1, -1);
        if (above < 0)
            break;
        ctrl->MoveToRow(above);
        ctrl->ExpandCurrent();
    }
    ctrl->SetCenteredRowMode(centred);
    ctrl->MoveToRow(at);
    ctrl->SetCenteredRowMode(false);
}

std::int64_t CSerialTraceView::PacketLayerRow(int layer, std::int64_t packet, int n)
{
    CTracePacketCtrl* ctrl = packetCtrl_;
    if (layer == ctrl->GetLayer())
        return ctrl->PacketIndexToRow(packet, n);
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return packet;
    CSerialTrace& trace = doc->GetTrace();
    const std::int64_t savedRange = std::int64_t(trace.GetTraceInfo().packetCount) - 1;
    if (layer != 1 && layer != 2)
        return packet > savedRange ? 0 : packet;
    const TraceLayerLines lines(trace, layer);
    return CSerialPacketRows::ScanPacketIndexToRow(lines, layer, packet, n, -1, savedRange);
}

bool CSerialTraceView::OnCmdMsg(res::Id id)
{
    if (packetCtrl_ && viewType_ == kPacketView && traceReady_ && packetCtrl_->Commands().OnCmdMsg(id))
        return true;
    // The data and lane displays' own commands (copy, fields, decoding, options).
    if (grid_ && viewType_ != kPacketView && traceReady_ && !HasCommandHandler(id) && grid_->OnCmdMsg(id))
        return true;
    return uikit::View::OnCmdMsg(id);
}

bool CSerialTraceView::OnUpdateCmdUI(uikit::CmdUI& ui)
{
    if (packetCtrl_ && viewType_ == kPacketView && packetCtrl_->Commands().HasCommandHandler(ui.id)) {
        if (!traceReady_)
            ui.Enable(false, "the trace is not ready");
        else
            packetCtrl_->Commands().OnUpdateCmdUI(ui);
        return true;
    }
    if (grid_ && viewType_ != kPacketView && !HasCommandHandler(ui.id) && grid_->HasCommandHandler(ui.id)) {
        if (!traceReady_)
            ui.Enable(false, "the trace is not ready");
        else
            grid_->OnUpdateCmdUI(ui);
        return true;
    }
    return uikit::View::OnUpdateCmdUI(ui);
}
