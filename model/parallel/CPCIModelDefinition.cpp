/*
 * Supplies the PCI part of a parallel-bus model: constant row tables go in, and field, counter and
 * chart definitions come out in one table set shared by the objects of the class. The constructor
 * gives the base that set, sets the bus names and then asks for the tables; the base keeps track
 * of whether this object holds them. During a build, Create turns one row into a field object of
 * the class the row names.
 */
#include "model/parallel/CPCIModelDefinition.h"

#include "model/CBEFieldDefinition.h"
#include "model/CBinFieldDefinition.h"
#include "model/CCBEFieldDefinition.h"
#include "model/CDecodeFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "model/CTimeFieldDefinition.h"
#include "model/CWaitFieldDefinition.h"
#include "model/ParallelBusTables.h"
#include "model/parallel/CPCIADFieldDefinition.h"
#include "model/parallel/CPCIAdrFieldDefinition.h"
#include "model/parallel/CPCICommandFieldDefinition.h"
#include "model/parallel/CPCIDataFieldDefinition.h"
#include "model/parallel/CPCIStateFieldDefinition.h"
#include "model/parallel/FieldFactory.h"
#include "model/parallel/ParallelStatistics.h"
#include "model/parallel/PciFieldTable.h"
#include "model/parallel/PciSamplePatternMap.h"
#include "model/parallel/PciStatisticsTable.h"
#include "model/services/PciStatisticsEmulation.h"
#include "model/services/ProtocolRuleTree.h"
#include "platform/Text.h"

#include <memory>

#include <span>
#include <stdexcept>
#include <vector>

namespace {

// The set is constructed while the first model's constructor is running, so it is destroyed after
// that model even when the model is a static object, and the release in the base destructor still
// finds it.
CParallelModelTables& PciTables()
{
    static CParallelModelTables tables(3);
    return tables;
}

CFieldDefinition* Create(const fieldset::Item& it)
{
    using fieldset::Make;
    using pci::FieldClass;
    // The number is checked before it indexes the list table; Trigger is the highest one accepted.
    if (it.mnemonics < 0 || it.mnemonics > static_cast<int>(pci::MnemonicList::Trigger))
        throw std::logic_error("PCI field set: unknown mnemonic list");
    const CMnemonicFieldValueArray m = fieldset::Mnemonics(pci::kMnemonicLists[it.mnemonics]);
    // The class number arrives as a plain int, so a value without a case is possible; it falls out
    // of the switch to the throw below instead of giving a null field.
    switch (static_cast<FieldClass>(it.cls)) {
    case FieldClass::PCIStateFieldDefinition: return Make<CPCIStateFieldDefinition>(it, m);
    case FieldClass::BinFieldDefinition: return Make<CBinFieldDefinition>(it, m);
    case FieldClass::TimeFieldDefinition: return Make<CTimeFieldDefinition>(it, m);
    case FieldClass::PCIAdrFieldDefinition: return Make<CPCIAdrFieldDefinition>(it, m);
    case FieldClass::PCIDataFieldDefinition: return Make<CPCIDataFieldDefinition>(it, m);
    case FieldClass::PCIADFieldDefinition: return Make<CPCIADFieldDefinition>(it, m);
    case FieldClass::PCICommandFieldDefinition: return Make<CPCICommandFieldDefinition>(it, m);
    case FieldClass::BEFieldDefinition: return Make<CBEFieldDefinition>(it, m);
    case FieldClass::CBEFieldDefinition: return Make<CCBEFieldDefinition>(it, m);
    case FieldClass::MnemonicFieldDefinition: return Make<CMnemonicFieldDefinition>(it, m);
    case FieldClass::DecodeFieldDefinition: return Make<CDecodeFieldDefinition>(it, m);
    case FieldClass::WaitFieldDefinition: return Make<CWaitFieldDefinition>(it, m);
    }
    throw std::logic_error("PCI field set: unknown field class");
}

} // namespace

// The base hands 228 back as the status byte position and 247 as the status byte mask.
CPCIModelDefinition::CPCIModelDefinition()
    : CParallelModelDefinition(PciTables(), pci::SamplePatternMap(), 228, 247,
                               std::make_unique<services::PciStatisticsEmulation>(false),
                               services::PciProtocolRules())
{
    SetParallelBus("PCI", "PCI", kBusPci);
    // A virtual call made in a constructor runs this class's own version, so an override in a
    // class derived from this one would not be reached here.
    BuildFieldDefinitions();
}

int CPCIModelDefinition::BuildFieldDefinitions()
{
    return AcquireTables([](CParallelModelTables& tables) {
        BuildFieldSet(tables);
        // The field set is built before the counters, and the counter builder's 1 becomes the
        // result of the whole build.
        return BuildStatisticsCounters(tables);
    });
}

void CPCIModelDefinition::BuildFieldSet(CParallelModelTables& tables)
{
    fieldset::BuildFieldSet(tables, std::span(pci::kFieldRows, pci::kFieldRowCount),
                            std::span(pci::kFieldRuns, pci::kFieldRunCount),
                            static_cast<int>(pci::FieldClass::BinFieldDefinition), tables.ModeCount(),
                            std::span(pci::kRelatedLists, pci::kRelatedListCount), Create);
}

int CPCIModelDefinition::BuildStatisticsCounters(CParallelModelTables& tables)
{
    fieldset::BuildStatistics(tables, std::span<const pci::CounterRow>(pci::kCounterRows, pci::kCounterRowCount),
                              std::span<const pci::ChartRow>(pci::kChartRows, pci::kChartRowCount));
    return 1;
}
