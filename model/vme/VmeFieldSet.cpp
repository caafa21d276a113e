/*
 * Turns the constant VME tables into field definition objects, counters and charts inside the
 * model tables. BuildFieldSet passes the rows, runs and related lists to the shared builder
 * together with Create, which picks the C++ class and mnemonic list for an item. Nothing is
 * decoded here: the tables supply the data, and the created classes do the formatting.
 */
#include "model/vme/VmeFieldSet.h"

#include "model/CBinFieldDefinition.h"
#include "model/CHexFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "model/CTimeFieldDefinition.h"
#include "model/parallel/CParallelModelTables.h"
#include "model/parallel/FieldFactory.h"
#include "model/parallel/ParallelStatistics.h"
#include "model/vme/CVME2eSSTBinFieldDefinition.h"
#include "model/vme/CVME2eSSTXferFieldDefinition.h"
#include "model/vme/CVMEA310FieldDefinition.h"
#include "model/vme/CVMEAdrFieldDefinition.h"
#include "model/vme/CVMEAmXamFieldDefinition.h"
#include "model/vme/CVMECycleFieldDefinition.h"
#include "model/vme/CVMEDataFieldDefinition.h"
#include "model/vme/CVMEDsToDataFieldDefinition.h"
#include "model/vme/CVMESizeFieldDefinition.h"
#include "model/vme/CVme2eHexFieldDefinition.h"
#include "model/vme/VmeFieldTable.h"
#include "model/vme/VmeStatisticsTable.h"

#include <span>
#include <stdexcept>

namespace vme {

namespace {

// Maps the class number of an item to a concrete type. A new FieldClass value needs a case here as
// well as its table rows, or building an item of that class ends in the exception at the bottom.
CFieldDefinition* Create(const fieldset::Item& it)
{
    using fieldset::Make;
    // The index is checked before it reaches the array: with the 12 lists of the table, 0 to 11
    // pass, and -1 or 12 throws.
    if (it.mnemonics < 0 || static_cast<std::size_t>(it.mnemonics) >= kMnemonicListCount)
        throw std::logic_error("VME field set: unknown mnemonic list");
    // The number is a plain position in kMnemonicLists, so the order of that table matters: entry
    // 0 is the empty list for fields without names, and entry 4 holds the AM/XAM names.
    const CMnemonicFieldValueArray m = fieldset::Mnemonics(kMnemonicLists[it.mnemonics]);
    switch (static_cast<FieldClass>(it.cls)) {
    case FieldClass::BinFieldDefinition: return Make<CBinFieldDefinition>(it, m);
    case FieldClass::HexFieldDefinition: return Make<CHexFieldDefinition>(it, m);
    case FieldClass::MnemonicFieldDefinition: return Make<CMnemonicFieldDefinition>(it, m);
    case FieldClass::TimeFieldDefinition: return Make<CTimeFieldDefinition>(it, m);
    case FieldClass::Vme2eHexFieldDefinition: return Make<CVme2eHexFieldDefinition>(it, m);
    case FieldClass::VME2eSSTBinFieldDefinition: return Make<CVME2eSSTBinFieldDefinition>(it, m);
    case FieldClass::VME2eSSTXferFieldDefinition: return Make<CVME2eSSTXferFieldDefinition>(it, m);
    case FieldClass::VMEA310FieldDefinition: return Make<CVMEA310FieldDefinition>(it, m);
    case FieldClass::VMEAdrFieldDefinition: return Make<CVMEAdrFieldDefinition>(it, m);
    case FieldClass::VMEAmXamFieldDefinition: return Make<CVMEAmXamFieldDefinition>(it, m);
    case FieldClass::VMECycleFieldDefinition: return Make<CVMECycleFieldDefinition>(it, m);
    case FieldClass::VMEDataFieldDefinition: return Make<CVMEDataFieldDefinition>(it, m);
    case FieldClass::VMEDsToDataFieldDefinition: return Make<CVMEDsToDataFieldDefinition>(it, m);
    case FieldClass::VMESizeFieldDefinition: return Make<CVMESizeFieldDefinition>(it, m);
    }
    // Reached only when the number matches no case, since every case returns.
    throw std::logic_error("VME field set: unknown field class");
}

} // namespace

int BuildFieldSet(CParallelModelTables& tables)
{
    // The rows of kFieldRuns hold no class, so the one for plain binary fields is passed beside
    // them. The table sizes come from the counts defined with the arrays, so added rows are picked
    // up without a change here.
    fieldset::BuildFieldSet(tables, std::span(kFieldRows, kFieldRowCount), std::span(kFieldRuns, kFieldRunCount),
                            static_cast<int>(FieldClass::BinFieldDefinition), kModeCount,
                            std::span(kRelatedLists, kRelatedListCount), Create);
    fieldset::BuildStatistics(tables, std::span(kCounterRows, kCounterRowCount), std::span(kChartRows, kChartRowCount));
    return 1;
}

} // namespace vme
