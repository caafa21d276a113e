/*
 * Gives the search tests ready-made setups on top of the registered bus models. Model registers
 * the models and looks one up, Columns reads that model's column lists, and MakeSetup feeds them
 * to a new setup's Init. FieldIndex then finds a field by name, so tests need not rely on column
 * positions.
 */
#pragma once
// Setups over the registered bus models for the search tests.

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "tests/support/BusModels.h"

#include <memory>
#include <vector>

namespace searchtest {

inline CModelDefinition* Model(int bus)
{
    // Registration comes before the lookup on every call, so no test has to do it first.
    qbtest::RegisterBusModels();
    return model::GetModelDefinition(bus);
}

// The alphanumeric columns of the bus: table 1 (per packet type on PCI Express).
inline std::vector<CFieldDefinitionArray> Columns(int bus, int samplingMode = 0)
{
    CModelDefinition* m = Model(bus);
    std::vector<CFieldDefinitionArray> out;
    const int types = bus == CModelDefinition::kBusPcie ? CSearchSetup::kPacketTypeSlots : 1;
    for (int t = 0; t < types; ++t) {
        const CFieldDefinitionArray* d = m->GetFieldDefinitions(1, samplingMode, t);
        // A packet type without columns still gets an empty list, which keeps the index in the
        // result equal to the packet type.
        out.push_back(d ? *d : CFieldDefinitionArray{});
    }
    return out;
}

inline std::unique_ptr<CSearchSetup> MakeSetup(int bus, int samplingMode = 0, bool waveform = false,
                                               std::uint32_t capabilities = 0)
{
    auto s = std::make_unique<CSearchSetup>();
    s->Init(bus, samplingMode, Columns(bus, samplingMode), waveform, capabilities);
    return s;
}

inline int FieldIndex(const CSearchEventPattern& p, const std::string& name)
{
    for (int i = 0; i < p.GetFieldCount(); ++i)
        if (p.GetField(i)->GetName() == name)
            return i;
    // The first field with the name wins. Callers must rule out -1 before using the result as an
    // index.
    return -1;
}

} // namespace searchtest
