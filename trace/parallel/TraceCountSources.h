#pragma once
// The records a trace count reads: the samples of an analyzer trace and the
// packets (packet layer) of a serial trace. A failed read may succeed later
// only while the trace is still being uploaded.

#include "trace/parallel/TraceCountJob.h"

class CQBTrace;
class CSerialTrace;

class CQBTraceCountSource : public ITraceCountSource {
public:
    explicit CQBTraceCountSource(CQBTrace& trace) : trace_(trace) {}
    bool Read(std::uint32_t index, std::uint8_t* buffer, SampleWords& words, std::uint32_t& kind) override;
    bool MayRetry() override;

private:
    CQBTrace& trace_;
};

class CSerialTraceCountSource : public ITraceCountSource {
public:
    explicit CSerialTraceCountSource(CSerialTrace& trace) : trace_(trace) {}
    bool Read(std::uint32_t index, std::uint8_t* buffer, SampleWords& words, std::uint32_t& kind) override;
    bool MayRetry() override;

private:
    CSerialTrace& trace_;
};
