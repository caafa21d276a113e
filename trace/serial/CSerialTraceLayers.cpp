#include "trace/serial/CSerialTraceLayers.h"

#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/SerialPacketKind.h"

bool CSerialTraceLayers::AllTlpsOf(const CSerialTraceFileHeader& h)
{
    return h.GetCounter(serialfile::kCounterSplit) == 0 &&
           (h.GetCounter(serialfile::kCounterMrd32) || h.GetCounter(serialfile::kCounterMrd64) ||
            h.GetCounter(serialfile::kCounterIord) || h.GetCounter(serialfile::kCounterCfgrd0) ||
            h.GetCounter(serialfile::kCounterCfgrd1));
}
