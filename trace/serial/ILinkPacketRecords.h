#pragma once
// A read-only handle on the packet table of a serial trace, as the link
// time line reads it: the records stay valid and unchanged while the handle
// is held (they are copied out, never pointed into, so a table an upload
// still grows is never read in place). Any thread may read.

#include "trace/serial/SerialTraceFormat.h"

#include <cstdint>
#include <memory>

class ILinkPacketRecords {
public:
    virtual ~ILinkPacketRecords() = default;
    // The packets readable now (index 0 to count - 1).
    virtual std::uint32_t GetCount() const = 0;
    // Copies records [first, first + count) to out; false (out undefined)
    // when any of them is outside the table or cannot be read.
    virtual bool Read(std::uint32_t first, std::uint32_t count, _SerialTracePacketInfo* out) const = 0;
};

using LinkPacketRecords = std::shared_ptr<const ILinkPacketRecords>;
