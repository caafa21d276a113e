/*
 * Turns the values of a setup into a trace that can be read sample by sample. LoadSampleTrace
 * picks a recorded file by bus mode, sampling mode and trigger position, checks that its records
 * are there and keeps it open. RecordOf then maps a sample number to a file record by a rotation
 * modulo the record count, and Sample and CopySamples both read through that mapping. Depth,
 * register word 12 and the modes must be set before a load, which replaces both modes with words
 * from the file.
 */
#include "plugins/simulator/AnalyzerHW.h"

#include "plugins/framework/Trace.h"

#include <cstring>

namespace sim {
namespace {

// Indexed by bus mode, sampling mode and trigger column. The null row makes SampleTracePath return
// an empty path, which LoadSampleTrace treats as a failed load.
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
    // A depth of 1000 with word 12 at 501 gives 499 * 100 / 1000 = 49, which selects the middle
    // column.
    const std::uint32_t p = (depth - registers[12]) * 100u / depth;
    return static_cast<std::int32_t>(p);
}

std::uint32_t CAnalyzerHW::SetupTriggerSample() const
{
    if (depth == 0 || registers[12] >= depth)
        return 0;
    // The plain difference would be the depth itself, one past the last sample.
    if (registers[12] == 0)
        return depth - 1;
    return depth - registers[12];
}

std::string CAnalyzerHW::SampleTracePath(const std::string& folder) const
{
    if (!folder.empty() && folder.back() != '/')
        return {};
    if (busMode > 2 || samplingMode > 2)
        return {};
    const std::int32_t p = TriggerPercent();
    // Up to 25 percent takes the first file, 26 to 74 the second, 75 and more the third.
    const int column = p <= 25 ? 0 : p < 75 ? 1 : 2;
    const char* name = kTraceNames[busMode][samplingMode][column];
    return name ? folder + name : std::string();
}

bool CAnalyzerHW::LoadSampleTrace(const std::string& folder)
{
    // Dropped before any check, so no failed load leaves the previous trace readable.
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
    // Asking for the last record shows whether the file really reaches as far as its header
    // claims.
    if (width != kSampleWidth || count == 0 || !trace->RecordData(count - 1)) {
        Trace("CAnalyzerHW: sample trace %s does not hold its records\n", path.c_str());
        return false;
    }
    // Every later read (index lists, sample replies) copies from one buffer.
    trace->LoadSamples();
    busMode = trace->Word(8);
    sampleWidth = width;
    recordedTrigger = trace->Word(20) < count ? trace->Word(20) : 0;
    // Depends on the depth and register word 12 alone, which the load leaves as the setup wrote
    // them.
    triggerSample = SetupTriggerSample();
    timeBase = trace->Word(32);
    samplingMode = trace->Word(36);
    extraWord = trace->Word(40);
    // Moved last, because the words above are still read through trace.
    reader = std::move(trace);
    runState = kCompleted;
    return true;
}

// With 1000 records, the recorded trigger at 200 and the board's at 1500, the shift is (200 + 1000
// - 500) % 1000 = 700, so sample 1500 plays record (500 + 700) % 1000 = 200. Adding n before
// subtracting keeps the unsigned difference from wrapping.
std::uint32_t CAnalyzerHW::RecordOf(std::uint32_t p) const
{
    const std::uint64_t n = reader ? reader->RecordCount() : 0;
    if (n == 0)
        return 0;
    // p - triggerSample + recordedTrigger, taken modulo the record count.
    const std::uint64_t shift = (recordedTrigger + n - triggerSample % n) % n;
    return static_cast<std::uint32_t>((p % n + shift) % n);
}

const std::uint8_t* CAnalyzerHW::Sample(std::uint32_t p) const
{
    return reader ? reader->RecordData(RecordOf(p)) : nullptr;
}

bool CAnalyzerHW::CopySamples(std::uint32_t first, std::uint32_t count, std::uint8_t* out) const
{
    if (!reader)
        return count == 0;
    const std::uint32_t n = reader->RecordCount();
    const std::uint32_t width = sampleWidth;
    while (count) {
        const std::uint32_t record = RecordOf(first);
        // A run stops at the file's end and the next one starts at record 0: 30 samples from
        // record 990 of 1000 go as 10 and then 20.
        const std::uint32_t run = count < n - record ? count : n - record;
        // Records are copied as one piece when the reader can supply them so, otherwise one at a
        // time.
        if (const std::uint8_t* piece = width == reader->RecordSize() ? reader->Samples(record, run) : nullptr) {
            std::memcpy(out, piece, static_cast<std::size_t>(run) * width);
            out += static_cast<std::size_t>(run) * width;
        } else {
            for (std::uint32_t i = 0; i < run; ++i, out += width) {
                const std::uint8_t* sample = reader->RecordData(record + i);
                if (!sample)
                    return false;
                std::memcpy(out, sample, width);
            }
        }
        first += run;
        count -= run;
    }
    return true;
}

} // namespace sim
