#include "plugins/simulator/xmc/XmcTraceSize.h"

void CXmcTraceSize::SetTraceSize(std::uint32_t bytes)
{
    traceSize_ = bytes;
    usableTraceSize_ = bytes;
}

void CXmcTraceSize::SetUsableTraceSize(std::uint32_t bytes)
{
    usableTraceSize_ = (bytes == traceSize_ && bytes >= 32) ? bytes - 32 : bytes;
}
