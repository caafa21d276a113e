#include "trace/CTraceFileHeader.h"

#include "trace/CTraceFile.h"

#include <cstring>

using namespace tracefile;

CTraceFileHeader::CTraceFileHeader()
{
    SetU32(kOffHeaderSize, kHeaderSize);
    SetU32(kOffDecodeFlags, 3);
}

void CTraceFileHeader::Init(const TraceHeaderReply_T* reply)
{
    if (reply) {
        reply->ToBytes(bytes_.data() + kOffTraceRecord);
        SetFirstSavedLine(0);
        SetViewPosition(reply->triggerPosition);
        SetLastSavedLine(reply->traceLength - 1);
    }
    SetRecordU32(kRecMainVersion, 0);
    SetRecordU32(kRecSubVersion, 5);
    std::memset(bytes_.data(), 0, kFileIdSize);
    std::memcpy(bytes_.data(), kFileId, sizeof kFileId);
    SetU32(kOffFileVersion, 0);
    std::memset(bytes_.data() + kOffProgramVersion, 0, kProgramVersionSize);
    std::memcpy(bytes_.data() + kOffProgramVersion, kProgramVersion, sizeof kProgramVersion - 1);
    SetU32(kOffHeaderSize, kHeaderSize);
    SetHeaderDataCount(0);
    SetWaitFilterCount(0);
    SetIdleFilterCount(0);
}

bool CTraceFileHeader::Read(CTraceFile* file)
{
    error_.clear();
    if (!file)
        return false;
    std::array<std::uint8_t, kHeaderSize> image{};
    if (!file->ReadAt(0, image.data(), image.size())) {
        error_ = file->GetErrorText();
        return false;
    }
    bytes_ = image;
    if (IsRevisionZero())
        std::memset(bytes_.data() + kOffTriggerTime, 0, kOffProgramVersion - kOffTriggerTime);
    return true;
}

bool CTraceFileHeader::Write(CTraceFile* file)
{
    error_.clear();
    if (!file)
        return false;
    const std::uint32_t size = GetHeaderSize() < kHeaderSize ? GetHeaderSize() : kHeaderSize;
    if (!file->WriteAt(0, bytes_.data(), size)) {
        error_ = file->GetErrorText();
        return false;
    }
    return true;
}

bool CTraceFileHeader::CheckFileId(const std::uint8_t* first18Bytes, std::string& error)
{
    char id[kFileIdSize + 1] = {};
    std::memcpy(id, first18Bytes, kFileIdSize);
    if (std::strcmp(id, kFileId) != 0 && std::strcmp(id, kOlderFileId) != 0) {
        error = kInvalidHeaderText;
        return false;
    }
    if (LoadU32(first18Bytes + kOffFileVersion) != 0) {
        error = kIncompatibleVersionText;
        return false;
    }
    return true;
}

bool CTraceFileHeader::CheckLayout(std::uint64_t fileSize, std::string& error) const
{
    error.clear();
    if (!ModelBusType(GetBusType()))
        return false;   // refused without a text, as a bus without a model
    const std::uint64_t first = GetFirstSavedLine();
    const std::uint64_t last = GetLastSavedLine();
    if (GetHeaderSize() != kHeaderSize || GetSampleWidth() != kSampleWidth || first > last + 1) {
        error = kInvalidHeaderText;
        return false;
    }
    if (GetTailOffset() > fileSize) {
        error = kTruncatedText;
        return false;
    }
    return true;
}

std::uint64_t CTraceFileHeader::GetFileSize() const
{
    return std::uint64_t(GetSampleCount()) * GetRecordSize() + GetHeaderSize();
}

std::uint64_t CTraceFileHeader::GetIdleFilterOffset() const
{
    return GetFileSize() + std::uint64_t(kHeaderDataEntrySize) * GetHeaderDataCount();
}

std::uint64_t CTraceFileHeader::GetWaitFilterOffset() const
{
    return GetIdleFilterOffset() + std::uint64_t(kFilterEntrySize) * GetIdleFilterCount();
}

std::uint64_t CTraceFileHeader::GetSplitRespFilterOffset() const
{
    return GetWaitFilterOffset() + std::uint64_t(kFilterEntrySize) * GetWaitFilterCount();
}

std::uint64_t CTraceFileHeader::GetSplitComplFilterOffset() const
{
    return GetSplitRespFilterOffset() + std::uint64_t(kFilterEntrySize) * GetSplitRespFilterCount();
}

std::uint64_t CTraceFileHeader::GetTailOffset() const
{
    return GetSplitComplFilterOffset() + std::uint64_t(kFilterEntrySize) * GetSplitComplFilterCount();
}

TraceHeaderReply_T CTraceFileHeader::GetTraceRecord() const
{
    return TraceHeaderReply_T::FromBytes(bytes_.data() + kOffTraceRecord, TraceHeaderReply_T::kSize);
}

void CTraceFileHeader::SetTraceRecord(const TraceHeaderReply_T& record) { record.ToBytes(bytes_.data() + kOffTraceRecord); }

TraceSystemTime CTraceFileHeader::GetTime(std::uint32_t offset) const
{
    const std::uint8_t* p = bytes_.data() + offset;
    return {LoadU16(p), LoadU16(p + 2), LoadU16(p + 4), LoadU16(p + 6),
            LoadU16(p + 8), LoadU16(p + 10), LoadU16(p + 12), LoadU16(p + 14)};
}

void CTraceFileHeader::SetTime(std::uint32_t offset, const TraceSystemTime& t)
{
    std::uint8_t* p = bytes_.data() + offset;
    const std::uint16_t words[] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
    for (int i = 0; i < 8; ++i)
        StoreU16(p + 2 * i, words[i]);
}

void CTraceFileHeader::GetStamp(std::uint32_t offset, std::uint8_t out[kStampSize]) const
{
    std::memcpy(out, bytes_.data() + offset, kStampSize);
}

void CTraceFileHeader::SetStamp(std::uint32_t offset, const std::uint8_t stamp[kStampSize])
{
    std::memcpy(bytes_.data() + offset, stamp, kStampSize);
}
