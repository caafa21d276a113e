#include "trace/CTraceFileHeader.h"

#include "trace/CTraceFile.h"

#include "platform/Text.h"

#include <algorithm>

#include <cstring>

CTraceFileHeader::CTraceFileHeader()
{
    SetU32(tracefile::kOffHeaderSize, tracefile::kHeaderSize);
    SetU32(tracefile::kOffDecodeFlags, 3);
}

void CTraceFileHeader::Init(const TraceHeaderReply_T* reply)
{
    if (reply) {
        reply->ToBytes(bytes_.data() + tracefile::kOffTraceRecord);
        SetFirstSavedLine(0);
        SetViewPosition(reply->triggerPosition);
        SetLastSavedLine(reply->traceLength - 1);
    }
    SetRecordU32(tracefile::kRecMainVersion, 0);
    SetRecordU32(tracefile::kRecSubVersion, 5);
    std::memset(bytes_.data(), 0, tracefile::kFileIdSize);
    std::memcpy(bytes_.data(), tracefile::kFileId, sizeof tracefile::kFileId);
    SetU32(tracefile::kOffFileVersion, 0);
    std::memset(bytes_.data() + tracefile::kOffProgramVersion, 0, tracefile::kProgramVersionSize);
    std::memcpy(bytes_.data() + tracefile::kOffProgramVersion, tracefile::kProgramVersion, sizeof tracefile::kProgramVersion - 1);
    SetU32(tracefile::kOffHeaderSize, tracefile::kHeaderSize);
    SetHeaderDataCount(0);
    SetWaitFilterCount(0);
    SetIdleFilterCount(0);
}

bool CTraceFileHeader::Read(CTraceFile* file)
{
    error_.clear();
    if (!file)
        return false;
    std::array<std::uint8_t, tracefile::kHeaderSize> image{};
    if (!file->ReadAt(0, image.data(), image.size())) {
        error_ = file->GetErrorText();
        return false;
    }
    bytes_ = image;
    if (IsRevisionZero())
        std::memset(bytes_.data() + tracefile::kOffTriggerTime, 0, tracefile::kOffProgramVersion - tracefile::kOffTriggerTime);
    return true;
}

bool CTraceFileHeader::Write(CTraceFile* file)
{
    error_.clear();
    if (!file)
        return false;
    const std::uint32_t size = GetHeaderSize() < tracefile::kHeaderSize ? GetHeaderSize() : tracefile::kHeaderSize;
    if (!file->WriteAt(0, bytes_.data(), size)) {
        error_ = file->GetErrorText();
        return false;
    }
    return true;
}

bool CTraceFileHeader::CheckFileId(const std::uint8_t* first18Bytes, std::string& error)
{
    char id[tracefile::kFileIdSize + 1] = {};
    std::memcpy(id, first18Bytes, tracefile::kFileIdSize);
    if (std::strcmp(id, tracefile::kFileId) != 0 && std::strcmp(id, tracefile::kOlderFileId) != 0) {
        error = tracefile::kInvalidHeaderText;
        return false;
    }
    if (tracefile::LoadU32(first18Bytes + tracefile::kOffFileVersion) != 0) {
        error = tracefile::kIncompatibleVersionText;
        return false;
    }
    return true;
}

namespace {

std::string BadHeaderField(const char* name, std::uint32_t offset, std::uint32_t value, const std::string& allowed)
{
    return plat::Format(tracefile::kBadFieldFormat, name, offset, value, allowed.c_str());
}

} // namespace

bool CTraceFileHeader::CheckLayout(std::uint64_t fileSize, std::string& error) const
{
    error.clear();
    if (!tracefile::ModelBusType(GetBusType())) {
        error = plat::Format(tracefile::kUnknownBusFormat, GetBusType());
        return false;
    }
    const std::uint64_t first = GetFirstSavedLine();
    const std::uint64_t last = GetLastSavedLine();
    if (GetHeaderSize() != tracefile::kHeaderSize) {
        error = BadHeaderField("header size", tracefile::kOffHeaderSize, GetHeaderSize(),
                               plat::Format("it must be %u", tracefile::kHeaderSize));
        return false;
    }
    if (GetSampleWidth() != tracefile::kSampleWidth) {
        error = BadHeaderField("sample width", tracefile::kOffTraceRecord + tracefile::kRecSampleWidth,
                               GetSampleWidth(), plat::Format("it must be %u", tracefile::kSampleWidth));
        return false;
    }
    if (first > last + 1) {
        error = BadHeaderField("last saved line", tracefile::kOffLastSaved, GetLastSavedLine(),
                               plat::Format("it must not lie below the first saved line %u", GetFirstSavedLine()));
        return false;
    }
    // The trigger (or halt point) is a sample of the instrument's trace,
    // which holds at least the samples saved.
    const std::uint64_t length = std::max<std::uint64_t>(GetRecordU32(tracefile::kRecTraceLength), last + 1);
    if (GetRecordU32(tracefile::kRecTriggerPosition) >= length) {
        error = BadHeaderField("trigger position", tracefile::kOffTraceRecord + tracefile::kRecTriggerPosition,
                               GetRecordU32(tracefile::kRecTriggerPosition),
                               plat::Format("the trace has samples 0 to %llu", static_cast<unsigned long long>(length - 1)));
        return false;
    }
    if (GetTailOffset() > fileSize) {
        error = tracefile::kTruncatedText;
        return false;
    }
    return true;
}

bool CTraceFileHeader::CheckSamplingMode(int modes, std::string& error) const
{
    const std::uint32_t mode = GetRecordU32(tracefile::kRecSamplingMode);
    if (modes > 0 && mode < static_cast<std::uint32_t>(modes))
        return true;
    error = BadHeaderField("sampling mode", tracefile::kOffTraceRecord + tracefile::kRecSamplingMode, mode,
                           modes > 0 ? plat::Format("the bus has modes 0 to %d", modes - 1)
                                     : std::string("the bus has no sampling mode"));
    return false;
}

std::uint64_t CTraceFileHeader::GetFileSize() const
{
    return std::uint64_t(GetSampleCount()) * GetRecordSize() + GetHeaderSize();
}

std::uint64_t CTraceFileHeader::GetIdleFilterOffset() const
{
    return GetFileSize() + std::uint64_t(tracefile::kHeaderDataEntrySize) * GetHeaderDataCount();
}

std::uint64_t CTraceFileHeader::GetWaitFilterOffset() const
{
    return GetIdleFilterOffset() + std::uint64_t(tracefile::kFilterEntrySize) * GetIdleFilterCount();
}

std::uint64_t CTraceFileHeader::GetSplitRespFilterOffset() const
{
    return GetWaitFilterOffset() + std::uint64_t(tracefile::kFilterEntrySize) * GetWaitFilterCount();
}

std::uint64_t CTraceFileHeader::GetSplitComplFilterOffset() const
{
    return GetSplitRespFilterOffset() + std::uint64_t(tracefile::kFilterEntrySize) * GetSplitRespFilterCount();
}

std::uint64_t CTraceFileHeader::GetTailOffset() const
{
    return GetSplitComplFilterOffset() + std::uint64_t(tracefile::kFilterEntrySize) * GetSplitComplFilterCount();
}

TraceHeaderReply_T CTraceFileHeader::GetTraceRecord() const
{
    return TraceHeaderReply_T::FromBytes(bytes_.data() + tracefile::kOffTraceRecord, TraceHeaderReply_T::kSize);
}

void CTraceFileHeader::SetTraceRecord(const TraceHeaderReply_T& record) { record.ToBytes(bytes_.data() + tracefile::kOffTraceRecord); }

TraceSystemTime CTraceFileHeader::GetTime(std::uint32_t offset) const
{
    const std::uint8_t* p = bytes_.data() + offset;
    return {tracefile::LoadU16(p), tracefile::LoadU16(p + 2), tracefile::LoadU16(p + 4), tracefile::LoadU16(p + 6),
            tracefile::LoadU16(p + 8), tracefile::LoadU16(p + 10), tracefile::LoadU16(p + 12), tracefile::LoadU16(p + 14)};
}

void CTraceFileHeader::SetTime(std::uint32_t offset, const TraceSystemTime& t)
{
    std::uint8_t* p = bytes_.data() + offset;
    const std::uint16_t words[] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
    for (int i = 0; i < 8; ++i)
        tracefile::StoreU16(p + 2 * i, words[i]);
}

void CTraceFileHeader::GetStamp(std::uint32_t offset, std::uint8_t out[tracefile::kStampSize]) const
{
    std::memcpy(out, bytes_.data() + offset, tracefile::kStampSize);
}

void CTraceFileHeader::SetStamp(std::uint32_t offset, const std::uint8_t stamp[tracefile::kStampSize])
{
    std::memcpy(bytes_.data() + offset, stamp, tracefile::kStampSize);
}
