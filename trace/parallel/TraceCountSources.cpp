/*
 * Adapts the two kinds of trace to the record source a count reads from. Read fills the caller's
 * buffer and describes it as 32-bit words; after a failure, MayRetry tells whether waiting can
 * help.
 */
#include "trace/parallel/TraceCountSources.h"

#include "model/CModelDefinition.h"
#include "trace/CQBTrace.h"
#include "trace/serial/CSerialTrace.h"

#include <algorithm>

bool CQBTraceCountSource::Read(std::uint32_t index, std::uint8_t* buffer, SampleWords& words, std::uint32_t& kind)
{
    if (!trace_.GetSample(index, buffer))
        return false;
    const CModelDefinition* model = trace_.GetModelDefinition();
    const int count = model ? model->GetSampleWordCount() : 0;
    // Without a model, or with a word count of 0 or less, 10 words are taken.
    words = SampleWords(reinterpret_cast<const std::uint32_t*>(buffer), static_cast<std::size_t>(count > 0 ? count : 10));
    kind = 0;
    return true;
}

bool CQBTraceCountSource::MayRetry()
{
    return trace_.GetCacheState() != 0 && !trace_.IsComplete() && !trace_.IsFailed();
}

bool CSerialTraceCountSource::Read(std::uint32_t index, std::uint8_t* buffer, SampleWords& words,
                                   std::uint32_t& kind)
{
    CSerialTraceCache::PacketData data;
    if (!trace_.GetPacketData(index, CSerialTraceCache::kPacketIndex, buffer, data))
        return false;
    // The words never reach past the buffer, whatever length the record states. Leftover bytes are
    // dropped: a length of 30 gives 7 words.
    const std::uint32_t length = std::min<std::uint32_t>(data.recordLength, kTraceCountBufferSize);
    words = SampleWords(reinterpret_cast<const std::uint32_t*>(buffer), length / 4);
    kind = data.kind;
    return true;
}

bool CSerialTraceCountSource::MayRetry()
{
    // Once the trace is complete or failed, a missing packet will not turn up.
    return trace_.IsTemporaryFile() && !trace_.IsComplete() && !trace_.IsFailed();
}
