/*
 * Flattens one sub-setup of the statistics setup into the byte sequences of a run's download.
 * BuildDownloadHeader gathers the words by fixed index and HeaderBytes serializes them;
 * BuildEventBlock does both steps for a counter page. Both serializers go through PutAt, so the
 * byte order does not depend on the host. Nothing is sent from here and nothing is kept between
 * calls. A missing sub-setup still gives a header, with zeros in the words read from it, but an
 * empty event block.
 */
#include "statistics/model/StatisticsDownload.h"

#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "setup/analyzer/DownloadImage.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsSetup.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace stats {

namespace {

// Writes the low byte first: 0x12345678 at offset 8 puts 78 56 34 12 into bytes 8 to 11. The
// buffer must already reach at + 4, since nothing is resized or checked here.
void PutAt(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Events are encoded only when the first chart or a chart the user added
// is shown.
bool AnyChartShown(const CSubStatisticsSetup& s)
{
    const auto& charts = s.GetChartDefinitions();
    if (charts.empty())
        return false;
    if (charts[0]->GetShowFlag() != 0)
        return true;
    // Built-in charts other than the first are passed over: with 3 of them the search goes on at
    // index 3, so showing only chart 1 or 2 still yields no events.
    for (std::size_t i = s.GetBuiltInChartCount(); i < charts.size(); ++i)
        if (charts[i]->GetShowFlag() != 0)
            return true;
    return false;
}

} // namespace

DownloadHeader BuildDownloadHeader(const CStatisticsSetup& setup, int sub, std::uint32_t clockWord)
{
    DownloadHeader h{};
    const CSubStatisticsSetup* s = setup.GetSubSetup(sub);
    if (clockWord != 0) {
        const double units = static_cast<double>(setup.GetSamplePeriod()) * 1e9 / static_cast<double>(clockWord);
        // The cap comes before the cast because converting a double beyond the 32-bit range is
        // undefined. A period of 5 with clock word 1 gives 5e9 and is capped.
        h[0] = units >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(units);
    }
    const std::uint32_t r = setup.GetSampleRateIndex();
    // Integer division gives 5, 3, 2, 2 for indexes 0 to 3. The guard also keeps r + 1 from
    // wrapping to a zero divisor.
    h[1] = r < 4 ? (r + 5) / (r + 1) : 1;
    if (s) {
        h[2] = static_cast<std::uint32_t>(s->GetSamplingMode());
        h[3] = s->GetTimingFrequencyIndex();
        h[6] = s->GetControlFlags();
        h[7] = s->GetFilterValue();
        h[8] = static_cast<std::uint32_t>(s->GetAddressRangeStart());
        h[9] = static_cast<std::uint32_t>(s->GetAddressRangeStart() >> 32);
        h[10] = static_cast<std::uint32_t>(s->GetAddressRangeEnd());
        h[11] = static_cast<std::uint32_t>(s->GetAddressRangeEnd() >> 32);
    }
    h[4] = 0;
    h[5] = 0x3FF;
    const int bus = setup.GetBusType();
    const std::uint32_t unit = setup.GetTransferRateUnit();
    if (bus == CModelDefinition::kBusPcix || bus == CModelDefinition::kBusPcie)
        h[12] = unit | 0x3C0;
    else if (bus == CModelDefinition::kBusVme)
        h[12] = unit;
    else
        h[12] = unit | setup.GetPciTransferRateWord(0) | setup.GetPciTransferRateWord(1) | 0x30;
    for (int k = 0; k < 4; ++k)
        h[13 + static_cast<std::size_t>(k)] = setup.GetPciXRequesterWord(k);
    h[17] = setup.GetArbiterSelection();
    h[18] = setup.GetArbiterSelection();
    return h;
}

std::vector<std::uint8_t> HeaderBytes(const DownloadHeader& header)
{
    std::vector<std::uint8_t> bytes(header.size() * 4);
    for (std::size_t i = 0; i < header.size(); ++i)
        PutAt(bytes, i * 4, header[i]);
    return bytes;
}

std::vector<std::uint8_t> BuildEventBlock(CStatisticsSetup& setup, int sub, int page)
{
    CSubStatisticsSetup* s = setup.GetSubSetup(sub);
    CStatisticsEventCounter* p = setup.GetEventCounter(sub, page);
    CModelDefinition* m = setup.GetModelDefinition();
    if (!s || !p || !m)
        return {};
    const std::vector<std::uint8_t> truth = p->GetTruthTable();
    std::uint32_t enabled = 0;
    for (int k = 0; k < p->GetCounterCount(); ++k)
        if (p->GetCounter(k)->IsEnabled())
            ++enabled;
    // The mask has one low bit per enabled counter, whatever its position: counters 0 and 2
    // enabled give 3, not 5. Shifting a 32-bit value by 32 is undefined, hence the separate case.
    const std::uint32_t counterMask = enabled >= 32 ? 0xFFFFFFFFu : (1u << enabled) - 1;
    const bool pcie = setup.GetBusType() >= CModelDefinition::kBusPcie;

    struct Record {
        std::vector<std::uint32_t> words;
        std::size_t bytes = 0;
    };
    std::vector<Record> records;
    if (AnyChartShown(*s))
        for (CEventPattern* e : p->GetUsedEvents()) {
            std::size_t size = 0;
            std::vector<std::uint32_t> buffer;
            std::uint32_t kind = 0;
            e->EncodePattern(size, buffer, kind, m->GetPatternWordCount(), m->GetPatternPlaneCount());
            // An event without an encoding gets no record, so the count written later is that of
            // the records, not of the used events.
            if (size == 0 || buffer.empty())
                continue;
            Record r;
            if (pcie) {
                // The selector call gets the words as a writable span, so it runs before the
                // buffer is copied into the record.
                const int flags = m->ExtractPatternSelector(std::span<std::uint32_t>(buffer), 1);
                const std::uint32_t k = setup::PcieComparatorCode(kind);
                const std::uint32_t t = setup::PciePacketClass(e->GetPacketType());
                // Bit 0 of flags puts the packet class into the first word and bit 1 into the
                // second; the comparator code goes into both. With flags 1 the words are t | k and
                // k.
                r.words.push_back(((flags & 1) ? t : 0) | k);
                r.words.push_back(((flags & 2) ? t : 0) | k);
            }
            r.words.insert(r.words.end(), buffer.begin(), buffer.end());
            r.bytes = size + (pcie ? 8 : 0);
            records.push_back(std::move(r));
        }
    // The first record's size is the stride for all. Three records of 40 bytes make a block of 3 *
    // 40 + 256 + 12 = 388 bytes.
    const std::size_t length = records.empty() ? 0 : records[0].bytes;
    const std::size_t truthBytes = 256;
    std::vector<std::uint8_t> block(records.size() * length + truthBytes + 12, 0);
    std::memcpy(block.data(), truth.data(), std::min(truth.size(), truthBytes));
    PutAt(block, truthBytes, counterMask);
    PutAt(block, truthBytes + 4, setup.GetCycleMask());
    PutAt(block, truthBytes + 8, static_cast<std::uint32_t>(records.size()));
    std::size_t at = truthBytes + 12;
    for (const Record& r : records) {
        // Copies no more than the record's stated size, the stride and the words really held; the
        // rest of the slot keeps the zeros of the allocation.
        const std::size_t bytes = std::min(r.bytes, std::min(length, r.words.size() * 4));
        for (std::size_t b = 0; b < bytes; ++b)
            block[at + b] = static_cast<std::uint8_t>(r.words[b / 4] >> (8 * (b % 4)));
        at += length;
    }
    return block;
}

} // namespace stats
