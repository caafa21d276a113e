/*
 * Answers the link time line's requests on behalf of one serial trace view. It keeps a reference
 * to the view and looks up document and trace anew on each request, so a changed document needs no
 * notice here. When something is missing the answer is neutral: white, default facts or a null
 * handle.
 */
#include "trace/serial/ui/CSerialTraceViewTimeLine.h"

#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTracePacketRecords.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"

CSerialTrace* CSerialTraceViewTimeLine::Trace() const
{
    // The cast also gives null for a document of another type, which callers treat like no
    // document.
    auto* doc = dynamic_cast<CSerialTraceDoc*>(view_.GetDocument());
    return doc ? &doc->GetTrace() : nullptr;
}

QColor CSerialTraceViewTimeLine::GetPacketClassColor(int packetClass) const
{
    const CSerialTraceDataSource* source = view_.GetGridSource();
    return source ? source->GetPacketClassColor(packetClass) : QColor(255, 255, 255);
}

linktime::TraceFacts CSerialTraceViewTimeLine::GetLinkTimeFacts() const
{
    linktime::TraceFacts facts;
    CSerialTrace* trace = Trace();
    if (!trace || !trace->IsValid())
        return facts;
    const SerialTraceInfo_T info = trace->GetTraceInfo();
    facts.triggerIndex = info.triggerIndex;
    facts.clockPeriodPs = info.samplingPeriod;
    facts.linkWidth = info.linkWidth;
    facts.traceDataSize = trace->GetCache().GetHeader().GetTraceDataSize();
    facts.typeNames = linktime::TypeNamesOf(trace->GetModelDefinition());
    return facts;
}

void CSerialTraceViewTimeLine::GoToTime(std::int64_t offset, bool hit, std::int64_t packet)
{
    view_.GoToTime(offset, hit, packet);
}

LinkPacketRecords CSerialTraceViewTimeLine::MakeRecords() const
{
    CSerialTrace* trace = Trace();
    if (!trace || !trace->IsValid())
        return nullptr;
    // The count is fixed when the handle is made; packets added later need a new handle.
    return std::make_shared<CSerialTracePacketRecords>(*trace, trace->GetTraceInfo().packetCount);
}
