/*
 * Writes and reads the chart file and hands what was read to a document. Both StoreChartFile forms
 * go through StoreBody, which fixes the order of the parts. LoadChartFile follows that order, with
 * branches for the older minor versions, checks counts against the bytes left before allocating,
 * and at the end matches the samples to the setup. ApplyChartFile is a separate step, so a refusal
 * is thrown before a document is changed.
 */
#include "chart/doc/StatisticsChartFile.h"

#include "chart/doc/ChartFileError.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "setup/analyzer/SetupFileError.h"

#include <string>

namespace chartdoc {

namespace {

[[noreturn]] void Refuse(const std::string& why)
{
    throw ChartFileError(std::string(kFailedToOpenText) + "\n" + why);
}

void StoreSamples(plat::Archive& ar, const std::vector<Sample>& samples)
{
    // No length is stored per sample, so each must hold exactly the counter count written before
    // them, or the reader splits the run in the wrong places.
    for (const Sample& s : samples)
        ar.Write(s.data(), s.size() * sizeof(std::uint64_t));
}

void StoreSetup(plat::Archive& ar, const CStatisticsSetup& setup)
{
    CStatisticsSetup copy(setup);
    copy.Serialize(ar);
}

void LoadSetup(plat::Archive& ar, CStatisticsSetup& setup)
{
    // Both errors become ChartFileError; LoadChartFile has no handler for SetupFileError, which
    // would otherwise pass straight through to its caller.
    try {
        setup.Serialize(ar);
    } catch (const setup::SetupFileError& e) {
        Refuse(e.what());
    } catch (const plat::ArchiveError&) {
        Refuse("The statistics setup of the file is cut short.");
    }
}

std::uint32_t U32(plat::Archive& ar)
{
    std::uint32_t v = 0;
    ar >> v;
    return v;
}

std::int32_t I32(plat::Archive& ar)
{
    std::int32_t v = 0;
    ar >> v;
    return v;
}

void StoreBody(plat::Archive& ar, std::uint32_t minor, const std::vector<ChartViewRecord>& views, std::int32_t sub,
               std::int32_t page, std::uint32_t n, const std::vector<Sample>& samples, const CStatisticsSetup& setup)
{
    ar.WriteString(kChartFileHeader);
    ar << std::uint32_t{1} << minor << static_cast<std::uint32_t>(views.size());
    for (const ChartViewRecord& v : views)
        v.Store(ar);
    ar << sub << page;
    if (minor >= 3)
        ar.WriteString(kChartDataStart);
    ar << n << static_cast<std::uint32_t>(samples.size());
    StoreSamples(ar, samples);
    if (minor >= 3)
        ar.WriteString(kChartDataEnd);
    StoreSetup(ar, setup);
}

} // namespace

void StoreChartFile(plat::Archive& ar, const std::vector<ChartViewRecord>& views, const CStatisticsSamples& doc)
{
    StoreBody(ar, 3, views, doc.GetSubSetupIndex(), doc.GetCounterPageIndex(), doc.GetCounterCount(), doc.GetSamples(),
              doc.GetSetup());
}

void StoreChartFile(plat::Archive& ar, const ChartFileContents& c)
{
    // Any minor below 3 is written as 2, even 1, because StoreBody puts the setup last and the 1.1
    // layout has it right after the views.
    StoreBody(ar, c.minor >= 3 ? 3 : 2, c.views, c.subSetup, c.counterPage, c.counterCount, c.samples, c.setup);
}

ChartFileContents LoadChartFile(plat::Archive& ar)
{
    ChartFileContents c;
    try {
        if (ar.ReadString() != kChartFileHeader)
            throw ChartFileError(kNotAChartFileText);
        c.major = U32(ar);
        c.minor = U32(ar);
    } catch (const ChartFileError&) {
        throw;
    } catch (const plat::ArchiveError&) {
        // Running out of bytes this early is taken as a foreign file, not as a chart file cut
        // short.
        throw ChartFileError(kNotAChartFileText);
    }
    // Major 0 passes: 0.2 loads like 1.2, while 1.0 and 2.1 are refused.
    if (c.major > 1 || c.minor == 0)
        throw ChartFileError(kBetaVersionText);
    if (c.minor > 3)
        throw ChartFileError(kUnknownVersionText);
    try {
        const std::uint32_t v = U32(ar);
        if (v > kMaxChartViews)
            Refuse("The file names more than 64 chart views.");
        // Checked before the reserve: 3 views need 276 bytes left in the archive.
        if (std::uint64_t{v} * ChartViewRecord::kBytes > ar.Remaining())
            Refuse("The file names more chart views than it holds.");
        c.views.reserve(v);
        for (std::uint32_t j = 0; j < v; ++j)
            c.views.push_back(ChartViewRecord::Load(ar));
        // Version 1.1 keeps the setup here; 1.2 and 1.3 keep it after the samples.
        if (c.minor == 1)
            LoadSetup(ar, c.setup);
        c.subSetup = I32(ar);
        c.counterPage = I32(ar);
        // The marker is read to step over it; its text is not compared.
        if (c.minor >= 3)
            ar.ReadString();
        c.counterCount = U32(ar);
        const std::uint32_t s = U32(ar);
        if (s != 0 && c.counterCount == 0)
            Refuse("The samples of the file hold no counters.");
        // Both counts come from the file: the product is checked without
        // overflowing, and nothing is allocated for a file without samples.
        const std::uint64_t sampleBytes = std::uint64_t{c.counterCount} * sizeof(std::uint64_t);
        // sampleBytes cannot be 0 in the division, as samples without counters were refused above.
        // With 10 counters and 800 bytes left, 10 samples pass and 11 are refused.
        if (s != 0 && (sampleBytes > ar.Remaining() || s > ar.Remaining() / sampleBytes))
            Refuse("The file names more samples than it holds.");
        if (s != 0)
            c.samples.assign(s, Sample(c.counterCount));
        for (Sample& sample : c.samples)
            ar.Read(sample.data(), sample.size() * sizeof(std::uint64_t));
        if (c.minor >= 3)
            ar.ReadString();
        if (c.minor >= 2)
            LoadSetup(ar, c.setup);
    } catch (const ChartFileError&) {
        throw;
    } catch (const plat::ArchiveError&) {
        Refuse("The file is cut short.");
    }
    const CModelDefinition* model = c.setup.GetModelDefinition();
    const auto* defs = model ? model->GetStatisticsCounterDefinitions() : nullptr;
    if (!defs || defs->size() != c.counterCount)
        Refuse("The samples do not hold the counters of the bus of the statistics setup.");
    const int subs = c.setup.GetSubSetupCount();
    if (c.subSetup < 0 || c.subSetup >= subs)
        Refuse("The file names a sub-setup that its statistics setup does not hold.");
    return c;
}

void ApplyChartFile(const ChartFileContents& c, CStatisticsSamples& doc)
{
    doc.Clear();
    doc.SetLive(false);
    // The setup goes in before IsAccumulating is asked, since the answer decides whether the
    // stored samples are converted.
    doc.SetStatisticsSetup(c.setup, c.subSetup, c.counterPage);
    const std::vector<Sample> samples = doc.IsAccumulating() ? CStatisticsSamples::ToPerInterval(c.samples) : c.samples;
    for (const Sample& s : samples)
        doc.AddSample(s);
    doc.SetPlayPosition(0);
}

} // namespace chartdoc
