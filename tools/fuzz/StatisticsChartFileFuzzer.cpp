// Statistics chart files (.sch) and reply 701: the first byte picks a file
// (even) or a reply (odd, its next bytes the slot settings). A file either
// is refused with a chart file error or loads into a document whose stored
// 1.3 file loads again and stores to the same bytes. A reply gives only
// whole samples of n counters, no more than its payload holds.
#include "FuzzSupport.h"

#include "chart/doc/ChartFileError.h"
#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/StatisticsReply701.h"
#include "platform/Archive.h"
#include "tests/support/BusModels.h"

#include <cstdlib>
#include <vector>

namespace {

std::vector<std::uint8_t> Store(const chartdoc::ChartFileContents& c, const chartdoc::CStatisticsSamples& doc)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    chartdoc::StoreChartFile(ar, c.views, doc);
    return out.Bytes();
}

bool Load(const std::vector<std::uint8_t>& bytes, chartdoc::ChartFileContents& c)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    try {
        c = chartdoc::LoadChartFile(ar);
    } catch (const chartdoc::ChartFileError&) {
        return false;
    }
    return true;
}

void File(const std::vector<std::uint8_t>& bytes)
{
    chartdoc::ChartFileContents c;
    if (!Load(bytes, c))
        return;
    chartdoc::CStatisticsSamples doc;
    chartdoc::ApplyChartFile(c, doc);
    const std::vector<std::uint8_t> once = Store(c, doc);
    chartdoc::ChartFileContents again;
    if (!Load(once, again))
        std::abort();
    chartdoc::CStatisticsSamples docAgain;
    chartdoc::ApplyChartFile(again, docAgain);
    if (Store(again, docAgain) != once)
        std::abort();
}

void Reply(qbfuzz::FuzzInput& in)
{
    chartdoc::Reply701Slots slots;
    slots.counterCount = in.U8();
    slots.usedCounters = in.U8();
    slots.pciExpress = in.Bool();
    slots.timeBase = static_cast<std::int32_t>(in.U8());
    const std::vector<std::uint8_t> payload = in.Rest();
    const std::vector<chartdoc::Sample> samples = chartdoc::ParseReply701(payload, slots);
    const std::size_t n = slots.counterCount;
    if (!samples.empty() && (n == 0 || 4 + samples.size() * n * 4 > payload.size()))
        std::abort();
    for (const chartdoc::Sample& s : samples) {
        if (s.size() != n || s[0] != static_cast<std::uint32_t>(slots.timeBase))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbtest::RegisterBusModels();
    qbfuzz::FuzzInput in(data, size);
    if (in.U8() & 1)
        Reply(in);
    else
        File(in.Rest());
    return 0;
}
