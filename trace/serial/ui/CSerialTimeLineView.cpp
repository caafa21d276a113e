/*
 * Gives the link time line what it needs from one serial trace view, fetching the class colours
 * and trace facts afresh at each call and passing a click on to the view's GoToTime.
 */
#include "trace/serial/ui/CSerialTimeLineView.h"

#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceCache.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"

QColor CSerialTimeLineView::GetPacketClassColor(int packetClass) const
{
    const CSerialTraceDataSource* source = view_.GetGridSource();
    return source ? source->GetPacketClassColor(packetClass) : QColor(255, 255, 255);
}

linktime::TraceFacts CSerialTimeLineView::GetLinkTimeFacts() const
{
    // Without a serial trace document behind the view the default facts go back. Otherwise they
    // are read from the trace's info and cache header.
    linktime::TraceFacts facts;
    auto* doc = dynamic_cast<CSerialTraceDoc*>(view_.GetDocument());
    if (!doc)
        return facts;
    CSerialTrace& trace = doc->GetTrace();
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    facts.triggerIndex = info.triggerIndex;
    facts.clockPeriodPs = info.samplingPeriod;
    facts.linkWidth = info.linkWidth;
    facts.traceDataSize = trace.GetCache().GetHeader().GetTraceDataSize();
    return facts;
}

void CSerialTimeLineView::GoToTime(std::int64_t offset, bool hit, std::int64_t packet)
{
    view_.GoToTime(offset, hit, packet);
}
