// Setup files (.stp) and setup template files: the first byte picks a file
// (even) or a template read over a new setup of a bus (odd), the rest is the
// file. A file either fails with an archive error and leaves the targets
// unchanged, or reads into a setup whose stored file reads back to the same
// bytes.

#include "ArchiveRoundTrip.h"
#include "FuzzSupport.h"
#include "SequencerFuzzOwner.h"

#include "platform/Archive.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/SetupFile.h"

#include <cstdlib>
#include <functional>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t pick = in.U8();
    qbfuzz::SequencerOwner models(0);   // registers the bus models, silences prompts
    CSetup setup;
    setup.InitForBus(qbfuzz::kBusTypes[(pick >> 1) % 4], 0);
    CSetupViewState view(setup.GetSubSetupCount());
    auto storeFile = [&](plat::Archive& ar) { setup::StoreSetupFile(ar, setup, view); };
    const std::vector<std::uint8_t> before = qbfuzz::Stored(storeFile);
    const std::vector<std::uint8_t> bytes = in.Rest();
    if (pick & 1) {
        if (!qbfuzz::Loaded(bytes, [&](plat::Archive& ar) { setup::LoadTemplateFile(ar, setup); })) {
            if (qbfuzz::Stored(storeFile) != before)
                std::abort();
            return 0;
        }
    } else if (!qbfuzz::Loaded(bytes, [&](plat::Archive& ar) { setup::LoadSetupFile(ar, setup, view); })) {
        if (qbfuzz::Stored(storeFile) != before)
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> once = qbfuzz::Stored(storeFile);
    CSetup again;
    CSetupViewState againView;
    if (!qbfuzz::Loaded(once, [&](plat::Archive& ar) { setup::LoadSetupFile(ar, again, againView); }))
        std::abort();
    if (qbfuzz::Stored([&](plat::Archive& ar) { setup::StoreSetupFile(ar, again, againView); }) != once)
        std::abort();
    return 0;
}
