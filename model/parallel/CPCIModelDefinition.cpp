#include "model/parallel/CPCIModelDefinition.h"

#include "model/CBEFieldDefinition.h"
#include "model/CBinFieldDefinition.h"
#include "model/CCBEFieldDefinition.h"
#include "model/CDecodeFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "model/CTimeFieldDefinition.h"
#include "model/CWaitFieldDefinition.h"
#include "model/ParallelBusTables.h"
#include "model/parallel/BitList.h"
#include "model/parallel/CPCIADFieldDefinition.h"
#include "model/parallel/CPCIAdrFieldDefinition.h"
#include "model/parallel/CPCICommandFieldDefinition.h"
#include "model/parallel/CPCIDataFieldDefinition.h"
#include "model/parallel/CPCIStateFieldDefinition.h"
#include "model/parallel/PciFieldTable.h"
#include "model/parallel/PciSamplePatternMap.h"
#include "model/parallel/PciStatisticsTable.h"
#include "platform/Text.h"
#include "setup/CLex.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"

#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

CParallelModelTables& PciTables()
{
    static CParallelModelTables tables(3);
    return tables;
}

CMnemonicFieldValueArray Mnemonics(pci::MnemonicList list)
{
    const pci::MnemonicListRef& ref = pci::kMnemonicLists[static_cast<std::size_t>(list)];
    CMnemonicFieldValueArray values;
    for (std::size_t i = 0; i < ref.count; ++i)
        values.emplace_back(ref.entries[i].name, ref.entries[i].value, ref.entries[i].mask);
    return values;
}

// What one definition of the set is made of.
struct Blueprint {
    pci::FieldClass cls;
    std::uint32_t flags;
    std::string name;
    std::string description;
    std::vector<std::uint16_t> bits;
    pci::MnemonicList mnemonics = pci::MnemonicList::None;
    std::uint8_t modes[3] = {0, 0, 0};
    std::uint8_t defaults[3] = {0, 0, 0};
};

template <class T>
std::unique_ptr<CFieldDefinition> Binary(const Blueprint& s)
{
    auto d = std::make_unique<T>();
    d->Init(s.flags, s.name, s.description, s.bits);
    return d;
}

template <class T>
std::unique_ptr<CFieldDefinition> Mnemonic(const Blueprint& s)
{
    auto d = std::make_unique<T>();
    d->Init(s.flags, s.name, s.description, s.bits, Mnemonics(s.mnemonics));
    return d;
}

template <class T>
std::unique_ptr<CFieldDefinition> Decimal(const Blueprint& s)
{
    auto d = std::make_unique<T>();
    d->Init(s.flags, s.name, s.description, s.bits, std::string());
    return d;
}

std::unique_ptr<CFieldDefinition> Make(const Blueprint& s)
{
    using pci::FieldClass;
    switch (s.cls) {
    case FieldClass::PCIStateFieldDefinition: return Mnemonic<CPCIStateFieldDefinition>(s);
    case FieldClass::BinFieldDefinition: return Binary<CBinFieldDefinition>(s);
    case FieldClass::TimeFieldDefinition: return Decimal<CTimeFieldDefinition>(s);
    case FieldClass::PCIAdrFieldDefinition: return Binary<CPCIAdrFieldDefinition>(s);
    case FieldClass::PCIDataFieldDefinition: return Binary<CPCIDataFieldDefinition>(s);
    case FieldClass::PCIADFieldDefinition: return Binary<CPCIADFieldDefinition>(s);
    case FieldClass::PCICommandFieldDefinition: return Mnemonic<CPCICommandFieldDefinition>(s);
    case FieldClass::BEFieldDefinition: return Binary<CBEFieldDefinition>(s);
    case FieldClass::CBEFieldDefinition: return Mnemonic<CCBEFieldDefinition>(s);
    case FieldClass::MnemonicFieldDefinition: return Mnemonic<CMnemonicFieldDefinition>(s);
    case FieldClass::DecodeFieldDefinition: return Mnemonic<CDecodeFieldDefinition>(s);
    case FieldClass::WaitFieldDefinition: return Decimal<CWaitFieldDefinition>(s);
    }
    throw std::logic_error("unknown PCI field class");
}

// Creates the definition and files it at the end of every table (and
// default table) its row names; the tables own it from then on.
CFieldDefinition* File(CParallelModelTables& tables, const Blueprint& s)
{
    std::unique_ptr<CFieldDefinition> d = Make(s);
    bool filed = false;
    for (int t = 0; t < CParallelModelTables::kTableCount; ++t) {
        for (int m = 0; m < tables.ModeCount(); ++m) {
            if (s.modes[t] & (1u << m)) {
                tables.Fields(t, m)->push_back(d.get());
                filed = true;
            }
        }
    }
    if (!filed)
        throw std::logic_error("PCI field \"" + s.name + "\" stands in no table");
    CFieldDefinition* raw = d.release();
    for (int t = 0; t < CParallelModelTables::kTableCount; ++t)
        for (int m = 0; m < tables.ModeCount(); ++m)
            if (s.defaults[t] & (1u << m))
                tables.Defaults(t, m)->push_back(raw);
    return raw;
}

// Equation tokens from their texts separated by blanks; a name is a counter.
std::vector<CLex> EquationTokens(const std::string& equation)
{
    std::vector<CLex> tokens;
    std::istringstream in(equation);
    std::string word;
    static const std::string operators = "+-*/()";
    while (in >> word) {
        CLex token;
        const std::size_t op = word.size() == 1 ? operators.find(word[0]) : std::string::npos;
        if (op != std::string::npos) {
            token.SetToken(static_cast<std::uint32_t>(CLex::kPlus + op), word, 0);
        } else if (word[0] >= '0' && word[0] <= '9') {
            token.SetToken(CLex::kNumber, word, 0);
        } else {
            std::size_t i = 0;
            while (i < pci::kCounterRowCount && word != pci::kCounterRows[i].name)
                ++i;
            if (i == pci::kCounterRowCount)
                throw std::logic_error("chart equation names an unknown counter: " + word);
            token.SetToken(CLex::kName, word, static_cast<std::uint32_t>(i));
        }
        tokens.push_back(token);
    }
    return tokens;
}

} // namespace

CPCIModelDefinition::CPCIModelDefinition()
    : CParallelModelDefinition(PciTables(), pci::SamplePatternMap(), 228, 247)
{
    SetParallelBus("PCI", "PCI", kBusPci);
    BuildFieldDefinitions();
}

int CPCIModelDefinition::BuildFieldDefinitions()
{
    return AcquireTables([](CParallelModelTables& tables) {
        BuildFieldSet(tables);
        return BuildStatisticsCounters(tables);
    });
}

// Rows in build order, the generated runs inline (event definition before
// trace definition in each step); then the related-field lists go to their
// receivers.
void CPCIModelDefinition::BuildFieldSet(CParallelModelTables& tables)
{
    std::vector<CFieldDefinition*> byRow(pci::kFieldCount + 1, nullptr);
    std::size_t next = 0;
    for (std::size_t row = 1; row <= pci::kFieldCount;) {
        const pci::FieldRun* run = nullptr;
        for (std::size_t r = 0; r < pci::kFieldRunCount; ++r)
            if (pci::kFieldRuns[r].firstRow == row)
                run = &pci::kFieldRuns[r];
        if (run) {
            for (int n = 0; n < run->count; ++n) {
                Blueprint event{pci::FieldClass::BinFieldDefinition, run->eventFlags, plat::Format(run->format, n), {},
                           {static_cast<std::uint16_t>(run->eventBase + n)}};
                event.modes[0] = run->eventModes;
                byRow[row++] = File(tables, event);
                Blueprint trace = event;
                trace.flags = run->traceFlags;
                trace.bits = {static_cast<std::uint16_t>((n < 8 ? run->traceBase : run->traceBaseFrom8) + n)};
                trace.modes[0] = 0;
                trace.modes[1] = run->listModes;
                trace.modes[2] = run->waveModes;
                byRow[row++] = File(tables, trace);
            }
            continue;
        }
        if (next >= pci::kFieldRowCount || pci::kFieldRows[next].row != row)
            throw std::logic_error(plat::Format("PCI field row %zu is missing", row));
        const pci::FieldRow& r = pci::kFieldRows[next++];
        Blueprint s{r.cls, r.flags, r.name, r.description, parallel::ParseBitList(r.bits), r.mnemonics};
        for (int t = 0; t < 3; ++t) {
            s.modes[t] = r.modes[t];
            s.defaults[t] = r.defaults[t];
        }
        byRow[row++] = File(tables, s);
    }
    for (std::size_t l = 0; l < pci::kRelatedListCount; ++l) {
        const pci::RelatedList& list = pci::kRelatedLists[l];
        CFieldDefinitionArray entries;
        std::size_t length = 0;
        for (std::size_t i = 0; i < std::size(list.entries); ++i)
            if (list.entries[i])
                length = i + 1;
        for (std::size_t i = 0; i < length; ++i)
            entries.push_back(list.entries[i] ? byRow.at(list.entries[i]) : nullptr);
        for (std::uint16_t receiver : list.receivers)
            if (receiver)
                byRow.at(receiver)->AddSubFields(entries);
    }
}

int CPCIModelDefinition::BuildStatisticsCounters(CParallelModelTables& tables)
{
    for (std::size_t i = 0; i < pci::kCounterRowCount; ++i) {
        auto counter = std::make_unique<CStatisticsCounterDefinition>();
        counter->SetName(pci::kCounterRows[i].name);
        counter->SetDescription(pci::kCounterRows[i].description);
        counter->SetCounterSlot(static_cast<std::uint32_t>(i));
        counter->SetKind(pci::kCounterRows[i].kind);
        tables.Counters().push_back(counter.get());
        counter.release();
    }
    for (std::size_t c = 0; c < pci::kChartRowCount; ++c) {
        const pci::ChartRow& row = pci::kChartRows[c];
        auto chart = std::make_unique<CStatisticsChartDefinition>();
        chart->SetName(row.name);
        chart->SetUnit(row.unit);
        chart->SetMaxValue(row.maxValue);
        chart->SetOptionWord(row.optionWord);
        CStatisticsChartDefinition* owned = chart.get();
        tables.Charts().push_back(owned);
        chart.release();
        for (std::size_t e = 0; e < row.elementCount; ++e) {
            const pci::ChartElementRow& er = row.elements[e];
            auto element = std::make_unique<CStatisticsChartElementDefinition>();
            element->SetName(er.name);
            element->SetFlags(er.flags);
            if (er.equation)
                element->SetEquation(EquationTokens(er.equation));
            else
                element->SetCounterSlot(er.slot);
            owned->SetElementAt(e, element.release());
        }
    }
    return 1;
}
