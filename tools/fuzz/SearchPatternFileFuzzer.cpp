// Search pattern files (.spf), read over a list that holds a PCI and a PCI
// Express setup. A file either fails (nothing merged: the list stores the
// same bytes as before) or merges, and the list's stored file reads into a
// new list that stores the same bytes again.

#include "ArchiveRoundTrip.h"

#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "search/CSearchSetupList.h"
#include "search/SearchPatternFile.h"
#include "tests/support/BusModels.h"

#include <cstdlib>
#include <vector>

namespace {

std::vector<CFieldDefinitionArray> Columns(int bus)
{
    CModelDefinition* m = model::GetModelDefinition(bus);
    std::vector<CFieldDefinitionArray> out;
    for (int t = 0; t < (bus == CModelDefinition::kBusPcie ? 41 : 1); ++t) {
        const CFieldDefinitionArray* d = m ? m->GetFieldDefinitions(1, 0, t) : nullptr;
        out.push_back(d ? *d : CFieldDefinitionArray{});
    }
    return out;
}

std::vector<std::uint8_t> Stored(CSearchSetupList& list)
{
    return qbfuzz::Stored([&](plat::Archive& ar) { searchfile::Store(ar, list); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbtest::RegisterBusModels();
    CSearchSetupList list;
    list.GetSearchSetup(0, 0, false, false, true, Columns(0), {});
    list.GetSearchSetup(100, 0, false, true, true, Columns(100), {});
    const std::vector<std::uint8_t> before = Stored(list);
    plat::MemoryStream in(data, size);
    const searchfile::Outcome o = searchfile::Load(in, list);
    if (!o.ok) {
        if (Stored(list) != before)
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> once = Stored(list);
    CSearchSetupList again;
    plat::MemoryStream back(once);
    if (!searchfile::Load(back, again).ok || Stored(again) != once)
        std::abort();
    return 0;
}
