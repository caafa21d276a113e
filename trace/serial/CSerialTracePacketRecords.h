#pragma once
// The packet table of an open serial trace as a read-only handle of the
// link time line: each read copies entries through the trace's cache
// (never a pointer into its tables). The trace must outlive the handle's
// readers: its views detach the time line, which waits for its worker,
// before the trace goes.

#include "trace/serial/ILinkPacketRecords.h"

class CSerialTrace;

class CSerialTracePacketRecords final : public ILinkPacketRecords {
public:
    // count: the packets the trace holds now (all uploaded).
    CSerialTracePacketRecords(CSerialTrace& trace, std::uint32_t count) : trace_(trace), count_(count) {}
    std::uint32_t GetCount() const override { return count_; }
    bool Read(std::uint32_t first, std::uint32_t count, _SerialTracePacketInfo* out) const override;

private:
    CSerialTrace& trace_;
    const std::uint32_t count_;
};
