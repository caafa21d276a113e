#pragma once
// The 511-byte header of a serial trace file: initialised for an upload
// from the instrument's 304-byte trace header reply, read (and older
// headers upgraded in memory), written back byte for byte, and checked
// against the file it came from. The bytes are public through Bytes() so
// the cache and the save job write fields in place.

#include "trace/serial/SerialTraceFormat.h"

#include <array>
#include <cstdint>
#include <string>

class CTraceFile;

class CSerialTraceFileHeader {
public:
    CSerialTraceFileHeader();
    virtual ~CSerialTraceFileHeader() = default;
    CSerialTraceFileHeader(const CSerialTraceFileHeader&) = default;
    CSerialTraceFileHeader& operator=(const CSerialTraceFileHeader&) = default;

    // Fills the header for a new upload; reply (304 bytes) may be null.
    void Init(const std::uint8_t* reply);
    // 511 bytes at offset 0, older headers upgraded; false with the file's
    // error text (empty for a file shorter than the header).
    bool Read(CTraceFile* file);
    // HeaderSize bytes at offset 0; false with the file's error text.
    bool Write(CTraceFile* file);
    // Upgrades a header image of an older version in place (Read does it).
    void Upgrade();

    // The validation of a file being opened: the 17 id bytes and the major
    // version (the first 21 bytes of the file). False with the text.
    static bool CheckFileId(const std::uint8_t* first21, std::size_t size, std::string& error);
    // The header's own layout, the same for a file and an upload's reply:
    // PCI Express, header size 511, link width not 0, last >= first - 1,
    // packets with blocks and blocks with packets. False with the text.
    bool CheckLayout(std::string& error) const;
    // The layout against the file: the above, and every table and the tail
    // inside fileSize; tables past it are a damaged field when the block
    // table size, the saved packets and the trace data size disagree (named
    // with its value), else a file cut short (kTruncatedText).
    bool CheckLayout(std::uint64_t fileSize, std::string& error) const;

    const std::string& GetErrorText() const { return error_; }
    void SetErrorText(std::string text) { error_ = std::move(text); }

    std::uint8_t* Bytes() { return bytes_.data(); }
    const std::uint8_t* Bytes() const { return bytes_.data(); }
    std::uint32_t GetU32(std::uint32_t offset) const { return serialfile::LoadU32(bytes_.data() + offset); }
    void SetU32(std::uint32_t offset, std::uint32_t v) { serialfile::StoreU32(bytes_.data() + offset, v); }

    std::uint32_t GetMajorVersion() const { return GetU32(serialfile::kOffMajorVersion); }
    std::uint32_t GetMinorVersion() const { return GetU32(serialfile::kOffMinorVersion); }
    std::uint32_t GetHeaderSize() const { return GetU32(serialfile::kOffHeaderSize); }
    std::uint32_t GetTraceDataSize() const { return GetU32(serialfile::kOffTraceDataSize); }
    void SetTraceDataSize(std::uint32_t v) { SetU32(serialfile::kOffTraceDataSize, v); }
    std::uint32_t GetFirstSavedPacket() const { return GetU32(serialfile::kOffFirstSavedPacket); }
    void SetFirstSavedPacket(std::uint32_t v) { SetU32(serialfile::kOffFirstSavedPacket, v); }
    std::uint32_t GetLastSavedPacket() const { return GetU32(serialfile::kOffLastSavedPacket); }
    void SetLastSavedPacket(std::uint32_t v) { SetU32(serialfile::kOffLastSavedPacket, v); }
    std::uint32_t GetFirstSavedPacketOffset() const { return GetU32(serialfile::kOffFirstSavedPacketOffset); }
    void SetFirstSavedPacketOffset(std::uint32_t v) { SetU32(serialfile::kOffFirstSavedPacketOffset, v); }
    std::uint32_t GetDecodeFlags() const { return GetU32(serialfile::kOffDecodeFlags); }
    void SetDecodeFlags(std::uint32_t v) { SetU32(serialfile::kOffDecodeFlags, v); }
    std::uint32_t GetZoomFactor() const { return GetU32(serialfile::kOffZoomFactor); }
    void SetZoomFactor(std::uint32_t v) { SetU32(serialfile::kOffZoomFactor, v); }
    std::uint32_t GetViewPosition() const { return GetU32(serialfile::kOffViewPosition); }
    void SetViewPosition(std::uint32_t v) { SetU32(serialfile::kOffViewPosition, v); }
    std::uint8_t GetViewType() const { return bytes_[serialfile::kOffViewType]; }
    void SetViewType(std::uint8_t v) { bytes_[serialfile::kOffViewType] = v; }
    std::uint8_t GetLayerType() const { return bytes_[serialfile::kOffLayerType]; }
    void SetLayerType(std::uint8_t v);   // with the two zero bytes after it
    std::int32_t GetLaneTriggerPosition() const
    {
        return static_cast<std::int32_t>(GetU32(serialfile::kOffLaneTriggerPosition));
    }
    void SetLaneTriggerPosition(std::int32_t v) { SetU32(serialfile::kOffLaneTriggerPosition, static_cast<std::uint32_t>(v)); }

    std::uint32_t GetBusType() const { return GetU32(serialfile::kOffBusType); }
    std::uint32_t GetOrigTraceLength() const { return GetU32(serialfile::kOffOrigTraceLength); }
    std::uint32_t GetOrigTracePackets() const { return GetU32(serialfile::kOffOrigTracePackets); }
    std::uint32_t GetTriggerPosition() const { return GetU32(serialfile::kOffTriggerPosition); }
    std::uint64_t GetTriggerTimeTicks() const { return serialfile::LoadU64(bytes_.data() + serialfile::kOffTriggerTimeTicks); }
    std::uint32_t GetSamplingPeriod() const { return GetU32(serialfile::kOffSamplingPeriod); }
    std::uint32_t GetSamplingMode() const { return GetU32(serialfile::kOffSamplingMode); }
    std::uint32_t GetTriggered() const { return GetU32(serialfile::kOffTriggered); }
    std::uint32_t GetScramblingType() const { return GetU32(serialfile::kOffScramblingType); }
    std::uint32_t GetBlockTableSize() const { return GetU32(serialfile::kOffBlockTableSize); }
    void SetBlockTableSize(std::uint32_t v) { SetU32(serialfile::kOffBlockTableSize, v); }
    std::uint32_t GetLinkWidth() const { return GetU32(serialfile::kOffLinkWidth); }
    std::uint32_t GetCounter(std::uint32_t i) const { return i < serialfile::kCounterCount ? GetU32(serialfile::kOffCounters + 4 * i) : 0; }
    void SetCounter(std::uint32_t i, std::uint32_t v)
    {
        if (i < serialfile::kCounterCount)
            SetU32(serialfile::kOffCounters + 4 * i, v);
    }
    const std::uint8_t* GetTraceHeaderReply() const { return bytes_.data() + serialfile::kOffTraceHeaderReply; }

    // N: packets in the file (0 for an empty trace, also when last < first - 1).
    std::uint32_t GetPacketCount() const;
    // Layout of the sections (64-bit file offsets) for N and M of this header.
    std::uint64_t GetPacketDataOffset() const { return serialfile::kHeaderSize; }
    std::uint64_t GetPacketTableOffset() const;
    std::uint64_t GetBlockTableOffset() const;
    std::uint64_t GetLinkTableOffset() const;
    std::uint64_t GetLaneTableOffset() const;
    std::uint64_t GetLineElementTableOffset() const;
    std::uint64_t GetTailOffset() const;

private:
    std::array<std::uint8_t, serialfile::kHeaderSize> bytes_{};
    std::string error_;
};
