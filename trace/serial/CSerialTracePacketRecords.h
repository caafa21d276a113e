#pragma once
// The packet table of an open serial trace as a read-only handle of the
// link time line: each read copies entries through the trace's cache
// (never a pointer into its tables). The handle may outlive the trace (the
// time line sits in a pane that the trace's window does not own): reads
// pass the trace's read gate, which the trace closes as it goes, waiting
// for the read in progress; after that every read fails.

#include "trace/serial/ILinkPacketRecords.h"

#include <memory>
#include <shared_mutex>

class CSerialTrace;

struct CSerialTraceReadGate {
    std::shared_mutex lock;
    bool open = true;   // under lock
};

class CSerialTracePacketRecords final : public ILinkPacketRecords {
public:
    // count: the packets the trace holds now (all uploaded).
    CSerialTracePacketRecords(CSerialTrace& trace, std::uint32_t count);
    std::uint32_t GetCount() const override { return count_; }
    bool Read(std::uint32_t first, std::uint32_t count, _SerialTracePacketInfo* out) const override;

private:
    CSerialTrace& trace_;
    const std::shared_ptr<CSerialTraceReadGate> gate_;
    const std::uint32_t count_;
};
