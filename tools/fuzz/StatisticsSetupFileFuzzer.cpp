// Statistics setup files (.ssp) and statistics template files: the first
// byte picks a file (even) or a template read over a new statistics setup
// of a bus (odd), the rest is the file. A file either fails with an archive
// error and leaves the targets unchanged, or reads into a setup whose stored
// file reads back to the same bytes.

#include "ArchiveRoundTrip.h"
#include "FuzzSupport.h"

#include "platform/Archive.h"
#include "statistics/model/CStatisticsSetup.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "tests/support/BusModels.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const int kBusTypes[] = {0, 1, 3, 100};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbtest::RegisterBusModels();
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t pick = in.U8();
    CStatisticsSetup setup;
    setup.InitForBus(kBusTypes[(pick >> 1) % 4], 0);
    CStatisticsViewState view;
    auto storeFile = [&](plat::Archive& ar) { stats::StoreSetupFile(ar, setup, view); };
    const std::vector<std::uint8_t> before = qbfuzz::Stored(storeFile);
    const std::vector<std::uint8_t> bytes = in.Rest();
    const bool loaded = (pick & 1) ? qbfuzz::Loaded(bytes, [&](plat::Archive& ar) { stats::LoadTemplateFile(ar, setup); })
                                   : qbfuzz::Loaded(bytes, [&](plat::Archive& ar) { stats::LoadSetupFile(ar, setup, view); });
    if (!loaded) {
        if (qbfuzz::Stored(storeFile) != before)
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> once = qbfuzz::Stored(storeFile);
    CStatisticsSetup again;
    CStatisticsViewState againView;
    if (!qbfuzz::Loaded(once, [&](plat::Archive& ar) { stats::LoadSetupFile(ar, again, againView); }))
        std::abort();
    if (qbfuzz::Stored([&](plat::Archive& ar) { stats::StoreSetupFile(ar, again, againView); }) != once)
        std::abort();
    return 0;
}
