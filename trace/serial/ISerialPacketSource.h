#pragma once
// What the layer and lane-view builders read of a serial trace: per packet
// index (packet number - FirstSavedPacket) its packet table entry, its link
// record and its packet record. An opened file (CSerialTraceFileReader)
// and the cache of an upload both provide it; during an upload a packet
// whose block has not arrived is not available.

#include "trace/serial/SerialTraceFormat.h"

#include <cstdint>
#include <string>
#include <vector>

class ISerialPacketSource {
public:
    virtual ~ISerialPacketSource() = default;
    // N, the packets of the file (available or not).
    virtual std::uint32_t GetPacketCount() const = 0;
    virtual bool IsPacketAvailable(std::uint32_t index) const = 0;
    // False outside the file, for a packet not available or a failed read.
    virtual bool GetPacketInfo(std::uint32_t index, _SerialTracePacketInfo& info) const = 0;
    virtual bool GetPacketLink(std::uint32_t index, _SerialFilter_T& link) const = 0;
    // The packet table entries and link records of packets [first, first +
    // count) appended (a block's at once); false when one is not available
    // or cannot be read (what was appended then is unspecified). walk: the
    // read is part of a walk over the whole trace (a source with a page
    // cache reads past it, so the views keep their pages).
    virtual bool GetPacketRange(std::uint32_t first, std::uint32_t count, std::vector<_SerialTracePacketInfo>& infos,
                                std::vector<_SerialFilter_T>& links, bool walk) const
    {
        (void)walk;
        for (std::uint32_t i = first; i - first < count; ++i) {
            _SerialTracePacketInfo info;
            _SerialFilter_T link;
            if (!GetPacketInfo(i, info) || !GetPacketLink(i, link))
                return false;
            infos.push_back(info);
            links.push_back(link);
        }
        return true;
    }
    // The packet's whole record (time stamp, record bits, symbols), at most
    // serialfile::kMaxPacketRecord bytes. False (error set when not null)
    // outside the file, for a packet not available, a damaged record or a
    // failed read.
    virtual bool ReadPacketRecord(std::uint32_t index, std::vector<std::uint8_t>& record,
                                  std::string* error = nullptr) const = 0;
};
