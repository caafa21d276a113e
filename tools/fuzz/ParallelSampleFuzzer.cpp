// A sample of any content through every field of the PCI, PCI-X and VME
// models' trace tables in every sampling mode, with a previous sample (the
// rest of the input, possibly short) as the related record.

#include "FuzzSupport.h"
#include "FieldSweep.h"

#include "model/parallel/CPCIModelDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/vme/CVMEModelDefinition.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<std::uint32_t> Words(const std::vector<std::uint8_t>& bytes, std::size_t count)
{
    std::vector<std::uint32_t> w(count, 0);
    if (!bytes.empty() && count) std::memcpy(w.data(), bytes.data(), std::min(bytes.size(), count * 4));
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CPCIModelDefinition pci;
    static CPCIXModelDefinition pcix;
    static CVMEModelDefinition vme;
    static CModelDefinition* const models[] = {&pci, &pcix, &vme};

    qbfuzz::FuzzInput in(data, size);
    CModelDefinition& model = *models[in.U8() % 3];
    const std::uint32_t factor = in.U32();
    const std::size_t count = static_cast<std::size_t>(model.GetSampleWordCount());
    // A sample as the trace holds it (whole record) and a previous one,
    // which may come short (bits past its end read as 0).
    const std::vector<std::uint32_t> sample = Words(in.Bytes(count * 4), count);
    const std::vector<std::uint8_t> rest = in.Rest();
    const std::vector<std::uint32_t> previous = Words(rest, std::min(count, rest.size() / 4));
    // The trace tables (list and waveform) show sample values; the event
    // table's definitions edit patterns and are never given a sample.
    qbfuzz::FormatEveryField(model, {1, 2}, 3, 0, SampleWords(sample), SampleWords(previous), nullptr, factor);
    return 0;
}
