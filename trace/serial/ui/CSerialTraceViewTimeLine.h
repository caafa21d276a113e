#pragma once
// A serial trace view as the link time line's view: the grid's class
// colours, the trace's facts (trigger packet, clock period, link width,
// data size), its packet table as a read-only handle, and clicks passed
// on to the view's GoToTime. Made and read on the GUI thread.

#include "trace/serial/ui/ILineHistoryHost.h"

class CSerialTraceView;
class CSerialTrace;

class CSerialTraceViewTimeLine final : public ILineHistoryView {
public:
    explicit CSerialTraceViewTimeLine(CSerialTraceView& view) : view_(view) {}
    QColor GetPacketClassColor(int packetClass) const override;
    linktime::TraceFacts GetLinkTimeFacts() const override;
    void GoToTime(std::int64_t offset, bool hit, std::int64_t packet) override;
    // The packet table of the view's trace (its packet count now); null
    // without a document or trace.
    LinkPacketRecords MakeRecords() const;
    CSerialTraceView& View() const { return view_; }

private:
    CSerialTrace* Trace() const;

    CSerialTraceView& view_;
};
