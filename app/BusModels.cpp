/*
 * Creates the bus model definitions and enters each in the model registry under its bus type.
 */
#include "app/BusModels.h"

#include "model/ModelRegistry.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/vme/CVMEModelDefinition.h"

namespace app {

void RegisterBusModels()
{
    // Static because the registry is handed their addresses, which must outlive this call; a
    // repeated call registers the same objects again.
    static CPCIModelDefinition pci;
    static CPCIXModelDefinition pcix;
    static CVMEModelDefinition vme;
    static CPCIeModelDefinition pcie;
    model::RegisterModelDefinition(CModelDefinition::kBusPci, &pci);
    model::RegisterModelDefinition(CModelDefinition::kBusPcix, &pcix);
    model::RegisterModelDefinition(CModelDefinition::kBusVme, &vme);
    model::RegisterModelDefinition(CModelDefinition::kBusPcie, &pcie);
}

} // namespace app
