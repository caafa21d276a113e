#pragma once
// The packets of a serial trace as the packet checker reads them: the
// packet layer's record, decoded by the trace's bus model, with its CRCs
// checked (all of them) and its sequence number.

#include "model/DecodeContext.h"
#include "trace/serial/SerialPacketChecker.h"

#include <cstdint>
#include <vector>

class CSerialTrace;
class CModelDefinition;

class CSerialTraceCheckSource : public ISerialCheckSource {
public:
    explicit CSerialTraceCheckSource(CSerialTrace& trace);
    bool ReadCheckPacket(std::uint32_t index, SerialCheckPacket& out) override;
    bool MayArrive(std::uint32_t index) override;

private:
    CSerialTrace& trace_;
    CModelDefinition* model_ = nullptr;
    DecodeContext base_;
    int linkWidth_ = 1;
    std::vector<std::uint32_t> words_;
};
