#pragma once
// The 242-byte header of a trace file, kept as its image in the file's
// layout, and the layout of the rest of the file that it describes. The
// layout is computed in 64 bits: a header's counts can describe far more
// than the file holds, and CheckLayout says so before anything is read.

#include "trace/TraceFileFormat.h"

#include <array>
#include <cstdint>
#include <string>

class CTraceFile;

class CTraceFileHeader {
public:
    // All zeros but header size 242 and decode flags 3.
    CTraceFileHeader();
    virtual ~CTraceFileHeader() = default;

    // A fresh header for a download: the record (when given) at 98, first
    // saved line 0, last saved line trace length - 1, view position the
    // trigger position; always revision 0.5, the file id, version 0, the
    // program version, header size 242 and the counts at 62, 66 and 70 zero.
    void Init(const TraceHeaderReply_T* reply);

    // Reads the 242 header bytes at offset 0. False with the file's error
    // text (empty for a file cut inside the header) when the read fails or
    // file is null. A header of revision 0.0 gets its trigger time and
    // stamps (162-231) zeroed.
    bool Read(CTraceFile* file);
    // Writes the header-size bytes (at most 242) at offset 0.
    bool Write(CTraceFile* file);

    // The checks of an opened file, in order: the file id ("Quorbit 5.X V"
    // or "Quorbit 4.0 V") and version 0 (the two texts of the format), then
    // a bus type 0-2, header size 242, W = 32, first saved line <= last
    // saved line + 1, a trigger position inside the instrument's trace (its
    // trace length, at least the samples saved), and the tables and the tail
    // inside fileSize. False with the error text, which names the field.
    static bool CheckFileId(const std::uint8_t* first18Bytes, std::string& error);
    bool CheckLayout(std::uint64_t fileSize, std::string& error) const;
    // The sampling mode word against the bus model's number of modes.
    bool CheckSamplingMode(int modes, std::string& error) const;

    // Layout (offsets in bytes from the file's start).
    std::uint64_t GetRecordSize() const { return std::uint64_t(GetSampleWidth()) + 8; }
    // Saved samples: last - first + 1 in 32 bits (0 for a header of an
    // empty trace, whose last saved line is 0xFFFFFFFF).
    std::uint32_t GetSampleCount() const { return GetLastSavedLine() - GetFirstSavedLine() + 1; }
    std::uint64_t GetRecordOffset(std::uint64_t index) const
    {
        return GetHeaderSize() + index * GetRecordSize();
    }
    std::uint64_t GetFileSize() const;   // = the header data list's offset
    std::uint64_t GetHeaderDataOffset() const { return GetFileSize(); }
    std::uint64_t GetIdleFilterOffset() const;
    std::uint64_t GetWaitFilterOffset() const;
    std::uint64_t GetSplitRespFilterOffset() const;
    std::uint64_t GetSplitComplFilterOffset() const;
    std::uint64_t GetTailOffset() const;

    const std::string& GetErrorText() const { return error_; }
    void SetErrorText(const std::string& text) { error_ = text; }

    // The image, and its words by offset.
    const std::array<std::uint8_t, tracefile::kHeaderSize>& Bytes() const { return bytes_; }
    std::array<std::uint8_t, tracefile::kHeaderSize>& Bytes() { return bytes_; }
    std::uint32_t GetU32(std::uint32_t offset) const { return tracefile::LoadU32(bytes_.data() + offset); }
    void SetU32(std::uint32_t offset, std::uint32_t v) { tracefile::StoreU32(bytes_.data() + offset, v); }

    std::uint32_t GetFileVersion() const { return GetU32(tracefile::kOffFileVersion); }
    std::uint32_t GetFirstSavedLine() const { return GetU32(tracefile::kOffFirstSaved); }
    void SetFirstSavedLine(std::uint32_t v) { SetU32(tracefile::kOffFirstSaved, v); }
    std::uint32_t GetLastSavedLine() const { return GetU32(tracefile::kOffLastSaved); }
    void SetLastSavedLine(std::uint32_t v) { SetU32(tracefile::kOffLastSaved, v); }
    std::uint32_t GetHeaderSize() const { return GetU32(tracefile::kOffHeaderSize); }
    std::uint32_t GetHeaderDataCount() const { return GetU32(tracefile::kOffHeaderDataCount); }
    void SetHeaderDataCount(std::uint32_t v) { SetU32(tracefile::kOffHeaderDataCount, v); }
    std::uint32_t GetWaitFilterCount() const { return GetU32(tracefile::kOffWaitFilterCount); }
    void SetWaitFilterCount(std::uint32_t v) { SetU32(tracefile::kOffWaitFilterCount, v); }
    std::uint32_t GetIdleFilterCount() const { return GetU32(tracefile::kOffIdleFilterCount); }
    void SetIdleFilterCount(std::uint32_t v) { SetU32(tracefile::kOffIdleFilterCount, v); }
    std::uint32_t GetSplitRespFilterCount() const { return GetU32(tracefile::kOffSplitRespCount); }
    void SetSplitRespFilterCount(std::uint32_t v) { SetU32(tracefile::kOffSplitRespCount, v); }
    std::uint32_t GetSplitComplFilterCount() const { return GetU32(tracefile::kOffSplitComplCount); }
    void SetSplitComplFilterCount(std::uint32_t v) { SetU32(tracefile::kOffSplitComplCount, v); }
    std::uint32_t GetDecodeFlags() const { return GetU32(tracefile::kOffDecodeFlags); }
    void SetDecodeFlags(std::uint32_t v) { SetU32(tracefile::kOffDecodeFlags, v); }
    std::uint32_t GetZoomFactor() const { return GetU32(tracefile::kOffZoomFactor); }
    void SetZoomFactor(std::uint32_t v) { SetU32(tracefile::kOffZoomFactor, v); }
    std::uint32_t GetViewPosition() const { return GetU32(tracefile::kOffViewPosition); }   // absolute
    void SetViewPosition(std::uint32_t v) { SetU32(tracefile::kOffViewPosition, v); }
    std::uint32_t GetViewType() const { return GetU32(tracefile::kOffViewType); }
    void SetViewType(std::uint32_t v) { SetU32(tracefile::kOffViewType, v); }

    // The instrument's record at 98.
    TraceHeaderReply_T GetTraceRecord() const;
    void SetTraceRecord(const TraceHeaderReply_T& record);
    std::uint32_t GetRecordU32(std::uint32_t recordOffset) const { return GetU32(tracefile::kOffTraceRecord + recordOffset); }
    void SetRecordU32(std::uint32_t recordOffset, std::uint32_t v) { SetU32(tracefile::kOffTraceRecord + recordOffset, v); }
    std::uint32_t GetMainVersion() const { return GetRecordU32(tracefile::kRecMainVersion); }
    std::uint32_t GetSubVersion() const { return GetRecordU32(tracefile::kRecSubVersion); }
    bool IsRevisionZero() const { return GetMainVersion() == 0 && GetSubVersion() == 0; }
    std::uint32_t GetBusType() const { return GetRecordU32(tracefile::kRecBusType); }
    std::uint32_t GetSampleWidth() const { return GetRecordU32(tracefile::kRecSampleWidth); }
    std::uint32_t GetTraceLength() const { return GetRecordU32(tracefile::kRecTraceLength); }
    std::uint32_t GetTriggerPosition() const { return GetRecordU32(tracefile::kRecTriggerPosition); }
    std::int32_t GetOverflowBefore() const { return static_cast<std::int32_t>(GetRecordU32(tracefile::kRecOverflowBefore)); }
    std::int32_t GetOverflowAfter() const { return static_cast<std::int32_t>(GetRecordU32(tracefile::kRecOverflowAfter)); }
    std::uint32_t GetClockPeriod() const { return GetRecordU32(tracefile::kRecClockPeriod); }
    std::uint32_t GetSamplingMode() const { return GetRecordU32(tracefile::kRecSamplingMode); }
    std::uint32_t GetSamplingTriggered() const { return GetRecordU32(tracefile::kRecSamplingTriggered); }
    std::uint32_t GetWaitStatesSkipped() const { return GetRecordU32(tracefile::kRecWaitSkipped); }
    std::uint32_t GetIdleSkipped() const { return GetRecordU32(tracefile::kRecIdleSkipped); }
    std::uint32_t GetTargetRetrySkipped() const { return GetRecordU32(tracefile::kRecTargetRetrySkipped); }
    std::uint32_t GetParityErrorSkipped() const { return GetRecordU32(tracefile::kRecParitySkipped); }
    std::uint32_t GetCheckerErrorSkipped() const { return GetRecordU32(tracefile::kRecCheckerSkipped); }

    // Times (18 run, 34 full, 162 trigger) and the 18-byte stamps (178 run,
    // 196 full, 214 trigger).
    TraceSystemTime GetTime(std::uint32_t offset) const;
    void SetTime(std::uint32_t offset, const TraceSystemTime& time);
    void GetStamp(std::uint32_t offset, std::uint8_t out[tracefile::kStampSize]) const;
    void SetStamp(std::uint32_t offset, const std::uint8_t stamp[tracefile::kStampSize]);

private:
    std::string error_;
    std::array<std::uint8_t, tracefile::kHeaderSize> bytes_{};
};
