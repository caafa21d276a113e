/*
 * Turns generated trace, checker and chart scripts into byte images and writes them below a
 * folder. WriteSimulatorFiles() goes through the three parallel buses, writing for each its
 * traces, one checker text and its charts, and then hands over to WritePcieFiles(). There the
 * chart is counted from one of the traces just built, so the traces come first. The files pass
 * through Write(), and the first failure ends the run, leaving the files already written in place.
 */
#include "tools/simdata/SimDataFiles.h"

#include "platform/Archive.h"
#include "platform/Files.h"
#include "plugins/simulator/StatisticsHW.h"
#include "trace/CTraceFileHeader.h"
#include "trace/CTraceTail.h"
#include "trace/TraceFileFormat.h"
#include "tools/simdata/PcieTraffic.h"

#include <cstring>

namespace simdata {
namespace {

// Writes low byte first by shifting, so the files do not depend on the host's byte order. The four
// bytes from at on must already exist; Append32() makes room before calling.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Append32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, v);
}

// One length byte, then the text without a terminator, so a text may have 255 characters at most.
void AppendCounted(std::vector<std::uint8_t>& out, const char* text)
{
    const std::size_t n = std::strlen(text);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), text, text + n);
}

// The name carries a subfolder such as "PCI/", so the parent is taken from the joined path and
// created if absent. The error pointer may be null.
bool Write(const std::string& folder, const std::string& name, const void* data, std::size_t size,
           std::string* error)
{
    const std::string path = plat::JoinPath(folder, name);
    const std::string parent = plat::FolderOf(path);
    if (!plat::FolderExists(parent) && !plat::MakeFolders(parent)) {
        if (error)
            *error = "cannot create " + parent;
        return false;
    }
    if (!plat::WriteFileAtomic(path, data, size)) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Indexed by bus mode, then chart kind. VME has no third kind; ChartFileName() checks the range
// first, so the null entry never becomes a string.
const char* const kChartNames[3][3] = {
    {"PCI/PciXfer.sch", "PCI/PciStandard.sch", "PCI/PciClock.sch"},
    {"PCIX/PcixXfer.sch", "PCIX/PcixStandard.sch", "PCIX/PcixClock.sch"},
    {"VME/VmeState.sch", "VME/VmeTiming.sch", nullptr},
};

} // namespace

// Joins header, records and tail. The tail is serialized first, into a stream of its own, so that
// its size is known when the output is reserved. The script's times must have as many entries as
// its samples.
std::vector<std::uint8_t> TraceFileImage(const TraceScript& script)
{
    EnsureBusModels();
    const std::uint32_t n = static_cast<std::uint32_t>(script.samples.size());
    TraceHeaderReply_T record;
    record.busType = static_cast<std::uint32_t>(script.busMode);
    record.sampleWidth = kSampleWidth;
    record.traceLength = n;
    record.triggerPosition = script.trigger;
    record.overflowBefore = script.gapBeforeTrigger;
    record.overflowAfter = script.gapAfterTrigger;
    record.clockPeriod = script.timeBase;
    record.samplingMode = static_cast<std::uint32_t>(script.samplingMode);
    record.samplingTriggered = 1;
    CTraceFileHeader header;
    header.Init(&record);   // revision 0.5, saved lines 0 to n - 1, viewed at the trigger

    CTraceTail tail;
    tail.setup.InitForBus(*tracefile::ModelBusType(record.busType), 0);
    // The run values repeat what the header record says: the sampling mode, sequencer 0, and 1 as
    // in samplingTriggered.
    tail.runValue1 = record.samplingMode;
    tail.runValue2 = 0;
    tail.runValue3 = 1;
    plat::MemoryStream stream;
    {
        plat::Archive ar(stream, plat::Archive::Mode::Store);
        tail.Serialize(ar, header);
    }
    const std::vector<std::uint8_t> tailBytes = stream.TakeBytes();

    std::vector<std::uint8_t> out(header.Bytes().begin(), header.Bytes().begin() + header.GetHeaderSize());
    out.reserve(header.GetTailOffset() + tailBytes.size());
    // A record is the 32 sample bytes and the 64-bit running time, low half first: 40 bytes, so
    // 32768 samples take 1310720 bytes.
    for (std::uint32_t p = 0; p < n; ++p) {
        out.insert(out.end(), script.samples[p].begin(), script.samples[p].end());
        const std::uint64_t t = script.times[p];
        Append32(out, static_cast<std::uint32_t>(t));
        Append32(out, static_cast<std::uint32_t>(t >> 32));
    }
    out.insert(out.end(), tailBytes.begin(), tailBytes.end());
    return out;
}

// Each byte stands for eight rules, so BuildCheckerScript() draws its numbers from 48, 72 or 64
// rules.
std::uint32_t CheckerRuleBytes(int busMode) { return busMode == kPci ? 6 : busMode == kPcix ? 9 : 8; }

std::string CheckerFileName(int busMode)
{
    return busMode == kPci ? "PCI/PCI.pcs" : busMode == kPcix ? "PCIX/PCIX.pcs" : "VME/VME.pcs";
}

CheckerScript BuildCheckerScript(int busMode)
{
    CheckerScript s;
    const int rules = static_cast<int>(CheckerRuleBytes(busMode) * 8);
    s.text = "violations of the recorded run\n";   // no number: not a row
    for (int line = 0; line < 24; ++line) {
        std::vector<int> numbers;
        if (line % 5 == 4) {
            s.text += "\n";   // an empty line: not a row
            continue;
        }
        const int count = 1 + line % 3;
        for (int k = 0; k < count; ++k)
            numbers.push_back((line * 7 + k * 13) % rules);
        std::vector<int> taken = numbers;
        if (line == 10) {
            numbers.push_back(400);   // beyond the rule rows: skipped
        }
        std::string text;
        for (int v : numbers) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(v);
        }
        s.text += text + "\n";
        s.rows.push_back(taken);
    }
    return s;
}

std::uint32_t ChartCounterCount(int busMode)
{
    // A negative mode would turn into a huge unsigned value in the cast, so it is answered with 0
    // beforehand.
    return busMode < kPci ? 0 : sim::CStatisticsHW::ModelCounterCount(static_cast<std::uint32_t>(busMode));
}
int ChartKindCount(int busMode) { return busMode == kVme ? 2 : 3; }
std::uint32_t ChartDataOffset(int busMode) { return busMode == kVme ? 794 : 702; }

// Returns an empty name for a bus or kind out of range, for example kind 2 on VME.
std::string ChartFileName(int busMode, int kind)
{
    if (busMode < kPci || busMode > kVme || kind < 0 || kind >= ChartKindCount(busMode))
        return {};
    return kChartNames[busMode][kind];
}

const char kChartStart[] = "STATISTICS CHART DATA START";

// lengthAt is where the start text's length byte goes. With 27 characters and two 32-bit counts
// after it, the first sample begins at lengthAt + 36. The counter count is taken from
// chart.counters, not from the samples, so each sample must hold exactly that many values.
std::vector<std::uint8_t> ChartImageAt(std::size_t lengthAt, const ChartScript& chart)
{
    std::vector<std::uint8_t> out(lengthAt, 0);
    AppendCounted(out, kChartStart);
    Append32(out, chart.counters);
    Append32(out, static_cast<std::uint32_t>(chart.samples.size()));
    for (const auto& sample : chart.samples)
        for (std::uint64_t v : sample) {
            Append32(out, static_cast<std::uint32_t>(v));
            Append32(out, static_cast<std::uint32_t>(v >> 32));
        }
    AppendCounted(out, "STATISTICS CHART DATA END");
    return out;
}

// Eight bus and sampling mode pairs (3 + 3 + 2) with three trigger positions each make the 24
// traces.
bool WriteSimulatorFiles(const std::string& folder, const Options& options, std::string* error)
{
    for (int bus = kPci; bus <= kVme; ++bus) {
        for (int mode = 0; mode < SamplingModeCount(bus); ++mode)
            for (int trigger : {kTriggerStart, kTriggerMiddle, kTriggerEnd}) {
                const auto image = TraceFileImage(BuildTraceScript(bus, mode, trigger, options.traceSamples));
                if (!Write(folder, TraceFileName(bus, mode, trigger), image.data(), image.size(), error))
                    return false;
            }
        const CheckerScript checker = BuildCheckerScript(bus);
        if (!Write(folder, CheckerFileName(bus), checker.text.data(), checker.text.size(), error))
            return false;
        for (int kind = 0; kind < ChartKindCount(bus); ++kind) {
            // These charts take parallelChartSamples; chartSamples applies to the PCI Express
            // chart alone.
            const auto image = ChartFileImage(bus, BuildChartScript(bus, kind, options.parallelChartSamples));
            if (!Write(folder, ChartFileName(bus, kind), image.data(), image.size(), error))
                return false;
        }
    }
    return WritePcieFiles(folder, options, error);
}

// Builds one trace per trigger position and keeps the early one for the chart, so that the chart's
// counters match packets the board really plays.
bool WritePcieFiles(const std::string& folder, const Options& options, std::string* error)
{
    PcieTrace served;   // the trace the board serves first (x4)
    for (int trigger : {kPcieTriggerEarly, kPcieTriggerMiddle, kPcieTriggerLate}) {
        PcieTrafficOptions o;
        o.trigger = trigger;
        o.width = PcieTraceFileWidth(trigger);
        o.packets = options.pciePackets;
        // Odd-word starts are asked for only when the raw trace memory form is written.
        o.oddStarts = options.pcieRaw;
        PcieTrace trace = BuildPcieTrace(o);
        const auto image = options.pcieRaw ? PcieRawTraceImage(trace) : PcieTraceFileImage(trace);
        if (!Write(folder, PcieTraceFileName(trigger), image.data(), image.size(), error))
            return false;
        // Moved only after the image is made and written, since trace is not to be used
        // afterwards. If the early trigger were dropped from the list, the chart would be counted
        // from an empty trace.
        if (trigger == kPcieTriggerEarly)
            served = std::move(trace);
    }
    // The board asks for "PCIE/PCIe.pcs"; the folder is spelled as the traces'.
    const PcieCheckerScript checker = BuildPcieCheckerScript();
    if (!Write(folder, "PCIe/PCIe.pcs", checker.text.data(), checker.text.size(), error))
        return false;
    // The statistics chart counts that trace.
    const auto chart = PcieChartFileImage(BuildPcieChartScript(served, options.chartSamples));
    return Write(folder, PcieChartFileName(), chart.data(), chart.size(), error);
}

} // namespace simdata
