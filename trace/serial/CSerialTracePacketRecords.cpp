/*
 * Copies packet entries from the trace's cache into the caller's array, all or nothing: out stays
 * untouched unless the full count arrived.
 */
#include "trace/serial/CSerialTracePacketRecords.h"

#include "trace/serial/CSerialTrace.h"

#include <algorithm>
#include <string>
#include <vector>

CSerialTracePacketRecords::CSerialTracePacketRecords(CSerialTrace& trace, std::uint32_t count)
    : trace_(trace), gate_(trace.ReadGate()), count_(count)
{
}

bool CSerialTracePacketRecords::Read(std::uint32_t first, std::uint32_t count, _SerialTracePacketInfo* out) const
{
    // Once first <= count_ holds, count_ - first cannot wrap, while first + count could. With
    // count_ 10, first 8 allows 2.
    if (first > count_ || count > count_ - first || (count && !out))
        return false;
    if (count == 0)
        return true;
    const std::shared_lock<std::shared_mutex> gate(gate_->lock);
    if (!gate_->open)
        return false;
    std::vector<_SerialTracePacketInfo> infos;
    std::string error;
    if (!trace_.GetCache().GetPacketInfos(first, count, infos, error) || infos.size() != count)
        return false;
    std::copy(infos.begin(), infos.end(), out);
    return true;
}
