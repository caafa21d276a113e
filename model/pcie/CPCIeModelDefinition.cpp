/*
 * Supplies what the PCIe bus model knows about its packets: fields for each packet type,
 * classification, checks, texts, trace columns and statistics. BuildTables turns layout rows into
 * definition objects owned by one list, and the per-type tables hold plain pointers into that
 * list, so those pointers last only as long as the shared tables. The constructor acquires the
 * tables and the destructor releases them. Packet decoding, CRC checks and tooltips are passed on
 * to functions in namespace pcie. Statistics are counted in each object by itself, although their
 * definitions are shared.
 */
#include "model/pcie/CPCIeModelDefinition.h"

#include "model/CBinFieldDefinition.h"
#include "model/CEllipsisFieldDefinition.h"
#include "model/CFieldDefinition.h"
#include "model/CHexFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "model/CMnemonicHexFieldDefinition.h"
#include "model/DecodeContext.h"
#include "model/pcie/CPCIeAdrFieldDefinition.h"
#include "model/pcie/CPCIeCplStatusFieldDefinition.h"
#include "model/pcie/CPCIeDeviceIDFieldDefinition.h"
#include "model/pcie/CPCIeFmtTypeDataFieldDefinition.h"
#include "model/pcie/CPCIeFmtTypeFieldDefinition.h"
#include "model/pcie/CPCIeLaneFieldDefinition.h"
#include "model/pcie/CPCIeMsgCodeFieldDefinition.h"
#include "model/pcie/CPCIePacketNameFieldDefinition.h"
#include "model/pcie/CPCIePayloadFieldDefinition.h"
#include "model/pcie/CPCIePlpHexFieldDefinition.h"
#include "model/pcie/CPCIePlpMnemonicHexFieldDefinition.h"
#include "model/pcie/CPCIeTimeFieldDefinition.h"
#include "model/pcie/CPCIeTrainCtrlFieldDefinition.h"
#include "model/pcie/CPCIeUdefPktDataFieldDefinition.h"
#include "model/pcie/PcieCrc.h"
#include "model/pcie/PcieFieldLayout.h"
#include "model/pcie/PcieFieldTable.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieProtocolRules.h"
#include "model/pcie/PcieStatisticsTable.h"
#include "model/pcie/PcieToolTip.h"
#include "platform/Text.h"
#include "statistics/StatisticsTableBuild.h"
#include "trace/CTraceField.h"

#include <algorithm>
#include <memory>
#include <set>

using namespace pcie;

namespace {

// 0 to 100 percent inclusive makes 101 texts; index 101 of the text array is the spare slot for
// bad positions.
constexpr int kTriggerPositions = 101;

// State common to the model objects of the process. The pointers in available and defaults point
// into owned, so those arrays have to be emptied before owned is.
struct SharedTables {
    ModelShare share;
    // Raised at the end of each BuildTables run and not reset by FreeTables, so it also counts
    // rebuilds after the last model has gone.
    unsigned builds = 0;
    // The position in this list is the definition number used by the layout and sub-field rows, so
    // entries must not be reordered or left out.
    std::vector<std::unique_ptr<CFieldDefinition>> owned;   // every definition, once
    std::array<CFieldDefinitionArray, kTableCount> available;
    std::array<CFieldDefinitionArray, kTableCount> defaults;
    CStatisticsCounterDefinitionArray counters;
    CStatisticsChartDefinitionArray charts;
    CStatisticsCounterDefinitionArray others;   // stays empty in this model
};

// The static is created on first use, so a model constructed during static initialization
// elsewhere still finds it ready.
SharedTables& Shared() {
    static SharedTables tables;
    return tables;
}

// Constant texts, built once and only read afterwards.
struct Texts {
    // One slot more than there are types: the last stays an empty string and serves type numbers
    // out of range.
    std::array<std::string, kTableTypeCount + 1> names, shortNames;
    std::array<std::string, 80> mnemonicGrid;
    std::array<std::string, 2> samplingModes = {"Standard", "UNDEFINED"};
    std::array<std::string, kTriggerPositions + 1> triggerPositions;
};

// The lambda runs once, on the first call. The strings are static, so the references and pointers
// that the getters return stay valid while models come and go.
const Texts& GetTexts() {
    static const Texts texts = [] {
        Texts t;
        for (int i = 0; i < kTableTypeCount; ++i) {
            t.names[std::size_t(i)] = kPacketTypeNames[i].name;
            t.shortNames[std::size_t(i)] = kPacketTypeNames[i].shortName;
        }
        // The first row heads the four columns, and shorter columns are filled up with empty
        // strings so that each row has four cells.
        static const char* const kGrid[20][4] = {
            {"TLP", "DLLP", "PLP", "MISC"},
            {"Undefined", "Undefined", "Undefined", "Undefined"},
            {"MRd", "Ack", "IDL", "Link Up"},
            {"MRd64", "Nak", "FTS", "Link Down"},
            {"MRdLk", "PM_Enter_L1", "SKP", ""},
            {"MRdLk64", "PM_Enter_L23", "TS1", ""},
            {"MWr", "PM_AS_Req_L1", "TS2", ""},
            {"MWr64", "PM_Req_Ack", "Compliance Pattern", ""},
            {"IORd", "Vendor", "", ""},
            {"IOWr", "InitFC1_P", "", ""},
            {"CfgRd0", "InitFC1_NP", "", ""},
            {"CfgWr0", "InitFC1_Cpl", "", ""},
            {"CfgRd1", "InitFC2_P", "", ""},
            {"CfgWr1", "InitFC2_NP", "", ""},
            {"Msg", "InitFC2_Cpl", "", ""},
            {"MsgD", "UpdateFC_P", "", ""},
            {"Cpl", "UpdateFC_NP", "", ""},
            {"CplD", "UpdateFC_Cpl", "", ""},
            {"CplLk", "", "", ""},
            {"CplDLk", "", "", ""},
        };
        // Flattens the grid row by row: cell (r, c) lands at 4 x r + c, so "Nak" in row 3, column
        // 1 becomes element 13.
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 4; ++c)
                t.mnemonicGrid[std::size_t(4 * r + c)] = kGrid[r][c];
        // The doubled percent sign prints a single one, so i = 37 gives "37%".
        for (int i = 0; i < kTriggerPositions; ++i)
            t.triggerPositions[std::size_t(i)] = plat::Format("%d%%", i);
        t.triggerPositions[kTriggerPositions] = "UNDEFINED";
        return t;
    }();
    return texts;
}

CMnemonicFieldValueArray MnemonicValuesOf(int list) {
    CMnemonicFieldValueArray values;
    for (const MnemonicRow& m : GetMnemonicList(list))
        values.emplace_back(m.name, m.value, m.mask);
    return values;
}

// For classes whose Init takes flags, name, description and bit positions; a mnemonic list in the
// row is ignored here.
template <typename T>
std::unique_ptr<CFieldDefinition> Hex(const DefinitionSpec& d) {
    auto def = std::make_unique<T>();
    def->Init(d.flags, d.name, d.description, d.bits);
    return def;
}

// For classes whose Init also takes named values, which are built anew from the row's mnemonic
// list for each definition.
template <typename T>
std::unique_ptr<CFieldDefinition> Named(const DefinitionSpec& d) {
    auto def = std::make_unique<T>();
    def->Init(d.flags, d.name, d.description, d.bits, MnemonicValuesOf(d.mnemonics));
    return def;
}

// Picks the C++ class for a row. A new FieldClass value needs a case here; without one the result
// is null, which BuildTables still stores, so that later definition numbers stay right.
std::unique_ptr<CFieldDefinition> Create(const DefinitionSpec& d) {
    switch (d.cls) {
    case FieldClass::BinFieldDefinition: return Hex<CBinFieldDefinition>(d);
    case FieldClass::HexFieldDefinition: return Hex<CHexFieldDefinition>(d);
    case FieldClass::PCIeAdrFieldDefinition: return Hex<CPCIeAdrFieldDefinition>(d);
    case FieldClass::PCIeDeviceIDFieldDefinition: return Hex<CPCIeDeviceIDFieldDefinition>(d);
    case FieldClass::PCIePlpHexFieldDefinition: return Hex<CPCIePlpHexFieldDefinition>(d);
    case FieldClass::PCIePayloadFieldDefinition: return Hex<CPCIePayloadFieldDefinition>(d);
    case FieldClass::PCIePacketNameFieldDefinition: return Hex<CPCIePacketNameFieldDefinition>(d);
    case FieldClass::MnemonicFieldDefinition: return Named<CMnemonicFieldDefinition>(d);
    case FieldClass::EllipsisFieldDefinition: return Named<CEllipsisFieldDefinition>(d);
    case FieldClass::PCIeCplStatusFieldDefinition: return Named<CPCIeCplStatusFieldDefinition>(d);
    case FieldClass::PCIeTrainCtrlFieldDefinition: return Named<CPCIeTrainCtrlFieldDefinition>(d);
    case FieldClass::PCIeUdefPktDataFieldDefinition: return Named<CPCIeUdefPktDataFieldDefinition>(d);
    case FieldClass::MnemonicHexFieldDefinition: return Named<CMnemonicHexFieldDefinition>(d);
    case FieldClass::PCIeFmtTypeDataFieldDefinition: return Named<CPCIeFmtTypeDataFieldDefinition>(d);
    case FieldClass::PCIeFmtTypeFieldDefinition: return Named<CPCIeFmtTypeFieldDefinition>(d);
    case FieldClass::PCIeMsgCodeFieldDefinition: return Named<CPCIeMsgCodeFieldDefinition>(d);
    case FieldClass::PCIePlpMnemonicHexFieldDefinition: return Named<CPCIePlpMnemonicHexFieldDefinition>(d);
    case FieldClass::PCIeLaneFieldDefinition: return Named<CPCIeLaneFieldDefinition>(d);
    // The one class here that takes a second description; a missing one is passed as an empty text
    // instead of a null pointer.
    case FieldClass::PCIeTimeFieldDefinition: {
        auto def = std::make_unique<CPCIeTimeFieldDefinition>();
        def->Init(d.flags, d.name, d.description, d.bits, d.description1 ? d.description1 : "");
        return def;
    }
    }
    return nullptr;
}

// Works in passes: create the definitions, link their sub-fields, fill the tables, then build the
// statistics definitions. The tables are appended to without being cleared, so they must be empty
// on entry, as they are at program start and after FreeTables.
int BuildTables() {
    SharedTables& s = Shared();
    const FieldLayout& layout = GetFieldLayout();
    s.owned.clear();
    // Finishes before any linking starts, so a sub-field number can point forward as well as back
    // in the list.
    for (const DefinitionSpec& d : layout.definitions)
        s.owned.push_back(Create(d));
    for (const SubFieldRow& row : kSubFieldRows) {
        CFieldDefinitionArray subs;
        // -2 marks an unused place and adds nothing, while another negative number adds a null
        // pointer that holds its position. A row of 5, -1, 7, -2 thus gives three sub-fields:
        // definition 5, null and definition 7. Positions matter because field classes ask for
        // sub-fields by index, as the message code field does with sub-field 0.
        for (int n : row.subs)
            if (n != -2)
                subs.push_back(n < 0 ? nullptr : s.owned[std::size_t(n)].get());
        s.owned[std::size_t(row.definition)]->AddSubFields(subs);
    }
    // Keeps the order of the layout rows, on which ColumnNames relies when it leaves out the first
    // entry.
    for (int t = 0; t < kTableCount; ++t) {
        for (int n : layout.available[std::size_t(t)])
            s.available[std::size_t(t)].push_back(s.owned[std::size_t(n)].get());
        for (int n : layout.defaults[std::size_t(t)])
            s.defaults[std::size_t(t)].push_back(s.owned[std::size_t(n)].get());
    }
    CPCIeModelDefinition::BuildStatisticsCounters();
    ++s.builds;
    return 1;
}

// Undoes BuildTables and leaves the arrays empty for a later build. The pointer tables go first,
// so that none of them holds a pointer to a deleted definition.
void FreeTables() {
    SharedTables& s = Shared();
    for (auto& table : s.available)
        table.clear();
    for (auto& table : s.defaults)
        table.clear();
    s.owned.clear();   // each definition exactly once
    stats::FreeDefinitions(s.counters, s.charts);
}

// Flat table index, or -1 outside the five field sets and 41 packet types.
int TableOf(int set, int type) {
    // Callers must test for -1 before they use the result, because cast to std::size_t it would
    // become a huge array index.
    if (set < 0 || set >= kFieldSetCount || type < 0 || type >= kTableTypeCount)
        return -1;
    return TableIndex(set, type);
}

// A view, not a copy, so it is valid only while the words are. The bytes follow the memory order
// of the host, and the size counts bytes, not words.
std::span<const std::uint8_t> Bytes(SampleWords words) {
    return {reinterpret_cast<const std::uint8_t*>(words.data()), words.size_bytes()};
}

} // namespace

CPCIeModelDefinition::CPCIeModelDefinition() {
    busName_ = "PCIe";
    busIdentifier_ = "PCIe";
    busType_ = kBusPcie;
    maxEvents_ = 8;
    sequencerLimit_ = 16;
    sequencerItemLimit_ = 3;
    samplingModeCount_ = 1;
    packetTypeCount_ = kPacketTypeCount;
    triggerPositionCount_ = kTriggerPositions;
    capacity_ = 0x40000;
    // Builds the texts now, so that later lookups find them ready.
    GetTexts();
    // A virtual call in a constructor reaches this class's own version, not that of a derived
    // class. It is the one acquire that the release in the destructor matches; a further call
    // would have no matching release.
    BuildFieldDefinitions();
}

// Definition pointers obtained from a model must not be used once the last model is gone, since
// the release may run FreeTables.
CPCIeModelDefinition::~CPCIeModelDefinition() { Shared().share.Release(FreeTables); }

int CPCIeModelDefinition::BuildFieldDefinitions() { return Shared().share.Acquire(BuildTables); }

int CPCIeModelDefinition::InstanceCount() { return Shared().share.UseCount(); }
unsigned CPCIeModelDefinition::BuildCount() { return Shared().builds; }
std::size_t CPCIeModelDefinition::DefinitionCount() { return Shared().owned.size(); }

int CPCIeModelDefinition::CheckPacketCrc(int packetType, int selector, const DecodeContext& context,
                                         std::span<const std::uint8_t> record, std::uint32_t& calculated) {
    // The pcie:: prefix is needed here and in the similar wrappers below: inside the class the
    // bare name finds the member, which hides the namespace function of the same name.
    return pcie::CheckPacketCrc(packetType, selector, context, record.data(), record.size(), &calculated);
}

int CPCIeModelDefinition::EvaluatePacketCheck(int check, int packetType, std::uint32_t flags,
                                              const DecodeContext& context, std::span<const std::uint8_t> record) {
    return pcie::EvaluatePacketCheck(check, packetType, flags, context, record.data(), record.size()) ? 1 : 0;
}

// The real size of the pattern and the nominal word count of 14 are passed separately. Any nonzero
// selector means the same, so 1 and 7 have one effect.
int CPCIeModelDefinition::ExtractPatternSelector(std::span<std::uint32_t> pattern, int selector) {
    return pcie::ExtractPatternSelector(pattern.data(), pattern.size(), std::size_t(GetPatternWordCount()),
                                        selector != 0);
}

// Hands out a pointer into the static grid, which the caller must not free. Element 0 is the
// heading "TLP", and each row takes four elements.
void CPCIeModelDefinition::GetMnemonicTable(const std::string*& table, int& columns, int& rows) const {
    table = GetTexts().mnemonicGrid.data();
    columns = 4;
    rows = 19;
}

int CPCIeModelDefinition::GetPacketTypeParameter(int packetType) const {
    return pcie::GetPacketTypeParameter(packetType);
}

// Fills the caller's context and returns that same object, not a copy.
DecodeContext& CPCIeModelDefinition::InitDecodeContext(DecodeContext& context, SampleWords record) const {
    const auto bytes = Bytes(record);
    pcie::InitDecodeContext(context, bytes.data(), bytes.size());
    return context;
}

// Reads raw record bytes when fromRecord is nonzero, otherwise words that are already decoded. The
// link width and length count only for a record; complete is passed on only for decoded words, so
// with a record it stays as the caller set it.
int CPCIeModelDefinition::ClassifyPacket(int fromRecord, int mode, int linkWidth, SampleWords data, int length,
                                         int* complete) const {
    if (fromRecord) {
        const auto bytes = Bytes(data);
        // A negative length becomes 0; a plain cast would turn -1 into 4294967295.
        return ClassifyRecord(mode, linkWidth, bytes.data(), bytes.size(), length < 0 ? 0u : std::uint32_t(length));
    }
    return ClassifyDecoded(mode, data.data(), data.size(), complete);
}

// ExtractPatternSelector passes this count on, so a change here reaches that method too.
int CPCIeModelDefinition::GetPatternWordCount() const { return 14; }
int CPCIeModelDefinition::GetSampleWordCount() const { return 12; }
int CPCIeModelDefinition::GetPatternPlaneCount() const { return 2; }
int CPCIeModelDefinition::GetAuxiliarySize() const { return 384; }

const ProtocolRuleRecord* CPCIeModelDefinition::GetProtocolRules(int variant) const {
    return pcie::GetProtocolRules(variant);
}

int CPCIeModelDefinition::SupportsTraceCounting() const { return 1; }

const CStatisticsCounterDefinitionArray* CPCIeModelDefinition::GetStatisticsOtherDefinitions() const {
    return &Shared().others;
}
const CStatisticsCounterDefinitionArray* CPCIeModelDefinition::GetStatisticsCounterDefinitions() const {
    return &Shared().counters;
}
const CStatisticsChartDefinitionArray* CPCIeModelDefinition::GetStatisticsChartDefinitions() const {
    return &Shared().charts;
}

int CPCIeModelDefinition::GetStatusBytePosition() const { return 0; }
int CPCIeModelDefinition::GetStatusByteMask() const { return 0; }

// Without a column or a context the answer is 0, so the field counts as present.
int CPCIeModelDefinition::IsFieldAbsent(const CTraceField* column, const DecodeContext* context, SampleWords) const {
    return column && context && IsColumnAbsent(column->GetName(), *context) ? 1 : 0;
}

// Looks in the table of packet type 0 of the given set; a set out of range gives an empty name.
void CPCIeModelDefinition::GetListedFieldName(std::string& name, int table, int n) const {
    const int t = TableOf(table, 0);
    name = t < 0 ? std::string() : ListedFieldName(&Shared().available[std::size_t(t)], n);
}

// Searches in table order and returns the first exact, case-sensitive match. Null stands both for
// a set or type out of range and for an unknown name. The definition stays owned by the shared
// tables.
CFieldDefinition* CPCIeModelDefinition::FindFieldDefinition(int table, int, std::string name, int packetType) const {
    const int t = TableOf(table, packetType);
    if (t < 0)
        return nullptr;
    for (CFieldDefinition* d : Shared().available[std::size_t(t)])
        if (d && d->GetName() == name)
            return d;
    return nullptr;
}

// Null means that the set or type is out of range; a table without fields still gives a pointer,
// to an empty array.
const CFieldDefinitionArray* CPCIeModelDefinition::GetFieldDefinitions(int table, int, int packetType) const {
    const int t = TableOf(table, packetType);
    return t < 0 ? nullptr : &Shared().available[std::size_t(t)];
}

const CFieldDefinitionArray* CPCIeModelDefinition::GetDefaultTraceFields(int table, int, int packetType) const {
    const int t = TableOf(table, packetType);
    return t < 0 ? nullptr : &Shared().defaults[std::size_t(t)];
}

// Index 100 gives "100%", while -1 and 101 both give "UNDEFINED", so there is a text to refer to
// for any index.
const std::string& CPCIeModelDefinition::GetTriggerPositionText(int index) const {
    const auto& texts = GetTexts().triggerPositions;
    return texts[std::size_t(index >= 0 && index < kTriggerPositions ? index : kTriggerPositions)];
}

const std::string& CPCIeModelDefinition::GetSamplingModeName(int mode) const {
    return GetTexts().samplingModes[mode == 0 ? 0 : 1];
}

const std::string& CPCIeModelDefinition::GetPacketTypeName(int packetType, int shortForm) const {
    const Texts& t = GetTexts();
    // A type out of range selects the extra last slot, whose texts are empty.
    const std::size_t i = packetType >= 0 && packetType < kTableTypeCount ? std::size_t(packetType) : kTableTypeCount;
    return shortForm ? t.shortNames[i] : t.names[i];
}

// Static, so BuildTables can call it without a model object while the first one is still under
// construction.
int CPCIeModelDefinition::BuildStatisticsCounters() {
    SharedTables& s = Shared();
    stats::BuildDefinitions(s.counters, s.charts, std::span<const stats::CounterRow>(kCounterRows),
                            std::span<const stats::ChartRow>(kChartRows, kChartRowCount));
    return 1;
}

// The counts belong to this object, so two models can run over different traces without mixing
// their results.
void CPCIeModelDefinition::ResetStatistics(const StatisticsParameters& parameters) {
    statistics_.Reset(parameters);
}

// The sample index is ignored; only the record and the packet word reach the counters.
int CPCIeModelDefinition::ProcessSample(std::uint64_t, SampleWords record, std::uint32_t packetWord) {
    return statistics_.Process(record, packetWord);
}

void CPCIeModelDefinition::FinishStatisticsStep() { statistics_.Finish(); }

std::uint64_t CPCIeModelDefinition::GetCounterValue(int counter) const { return statistics_.Value(counter); }

// Code 3 gives 36 but code 4 gives 39, so the categories need a table and not a fixed offset.
// Codes outside 0 to 4 come back unchanged.
int CPCIeModelDefinition::TranslateCode(int code) const {
    static constexpr int kSplitCategories[] = {33, 34, 35, 36, 39};
    return code >= 0 && code < 5 ? kSplitCategories[code] : code;
}

namespace {

// The group colours below fit in the low 24 bits, so this value, with its top bit set, cannot be
// mistaken for one of them.
constexpr std::uint32_t kNoColour = 0x80000000;

struct Column {
    std::string name;
    std::uint32_t colour;
};

// Column colour of a name in a group, by the group's rule.
using ColourRule = std::uint32_t (*)(const std::string& name, std::uint32_t groupColour);

// Ignores the group colour, so the columns stay plain under a coloured heading.
std::uint32_t NoColour(const std::string&, std::uint32_t) { return kNoColour; }
std::uint32_t GroupColour(const std::string&, std::uint32_t colour) { return colour; }
std::uint32_t TlpColour(const std::string& n, std::uint32_t colour) { return n == "FmtType" ? colour : kNoColour; }
std::uint32_t DllpColour(const std::string& n, std::uint32_t colour) { return n == "Type" ? colour : kNoColour; }
std::uint32_t PlpColour(const std::string& n, std::uint32_t colour) {
    const bool symbol = n.find("Symbol") != std::string::npos;
    // "RateID" contains "ID" as well and has to be ruled out by the second search; a name with
    // "Symbol" is coloured in either case.
    const bool id = n.find("ID") != std::string::npos && n.find("RateID") == std::string::npos;
    return symbol || id ? colour : kNoColour;
}

// A heading and the packet types whose tables feed it. The range from firstType to lastType is
// inclusive and walked in steps of 1, so the type numbers of a group must stay contiguous.
struct ColumnGroup {
    const char* name;
    std::uint32_t colour;
    int firstType, lastType;
    ColourRule rule;
};

// The order counts: a column name goes to the first group that holds it, so a field found in both
// TLP and DLLP tables is listed under TLP.
constexpr ColumnGroup kColumnGroups[] = {
    {"TLP", 0xFF6400, kTypeTlp, kTypeTlpUnknownData, TlpColour},
    {"DLLP", 0x00FF00, kTypeDllp, kTypeDllpVendor, DllpColour},
    {"PLP", 0x0064FF, kTypePlp, kTypePlpShort, PlpColour},
    {"Link", 0x8CB4D2, kTypeLinkFirst, kTypeLinkOther, NoColour},
    {"Split", 0xFFFFB7, kTypeSplitFirst, kTypeSplitOther, NoColour},
    {"Link Change", 0x00C800, kTypeLinkChange, kTypeLinkChange, NoColour},
    {"Undefined", 0x0000FF, kTypeUndefined, kTypeUndefined, GroupColour},
};
constexpr std::uint32_t kOtherColour = 0xFFB7FF;
constexpr std::uint32_t kTimeColour = 0xFFB7B7;

// The column names of an available table: its definitions after the first.
std::vector<std::string> ColumnNames(int set, int type) {
    std::vector<std::string> names;
    // The set and type are not checked here, so callers must pass values in range.
    const CFieldDefinitionArray& table = Shared().available[std::size_t(TableIndex(set, type))];
    // An empty table or one with a single entry gives no names, because the loop does not start.
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i])
            names.push_back(table[i]->GetName());
    return names;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// groups is nested but both colour lists are flat, with one entry for each string, headings
// included. A group with two columns therefore adds three strings and three entries to each colour
// list. Nothing is cleared first, so vectors that already hold entries are extended.
void CPCIeModelDefinition::GetTraceColumnNames(std::vector<std::vector<std::string>>& groups,
                                               std::vector<std::uint32_t>& colours,
                                               std::vector<std::uint32_t>& secondColours) {
    // The names placed so far. The insert reports whether a name is new, which keeps a column from
    // appearing twice.
    std::set<std::string> taken;
    std::vector<Column> other;
    auto addOther = [&](const std::string& name, std::uint32_t colour) {
        if (taken.insert(name).second)
            other.push_back({name, colour});
    };
    // The common columns are claimed before the groups are walked, or the first group that holds
    // them would take them. Their own group, "Other", is still written last.
    const std::vector<std::string> packet = ColumnNames(1, kTypeMemIoRead);
    if (!packet.empty())
        addOther(packet.front(), kNoColour);
    // The order is that of this list, not of the table, and names missing from the packet table
    // are left out.
    for (const char* name : {"AbsTime", "RelTime", "IdleTime"})
        if (Holds(packet, name))
            addOther(name, kTimeColour);
    for (const char* name : {"PktLen", "Start", "End", "PChkErr"})
        if (Holds(packet, name))
            addOther(name, kNoColour);
    for (const std::string& name : packet)
        if (name.find("EXT") != std::string::npos)
            addOther(name, kNoColour);
    // Each from the table that holds it: the link-type column stands in the
    // first link category's table, the symbol value in the symbol table.
    if (Holds(ColumnNames(0, kTypeLinkFirst), "LinkType"))
        addOther("LinkType", kNoColour);
    if (Holds(ColumnNames(0, kTypeSymbol), "SymbolValue"))
        addOther("SymbolValue", kNoColour);

    auto append = [&](const char* group, std::uint32_t groupColour, const std::vector<Column>& columns) {
        std::vector<std::string> strings = {group};
        colours.push_back(groupColour);
        for (const Column& c : columns) {
            strings.push_back(c.name);
            colours.push_back(c.colour);
        }
        // No second colour is set for any string, but the list needs its entries to stay in step
        // with the others.
        secondColours.insert(secondColours.end(), strings.size(), kNoColour);
        groups.push_back(std::move(strings));
    };
    for (const ColumnGroup& g : kColumnGroups) {
        std::vector<Column> columns;
        // The set is the outer loop, so new names from set 0 come before those from set 1,
        // whatever their packet type.
        for (int set = 0; set < 4; ++set)
            for (int type = g.firstType; type <= g.lastType; ++type)
                for (const std::string& name : ColumnNames(set, type))
                    if (taken.insert(name).second)
                        columns.push_back({name, g.rule(name, g.colour)});
        // A group whose names are all taken still gets its heading, with no columns after it.
        append(g.name, g.colour, columns);
    }
    append("Other", kOtherColour, other);
}

void CPCIeModelDefinition::GetPacketToolTip(std::uint64_t packetNumber, DecodeContext& context, SampleWords record,
                                            SampleWords request, int mode, const CAddrMnemonicArray* mnemonics,
                                            std::string& html, std::uint64_t& address,
                                            std::vector<std::uint8_t>& payload, int& payloadDWords,
                                            int& firstByteEnables, int& lastByteEnables) {
    // The caller's html and payload are moved into the working struct, so that text is appended to
    // what was there, and moved back afterwards; in between, the caller's own objects hold nothing
    // dependable. The number outputs go one way only, and their old values are overwritten.
    PacketToolTip tip;
    tip.html = std::move(html);
    tip.payload = std::move(payload);
    WritePacketToolTip(*this, packetNumber, context, record, request, mode, mnemonics, tip);
    html = std::move(tip.html);
    address = tip.address;
    payload = std::move(tip.payload);
    payloadDWords = tip.payloadDWords;
    firstByteEnables = tip.firstByteEnables;
    lastByteEnables = tip.lastByteEnables;
}
