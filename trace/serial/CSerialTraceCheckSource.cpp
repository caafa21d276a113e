/*
 * Turns packets of a serial trace into the flags, sequence number and CRC verdict that a checker
 * reads. The constructor takes the link settings and trigger time from the trace once, and
 * ReadCheckPacket starts each decode from them. MayArrive tells a caller whose read failed whether
 * another try makes sense. Reads share the buffer words_, so one object must not be read from two
 * threads at once.
 */
#include "trace/serial/CSerialTraceCheckSource.h"

#include "model/CModelDefinition.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialTraceFormat.h"

#include <algorithm>
#include <chrono>
#include <thread>

// The buffer holds the longest record rounded up to whole words, plus one spare word.
CSerialTraceCheckSource::CSerialTraceCheckSource(CSerialTrace& trace)
    : trace_(trace), model_(trace.GetModelDefinition()), words_((serialfile::kMaxPacketRecord + 3) / 4 + 1, 0)
{
    const SerialTraceInfo_T info = trace_.GetTraceInfo();
    // Only the low byte counts, and 0 becomes 1.
    linkWidth_ = int(std::max<std::uint32_t>(1, info.linkWidth & 0xFF));
    base_.LinkWidth = std::uint8_t(linkWidth_);
    base_.TimeZero = std::int64_t((std::uint64_t(info.triggerTimeHigh) << 32) | info.triggerTimeLow);
    base_.ScramblerKind = info.scramblingType;
}

bool CSerialTraceCheckSource::ReadCheckPacket(std::uint32_t index, SerialCheckPacket& out)
{
    if (!model_)
        return false;
    CSerialTraceCache::PacketData data;
    if (!trace_.GetPacketData(index, 0, words_.data(), data))
        return false;
    const std::size_t size = std::min<std::size_t>(data.recordLength, words_.size() * 4);
    auto* bytes = reinterpret_cast<std::uint8_t*>(words_.data());
    // The buffer is reused, so bytes left from a longer packet must not be decoded with this one.
    std::fill(bytes + size, bytes + words_.size() * 4, std::uint8_t(0));
    DecodeContext context = base_;
    model_->InitDecodeContext(context, SampleWords(words_.data(), words_.size()));
    // The trace's own values are put back after the model has worked on the context.
    context.LinkWidth = base_.LinkWidth;
    context.TimeZero = base_.TimeZero;
    context.ScramblerKind = base_.ScramblerKind;
    const int type = model_->ClassifyPacket(1, 0, linkWidth_, SampleWords(words_.data(), words_.size()),
                                            int(context.PacketLength), nullptr);
    std::uint32_t calculated = 0;
    out.flags = data.kind;
    out.sequence = std::uint16_t(context.SequenceNumber & 0xFFF);
    out.crcBad = model_->CheckPacketCrc(type, 0, context, std::span<const std::uint8_t>(bytes, size), calculated) != 0;
    return true;
}

bool CSerialTraceCheckSource::MayArrive(std::uint32_t index)
{
    (void)index;
    // Once the upload has ended, a missing packet will not come any more.
    if (trace_.IsComplete() || trace_.IsFailed())
        return false;
    // The block is asked for; give the upload a moment before the next read.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}
