/*
 * Fills the PCI-X model tables from static row data. BuildFieldSet hands the field rows, the runs
 * of numbered signals and the related-field lists to the shared builder, together with Create as
 * the callback that picks the C++ class for an item. The counters and charts are built in a second
 * call, after the fields. A new field class needs an enumerator, a case in Create and a row that
 * names it.
 */
#include "model/pcix/PcixFieldSet.h"

#include "model/CBEFieldDefinition.h"
#include "model/CBinFieldDefinition.h"
#include "model/CCBEFieldDefinition.h"
#include "model/CCommandFieldDefinition.h"
#include "model/CDecodeFieldDefinition.h"
#include "model/CTimeFieldDefinition.h"
#include "model/CWaitFieldDefinition.h"
#include "model/parallel/CParallelModelTables.h"
#include "model/pcix/CAttrBEFieldDefinition.h"
#include "model/pcix/CBCMFieldDefinition.h"
#include "model/pcix/CByteCntFieldDefinition.h"
#include "model/pcix/CCmdDwordFieldDefinition.h"
#include "model/pcix/CCompIDFieldDefinition.h"
#include "model/pcix/CNSFieldDefinition.h"
#include "model/pcix/CPCIXADFieldDefinition.h"
#include "model/pcix/CPCIXAdrFieldDefinition.h"
#include "model/pcix/CPCIXDataFieldDefinition.h"
#include "model/pcix/CPCIXStateFieldDefinition.h"
#include "model/pcix/CROFieldDefinition.h"
#include "model/pcix/CReqIDFieldDefinition.h"
#include "model/pcix/CSCEFieldDefinition.h"
#include "model/pcix/CSCMFieldDefinition.h"
#include "model/pcix/CSCMsgClassFieldDefinition.h"
#include "model/pcix/CSCMsgFieldDefinition.h"
#include "model/pcix/CSCRemByteCntFieldDefinition.h"
#include "model/pcix/CTagFieldDefinition.h"
#include "model/parallel/FieldFactory.h"
#include "model/parallel/ParallelStatistics.h"
#include "model/pcix/PcixFieldTable.h"
#include "model/pcix/PcixStatisticsTable.h"

#include <span>
#include <stdexcept>

namespace pcix {

namespace {

// Makes the definition object for one item. The class follows the row's cls number and not its
// name: of the two CmdDWORD rows, 145 gets CCmdDwordFieldDefinition and 146 a plain
// CBinFieldDefinition.
CFieldDefinition* Create(const fieldset::Item& it)
{
    using fieldset::Make;
    // it.mnemonics indexes kMnemonicLists directly, so the order of that array must match the
    // numbers the rows carry. The sign is tested before the cast, and entry 0 is the empty list
    // for fields without mnemonics.
    if (it.mnemonics < 0 || static_cast<std::size_t>(it.mnemonics) >= kMnemonicListCount)
        throw std::logic_error("PCI-X field set: unknown mnemonic list");
    const CMnemonicFieldValueArray m = fieldset::Mnemonics(kMnemonicLists[it.mnemonics]);
    switch (static_cast<FieldClass>(it.cls)) {
    case FieldClass::PCIXStateFieldDefinition: return Make<CPCIXStateFieldDefinition>(it, m);
    case FieldClass::MnemonicFieldDefinition: return Make<CMnemonicFieldDefinition>(it, m);
    case FieldClass::BinFieldDefinition: return Make<CBinFieldDefinition>(it, m);
    case FieldClass::TimeFieldDefinition: return Make<CTimeFieldDefinition>(it, m);
    case FieldClass::PCIXAdrFieldDefinition: return Make<CPCIXAdrFieldDefinition>(it, m);
    case FieldClass::PCIXDataFieldDefinition: return Make<CPCIXDataFieldDefinition>(it, m);
    case FieldClass::PCIXADFieldDefinition: return Make<CPCIXADFieldDefinition>(it, m);
    case FieldClass::CommandFieldDefinition: return Make<CCommandFieldDefinition>(it, m);
    case FieldClass::CmdDwordFieldDefinition: return Make<CCmdDwordFieldDefinition>(it, m);
    // The C/BE# rows use the CommandDac list, which adds DAC (0xD) to the names of the Command
    // list.
    case FieldClass::CBEFieldDefinition: return Make<CCBEFieldDefinition>(it, m);
    case FieldClass::ReqIDFieldDefinition: return Make<CReqIDFieldDefinition>(it, m);
    // CompID rows read the same bits as ReqID rows (352-367 and 140-155), so the class is what
    // tells the two fields apart.
    case FieldClass::CompIDFieldDefinition: return Make<CCompIDFieldDefinition>(it, m);
    case FieldClass::TagFieldDefinition: return Make<CTagFieldDefinition>(it, m);
    case FieldClass::ByteCntFieldDefinition: return Make<CByteCntFieldDefinition>(it, m);
    case FieldClass::AttrBEFieldDefinition: return Make<CAttrBEFieldDefinition>(it, m);
    case FieldClass::BEFieldDefinition: return Make<CBEFieldDefinition>(it, m);
    case FieldClass::DecodeFieldDefinition: return Make<CDecodeFieldDefinition>(it, m);
    case FieldClass::WaitFieldDefinition: return Make<CWaitFieldDefinition>(it, m);
    // RO shares its bits (608 and 161) with SCM, and NS shares 609 and 162 with SCE; swapping
    // these classes would still build, but decode the wrong meaning.
    case FieldClass::ROFieldDefinition: return Make<CROFieldDefinition>(it, m);
    case FieldClass::SCMFieldDefinition: return Make<CSCMFieldDefinition>(it, m);
    case FieldClass::NSFieldDefinition: return Make<CNSFieldDefinition>(it, m);
    case FieldClass::SCEFieldDefinition: return Make<CSCEFieldDefinition>(it, m);
    case FieldClass::BCMFieldDefinition: return Make<CBCMFieldDefinition>(it, m);
    case FieldClass::SCMsgClassFieldDefinition: return Make<CSCMsgClassFieldDefinition>(it, m);
    case FieldClass::SCMsgFieldDefinition: return Make<CSCMsgFieldDefinition>(it, m);
    case FieldClass::SCRemByteCntFieldDefinition: return Make<CSCRemByteCntFieldDefinition>(it, m);
    }
    // The switch has no default, so a compiler can warn about an enumerator without a case. A cls
    // number outside the enum ends here.
    throw std::logic_error("PCI-X field set: unknown field class");
}

} // namespace

int BuildFieldSet(CParallelModelTables& tables)
{
    // The ids in kFieldRows leave gaps for the runs, two ids per signal: AD0-AD63 start at 15 and
    // the next row is 143 (15 + 2 * 64). Lengthening a run would collide with the rows after it.
    fieldset::BuildFieldSet(tables, std::span(kFieldRows, kFieldRowCount), std::span(kFieldRuns, kFieldRunCount),
                            static_cast<int>(FieldClass::BinFieldDefinition), kModeCount,
                            std::span(kRelatedLists, kRelatedListCount), Create);
    fieldset::BuildStatistics(tables, std::span(kCounterRows, kCounterRowCount), std::span(kChartRows, kChartRowCount));
    // 1 is the only return value; a bad mnemonic list or class number raises std::logic_error in
    // Create instead.
    return 1;
}

} // namespace pcix
