/*
 * Keeps one model pointer per supported bus in an atomic array, with Slot translating the sparse
 * bus codes into array positions for both storing and loading.
 */
#include "model/ModelRegistry.h"

#include "model/CModelDefinition.h"

#include <array>
#include <atomic>

namespace model {
namespace {

// Slot of a bus type, or -1.
int Slot(int busType)
{
    switch (busType) {
    case CModelDefinition::kBusPci: return 0;
    case CModelDefinition::kBusPcix: return 1;
    case CModelDefinition::kBusVme: return 2;
    case CModelDefinition::kBusPcie: return 3;
    // Both callers test for -1 before indexing.
    default: return -1;
    }
}

std::array<std::atomic<CModelDefinition*>, 4>& Models()
{
    // A local static exists from its first use, so registration also works during static
    // initialisation of other files.
    static std::array<std::atomic<CModelDefinition*>, 4> models{};
    return models;
}

} // namespace

void RegisterModelDefinition(int busType, CModelDefinition* definition)
{
    const int slot = Slot(busType);
    if (slot >= 0)
        Models()[static_cast<std::size_t>(slot)].store(definition);
}

CModelDefinition* GetModelDefinition(int busType)
{
    const int slot = Slot(busType);
    return slot >= 0 ? Models()[static_cast<std::size_t>(slot)].load() : nullptr;
}

} // namespace model
