/*
 * Fills, upgrades, checks and saves the header of a serial trace file, held as one byte array with
 * fields at fixed offsets. An upload starts with Init; a file on disk passes CheckFileId, then
 * Read, which upgrades older images in memory, then CheckLayout. The section offsets are not
 * stored but worked out from the saved packet range, the block table size and the trace data size,
 * so changing one of these moves the sections behind it.
 */
#include "trace/serial/CSerialTraceFileHeader.h"

#include "platform/Text.h"
#include "trace/CTraceFile.h"

#include <cstring>

CSerialTraceFileHeader::CSerialTraceFileHeader()
{
    // Write takes its length from this field and CheckLayout demands this value, so even a blank
    // header has it.
    SetU32(serialfile::kOffHeaderSize, serialfile::kHeaderSize);
}

void CSerialTraceFileHeader::Init(const std::uint8_t* reply)
{
    // Cleared first so that no old byte stays behind the id text: CheckFileId compares the whole
    // field.
    std::memset(bytes_.data(), 0, serialfile::kFileIdSize);
    std::memcpy(bytes_.data(), serialfile::kFileId, sizeof serialfile::kFileId - 1);
    SetU32(serialfile::kOffMajorVersion, serialfile::kMajorVersion);
    SetU32(serialfile::kOffMinorVersion, serialfile::kMinorVersion);
    std::memset(bytes_.data() + serialfile::kOffProgramVersion, 0, serialfile::kProgramVersionSize);
    std::memcpy(bytes_.data() + serialfile::kOffProgramVersion, serialfile::kProgramVersion,
                sizeof serialfile::kProgramVersion - 1);
    SetU32(serialfile::kOffHeaderSize, serialfile::kHeaderSize);
    if (!reply)
        return;
    std::memcpy(bytes_.data() + serialfile::kOffTraceHeaderReply, reply, serialfile::kTraceHeaderReplySize);
    SetFirstSavedPacket(0);
    // For an empty trace 0 - 1 wraps to 0xFFFFFFFF, which GetPacketCount turns back into 0
    // packets.
    SetLastSavedPacket(GetOrigTracePackets() - 1);
    // Makes the origin in the reader's GetRecordRange 0, so the packet table's Offsets are plain
    // file positions.
    SetFirstSavedPacketOffset(serialfile::kHeaderSize);
    SetTraceDataSize(GetOrigTraceLength());
    if (GetTriggered() == 0)
        SetU32(serialfile::kOffTriggerPosition, GetOrigTracePackets() - 1);
}

// Must run once per image read: the version fields stay as they were, so a second run on a header
// of major version 1 to 3 would move the cleared bytes over the board trailer.
void CSerialTraceFileHeader::Upgrade()
{
    const std::uint32_t major = GetMajorVersion();
    const std::uint32_t minor = GetMinorVersion();
    if (major < 4 || (major == 4 && minor == 0)) {
        for (std::uint32_t off : {serialfile::kOffRunStamp2, serialfile::kOffFullStamp2, serialfile::kOffTriggerStamp2}) {
            std::memset(bytes_.data() + off, 0, serialfile::kStampPart2Size);
            bytes_[off] = 0xFF;
        }
    }
    if (major < 4) {
        // The trailer moves before its old place is cleared, and memmove allows the two ranges to
        // overlap. For major version 0 nothing is moved.
        if (major != 0)
            std::memmove(bytes_.data() + serialfile::kOffBoardTrailer, bytes_.data() + serialfile::kOffOldBoardTrailer,
                         serialfile::kBoardTrailerSize);
        std::memset(bytes_.data() + serialfile::kOffOldBoardTrailer, 0,
                    serialfile::kOffBoardTrailer - serialfile::kOffOldBoardTrailer);
    }
}

bool CSerialTraceFileHeader::Read(CTraceFile* file)
{
    error_.clear();
    if (!file)
        return false;
    if (!file->ReadAt(0, bytes_.data(), serialfile::kHeaderSize)) {
        error_ = file->GetErrorText();
        return false;
    }
    Upgrade();
    return true;
}

bool CSerialTraceFileHeader::Write(CTraceFile* file)
{
    error_.clear();
    if (!file)
        return false;
    // The length comes from the header's own field, so it is capped to keep the write inside
    // bytes_.
    std::uint32_t size = GetHeaderSize();
    if (size > serialfile::kHeaderSize)
        size = serialfile::kHeaderSize;
    if (!file->WriteAt(0, bytes_.data(), size)) {
        error_ = file->GetErrorText();
        return false;
    }
    return true;
}

void CSerialTraceFileHeader::SetLayerType(std::uint8_t v)
{
    bytes_[serialfile::kOffLayerType] = v;
    bytes_[serialfile::kOffLayerType + 1] = 0;
    bytes_[serialfile::kOffLayerType + 2] = 0;
}

bool CSerialTraceFileHeader::CheckFileId(const std::uint8_t* first21, std::size_t size, std::string& error)
{
    error.clear();
    if (size < serialfile::kFileIdSize ||
        std::memcmp(first21, serialfile::kFileId, serialfile::kFileIdSize) != 0) {
        error = serialfile::kInvalidHeaderText;
        return false;
    }
    // A file of 19 bytes with the right 17-byte id ends here, before the 4-byte version load could
    // run past its end.
    if (size < serialfile::kOffMajorVersion + 4) {
        error = serialfile::kInvalidHeaderText;
        return false;
    }
    if (serialfile::LoadU32(first21 + serialfile::kOffMajorVersion) > serialfile::kMajorVersion) {
        error = serialfile::kIncompatibleVersionText;
        return false;
    }
    return true;
}

std::uint32_t CSerialTraceFileHeader::GetPacketCount() const
{
    // Counted in 64 bits: first 5 with last 4 gives 0, and first 0 with last 0xFFFFFFFF gives
    // 0x100000000, which the cast cuts to 0.
    const std::uint64_t first = GetFirstSavedPacket();
    const std::uint64_t last = GetLastSavedPacket();
    if (last + 1 <= first)
        return 0;
    return static_cast<std::uint32_t>(last + 1 - first);
}

// The sections lie back to back: packet data, packet table, block table, link table, lane table,
// line elements, tail. Each offset adds the size of the section before it, in 64 bits because a
// count times an entry size can exceed 32.
std::uint64_t CSerialTraceFileHeader::GetPacketTableOffset() const
{
    return std::uint64_t(serialfile::kHeaderSize) + GetTraceDataSize();
}
std::uint64_t CSerialTraceFileHeader::GetBlockTableOffset() const
{
    return GetPacketTableOffset() + std::uint64_t(GetPacketCount()) * _SerialTracePacketInfo::kSize;
}
std::uint64_t CSerialTraceFileHeader::GetLinkTableOffset() const
{
    return GetBlockTableOffset() + std::uint64_t(GetBlockTableSize()) * _SerialTraceIndexAndTime::kSize;
}
std::uint64_t CSerialTraceFileHeader::GetLaneTableOffset() const
{
    return GetLinkTableOffset() + std::uint64_t(GetPacketCount()) * _SerialFilter_T::kSize;
}
std::uint64_t CSerialTraceFileHeader::GetLineElementTableOffset() const
{
    return GetLaneTableOffset() + std::uint64_t(GetBlockTableSize()) * _SerialTraceLaneInfo::kSize;
}
std::uint64_t CSerialTraceFileHeader::GetTailOffset() const
{
    return GetLineElementTableOffset() + std::uint64_t(GetBlockTableSize()) * _SerialTraceLineElement::kSize;
}

bool CSerialTraceFileHeader::CheckLayout(std::string& error) const
{
    error.clear();
    if (GetBusType() != serialfile::kBusTypePcie) {
        error = serialfile::kNotPcieText;
        return false;
    }
    const std::uint64_t first = GetFirstSavedPacket();
    const std::uint64_t last = GetLastSavedPacket();
    // An empty trace may have last = first - 1: first 5 with last 4 passes, last 3 fails.
    if (GetHeaderSize() != serialfile::kHeaderSize || last + 1 < first) {
        error = serialfile::kInvalidHeaderText;
        return false;
    }
    if (GetLinkWidth() == 0) {
        error = serialfile::kLinkWidthText;
        return false;
    }
    if (!serialfile::IsLinkWidth(GetLinkWidth())) {
        error = plat::Format(serialfile::kLinkWidthFormat, GetLinkWidth());
        return false;
    }
    // Packets without blocks, or blocks without packets, cannot be right.
    if ((GetPacketCount() == 0) != (GetBlockTableSize() == 0)) {
        error = serialfile::kBlockTableText;
        return false;
    }
    return true;
}

bool CSerialTraceFileHeader::CheckLayout(std::uint64_t fileSize, std::string& error) const
{
    if (!CheckLayout(error))
        return false;
    if (GetTailOffset() <= fileSize)
        return true;
    // Past the end of the file: a field that disagrees with the others was
    // damaged; with every field agreeing the file was cut short. A packet
    // record holds 10 to 10,350 bytes, a block at least one packet.
    const std::uint32_t packets = GetPacketCount();
    const std::uint32_t blocks = GetBlockTableSize();
    const std::uint32_t data = GetTraceDataSize();
    const auto length = static_cast<unsigned long long>(fileSize);
    // The first value outside its limits is the one named: 100 packets allow at most 100 blocks
    // and need 1,000 to 1,035,000 data bytes.
    if (blocks > packets)
        error = plat::Format(serialfile::kBlockCountFormat, blocks, packets, length);
    else if (std::uint64_t(packets) * serialfile::kPacketRecordHead > data)
        error = plat::Format(serialfile::kPacketCountFormat, GetLastSavedPacket(), GetFirstSavedPacket(), data, length);
    else if (data > std::uint64_t(packets) * serialfile::kMaxPacketRecord)
        error = plat::Format(serialfile::kTraceDataSizeFormat, data, packets, length);
    else
        error = serialfile::kTruncatedText;
    return false;
}
