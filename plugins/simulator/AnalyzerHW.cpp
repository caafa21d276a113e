#include "plugins/simulator/AnalyzerHW.h"

#include "plugins/framework/Trace.h"

namespace sim {
namespace {

const char* const kTraceNames[3][3][3] = {
    {{"PCI/pci_transfer_0.trc", "PCI/pci_transfer_50.trc", "PCI/pci_transfer_100.trc"},
     {"PCI/pci_standard_0.trc", "PCI/pci_standard_50.trc", "PCI/pci_standard_100.trc"},
     {"PCI/pci_clock_0.trc", "PCI/pci_clock_50.trc", "PCI/pci_clock_100.trc"}},
    {{"PCIX/pcix_transfer_0.trc", "PCIX/pcix_transfer_50.trc", "PCIX/pcix_transfer_100.trc"},
     {"PCIX/pcix_standard_0.trc", "PCIX/pcix_standard_50.trc", "PCIX/pcix_standard_100.trc"},
     {"PCIX/pcix_clock_0.trc", "PCIX/pcix_clock_50.trc", "PCIX/pcix_clock_100.trc"}},
    {{"VME/vme_state_0.trc", "VME/vme_state_50.trc", "VME/vme_state_100.trc"},
     {"VME/vme_timing_0.trc", "VME/vme_timing_50.trc", "VME/vme_timing_100.trc"},
     {nullptr, nullptr, nullptr}},
};

} // namespace

std::int32_t CAnalyzerHW::TriggerPercent() const
{
    if (depth == 0)
        return 0;
    const std::uint32_t p = (depth - registers[12]) * 100u / depth;
    return static_cast<std::int32_t>(p);
}

std::string CAnalyzerHW::SampleTracePath(const std::string& folder) const
{
    if (!folder.empty() && folder.back() != '/')
        return {};
    if (busMode > 2 || samplingMode > 2)
        return {};
    const std::int32_t p = TriggerPercent();
    const int column = p <= 25 ? 0 : p < 75 ? 1 : 2;
    const char* name = kTraceNames[busMode][samplingMode][column];
    return name ? folder + name : std::string();
}

bool CAnalyzerHW::LoadSampleTrace(const std::string& folder)
{
    reader.reset();
    runState = kTraceEmpty;
    if (depth == 0) {
        Trace("CAnalyzerHW: no trace depth\n");
        return false;
    }
    const std::string path = SampleTracePath(folder);
    if (path.empty())
        return false;
    auto trace = std::make_unique<CKvt715Trace>(path);
    if (!trace->Open() || !trace->ReadHeader()) {
        Trace("CAnalyzerHW: cannot read sample trace %s\n", path.c_str());
        return false;
    }
    const std::uint32_t width = trace->RecordSize();
    const std::uint32_t count = trace->RecordCount();
    if (width != kSampleWidth || count == 0 || !trace->RecordData(count - 1)) {
        Trace("CAnalyzerHW: sample trace %s does not hold its records\n", path.c_str());
        return false;
    }
    // Every later read (index lists, sample replies) copies from one buffer.
    trace->LoadSamples();
    busMode = trace->Word(8);
    sampleWidth = width;
    depth = count;
    triggerSample = trace->Word(20);
    timeBase = trace->Word(32);
    samplingMode = trace->Word(36);
    extraWord = trace->Word(40);
    reader = std::move(trace);
    runState = kCompleted;
    return true;
}

} // namespace sim
