#pragma once
// Packet records held in memory, as a read-only handle of the link time
// line (a copy made once; tests, benchmarks and a trace read whole).

#include "trace/serial/ILinkPacketRecords.h"

#include <vector>

class CLinkPacketTable final : public ILinkPacketRecords {
public:
    explicit CLinkPacketTable(std::vector<_SerialTracePacketInfo> records) : records_(std::move(records)) {}
    std::uint32_t GetCount() const override { return std::uint32_t(records_.size()); }
    bool Read(std::uint32_t first, std::uint32_t count, _SerialTracePacketInfo* out) const override;

private:
    const std::vector<_SerialTracePacketInfo> records_;
};
