#pragma once
// A serial trace view as the link time line sees it: the view's packet
// class colours, the facts of its trace (trigger packet, clock period, link
// width, packet data size) and its GoToTime for a click. The frame keeps
// one for the view the packet distribution pane shows.

#include "trace/serial/ui/ILineHistoryHost.h"

class CSerialTraceView;

class CSerialTimeLineView final : public ILineHistoryView {
public:
    explicit CSerialTimeLineView(CSerialTraceView& view) : view_(view) {}

    CSerialTraceView& View() const { return view_; }
    QColor GetPacketClassColor(int packetClass) const override;
    linktime::TraceFacts GetLinkTimeFacts() const override;
    void GoToTime(std::int64_t offset, bool hit, std::int64_t packet) override;

private:
    CSerialTraceView& view_;
};
