// A raw PCI Express packet record of any content and length (bits past its
// end read as 0) through what the serial trace does with it: the decode
// context, the packet classification in every mode, the CRC checks, every
// field definition of the packet type's tables and the packet tooltip.

#include "FuzzSupport.h"
#include "FieldSweep.h"

#include "model/DecodeContext.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieFieldTable.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CPCIeModelDefinition model;
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t widthCode = in.U8();
    const std::uint8_t options = in.U8();
    const std::uint32_t factor = in.U32();
    const std::vector<std::uint8_t> bytes = in.Rest();
    // The record as the model reads it: whole words, nothing beyond.
    std::vector<std::uint32_t> words((bytes.size() + 3) / 4, 0);
    if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
    const SampleWords record(words.data(), words.size());

    static const std::uint8_t kWidths[] = {1, 2, 4, 8, 12, 16, 32, 0};
    DecodeContext ctx;
    ctx.LinkWidth = kWidths[widthCode % 8];
    ctx.ScramblerKind = options & 3;
    ctx.SymbolIndex = static_cast<std::uint16_t>((options >> 2) & 0x3F);
    ctx.TimeZero = static_cast<std::int32_t>(factor);
    model.InitDecodeContext(ctx, record);

    int type = 0;
    for (int mode = 0; mode < 4; ++mode) {
        const int t = model.ClassifyPacket(1, mode, ctx.LinkWidth, record, static_cast<int>(ctx.PacketLength), nullptr);
        if (t < 0 || t >= pcie::kPacketTypeCount) std::abort();
        if (mode == 0) type = t;
    }
    int complete = 1;
    const int decoded = model.ClassifyPacket(0, options & 0x1FF, ctx.LinkWidth, record, 0, &complete);
    if (decoded < 0 || decoded >= pcie::kPacketTypeCount) std::abort();

    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(words.data()), words.size() * 4);
    for (int selector = 0; selector < 3; ++selector) {
        std::uint32_t calculated = 0;
        (void)model.CheckPacketCrc(type, selector, ctx, raw, calculated);
    }

    // The record is its own request for completions' address columns.
    qbfuzz::FormatEveryField(model, {0, 1, 2, 3, 4}, 1, type, record, record, &ctx, factor);

    std::string html;
    std::uint64_t address = 0;
    std::vector<std::uint8_t> payload;
    int dwords = 0, firstBe = 0, lastBe = 0;
    model.GetPacketToolTip(1, ctx, record, record, 0, &qbfuzz::SampleMnemonics(), html, address, payload, dwords,
                           firstBe, lastBe);
    if (payload.size() != std::size_t(dwords) * 4) std::abort();

    StatisticsParameters parameters;
    parameters.clockPeriod = factor;
    parameters.directionSelection = options % 3;
    parameters.linkWidth = ctx.LinkWidth;
    model.ResetStatistics(parameters);
    const int counted = model.ProcessSample(0, record, factor & 0xFFFF);
    model.FinishStatisticsStep();
    if (model.GetCounterValue(0) != factor || model.GetCounterValue(2) != std::uint64_t(counted)) std::abort();
    return 0;
}
