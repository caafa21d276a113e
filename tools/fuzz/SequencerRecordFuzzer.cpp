// Stored sequencer records (inside analyzer setup files): the first byte
// picks the bus, the rest is the record. A record either fails with an
// archive error or reads into a sequencer whose stored form reads back to
// the same bytes.

#include "ArchiveRoundTrip.h"
#include "FuzzSupport.h"
#include "SequencerFuzzOwner.h"

#include "platform/Archive.h"
#include "setup/sequencer/CSequencer.h"

#include <cstdlib>
#include <vector>

namespace {

std::vector<std::uint8_t> Stored(CSequencer& s)
{
    return qbfuzz::Stored([&s](plat::Archive& ar) { s.Serialize(ar); });
}

bool Loaded(CSequencer& s, const std::vector<std::uint8_t>& bytes)
{
    return qbfuzz::Loaded(bytes, [&s](plat::Archive& ar) { s.Serialize(ar); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    qbfuzz::SequencerOwner owner(qbfuzz::kBusTypes[in.U8() % 4]);
    CSequencer sequencer(&owner);
    if (!Loaded(sequencer, in.Rest()))
        return 0;
    const std::vector<std::uint8_t> once = Stored(sequencer);
    CSequencer again(&owner);
    if (!Loaded(again, once) || Stored(again) != once)
        std::abort();
    return 0;
}
