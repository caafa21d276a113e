/*
 * Checks the VME model's field tables, text formatting, statistics definitions and pattern
 * handling against literal expected values. Formatting tests build a raw trace sample signal by
 * signal, look up a field definition by table, mode and name, and compare the text it produces.
 * Pattern tests bind one field to each event definition, parse text into one of them and see how
 * its definition's update changes the others. The fixture supplies a new model for each of its
 * tests, while the A310 field and the sample-to-pattern map are tested without it.
 */
#include "model/CFieldDefinition.h"
#include "model/vme/CVMEModelDefinition.h"
#include "model/vme/VmeSamplePatternMap.h"
#include "model/CAddrMnemonic.h"
#include "model/vme/CVMEA310FieldDefinition.h"
#include "model/CSearchField.h"
#include "model/CField.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two groups share these values: kState and kTiming are modes, kEvent, kList and kWave are tables.
// Lookups take the table first and the mode second, and the compiler accepts them swapped.
enum { kState = 0, kTiming = 1, kEvent = 0, kList = 1, kWave = 2 };

// Keeps the table's order, so comparing the result checks the row order as well as the names.
std::vector<std::string> Names(const CFieldDefinitionArray* table)
{
    std::vector<std::string> names;
    for (const CFieldDefinition* d : *table)
        names.push_back(d->GetName());
    return names;
}

// A trace sample built signal by signal.
struct Sample {
    // Ten words give signal positions 0 to 319. Everything starts at 0, which for active-low
    // signals such as IACK* and AS* means asserted.
    std::vector<std::uint32_t> w = std::vector<std::uint32_t>(10, 0);
    // Position 160 lands in word 5, bit 0. There is no range check, so the position must stay
    // below 320.
    Sample& Bit(int pos, bool on = true)
    {
        if (on)
            w[static_cast<std::size_t>(pos / 32)] |= 1u << (pos % 32);
        else
            w[static_cast<std::size_t>(pos / 32)] &= ~(1u << (pos % 32));
        return *this;
    }
    // The first position listed takes the lowest bit of the value: {142, 136, 135} with 5 sets 142
    // and 135 and clears 136. Zero bits are written too, so a later call replaces an earlier one.
    Sample& Bits(std::initializer_list<int> positions, std::uint64_t value)
    {
        int i = 0;
        for (int p : positions)
            Bit(p, (value >> i++) & 1);
        return *this;
    }
    // Replaces words 0 and 1 whole, so address bit n is signal n.
    Sample& Address(std::uint64_t a) { w[0] = static_cast<std::uint32_t>(a); w[1] = static_cast<std::uint32_t>(a >> 32); return *this; }
    Sample& Data(std::uint64_t d) { w[2] = static_cast<std::uint32_t>(d); w[3] = static_cast<std::uint32_t>(d >> 32); return *this; }
    // 0x29 is 101001 in binary and sets signals 128, 131 and 133. Bits of am above the sixth and
    // of xam above the eighth are dropped.
    Sample& AmXam(unsigned am, unsigned xam) { return Bits({128, 129, 130, 131, 132, 133}, am).Bits({175, 176, 177, 178, 179, 180, 181, 182}, xam); }
    // Drives IACK* high. Without this call a sample reads as an interrupt acknowledge, and the
    // Address field then shows the IACK level instead of an address.
    Sample& NoIack() { return Bit(160); }
    // A01 (bit 3) is address bit 1 of the same sample and stays with the address.
    Sample& Size(unsigned z) { return Bits({142, 136, 135}, z).Bits({169, 168}, z >> 4); }
    // 0xF sets all four signals; 0x7 leaves signal 170 low, which the data test uses to get a text
    // of dots only.
    Sample& Status(unsigned s) { return Bits({140, 139, 138, 170}, s); }
};

class VmeModel : public ::testing::Test {
protected:
    // An unknown name records a failure and gives an empty text instead of dereferencing null.
    // EXPECT is used because gtest's ASSERT macros need a function returning void. Flags default
    // to 1, the decoded form; 0 asks for the raw value.
    std::string Format(int table, int mode, const char* name, const Sample& s, int flags = 1, std::uint32_t clock = 0,
                       const CAddrMnemonicArray* mnemonics = nullptr)
    {
        CFieldDefinition* d = model.FindFieldDefinition(table, mode, name, 0);
        EXPECT_NE(d, nullptr) << name;
        std::string text;
        if (d)
            d->FormatValue(text, s.w, flags, clock, mnemonics, nullptr, {});
        return text;
    }
    CVMEModelDefinition model;
};

TEST_F(VmeModel, TableSizesAndDefaultsInOrder)
{
    // One row per table and mode: the count of all definitions, then of those shown by default.
    // The wave table in state mode must still return an array, though an empty one.
    struct Case { int table, mode; std::size_t all, defaults; };
    const Case cases[] = {
        {0, 0, 68, 11}, {0, 1, 132, 17}, {1, 0, 72, 12}, {1, 1, 136, 18}, {2, 0, 0, 0}, {2, 1, 126, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.GetFieldDefinitions(c.table, c.mode, 0)->size(), c.all) << c.table << "/" << c.mode;
        EXPECT_EQ(model.GetDefaultTraceFields(c.table, c.mode, 0)->size(), c.defaults) << c.table << "/" << c.mode;
    }
    const auto state = Names(model.GetFieldDefinitions(kEvent, kState, 0));
    // Nine names reach just past 2eSSTXfer, which is in the full table but missing from the
    // default list checked next.
    EXPECT_EQ(std::vector<std::string>(state.begin(), state.begin() + 9),
              (std::vector<std::string>{"BgL", "Transfer", "AM/XAM", "Address", "Data", "Size", "Cycle", "2eSSTXfer",
                                        "Status"}));
    EXPECT_EQ(Names(model.GetDefaultTraceFields(kEvent, kState, 0)),
              (std::vector<std::string>{"BgL", "Transfer", "AM/XAM", "Address", "Data", "Size", "Cycle", "Status",
                                        "Iack", "Fail", "IRQ[7:1]*"}));
    const std::vector<std::string> timingList{"BgL",   "AbsTime", "AddrPh", "AM/XAM", "A[31:0]", "D[31:0]",
                                              "Size",  "Cycle",   "Status", "Iack",   "Fail",    "AS*",
                                              "DS1*",  "DS0*",    "DTACK*", "WRITE*", "BERR*",   "RETRY*"};
    EXPECT_EQ(Names(model.GetDefaultTraceFields(kList, kTiming, 0)), timingList);
    std::vector<std::string> wave = timingList;
    // The wave defaults are the 18 timing list names without AbsTime, the second entry, which
    // gives the 17 counted above.
    wave.erase(wave.begin() + 1);
    EXPECT_EQ(Names(model.GetDefaultTraceFields(kWave, kTiming, 0)), wave);
    // Data (rows 13, 14) is the one data field.
    std::string name;
    model.GetListedFieldName(name, kState, 0);
    EXPECT_EQ(name, "Data");
    model.GetListedFieldName(name, kState, 1);
    EXPECT_EQ(name, "");
}

TEST_F(VmeModel, SharedTablesRelatedListsAndRates)
{
    {
        // The inner scope ends this second model before the count is read again. While both live
        // the count is 2 and they return the very same table pointer; the unchanged size of 132
        // shows that the second model did not append its rows again.
        CVMEModelDefinition second;
        EXPECT_EQ(second.GetModelUseCount(), 2);
        EXPECT_EQ(second.GetFieldDefinitions(0, 1, 0), model.GetFieldDefinitions(0, 1, 0));
        EXPECT_EQ(second.GetFieldDefinitions(0, 1, 0)->size(), 132u);
    }
    EXPECT_EQ(model.GetModelUseCount(), 1);
    const CFieldDefinition* amXam = model.FindFieldDefinition(kEvent, kState, "AM/XAM", 0);
    ASSERT_EQ(amXam->GetSubFieldCount(), 4);
    // A null entry still occupies its index, so the list counts four. That differs from an index
    // outside the list, which throws.
    EXPECT_EQ(amXam->GetSubField(1), nullptr);
    const CFieldDefinition* size = model.FindFieldDefinition(kEvent, kState, "Size", 0);
    ASSERT_EQ(size->GetSubFieldCount(), 4);
    EXPECT_EQ(size->GetSubField(2), nullptr);
    EXPECT_EQ(model.GetPatternWordCount(), 23);
    EXPECT_EQ(model.GetStringList(),
              (std::vector<std::string>{"133", "116.66", "100", "87.5", "83.33", "75", "66.66", "62.5", "50", "37.5",
                                        "33.33", "25", "8.33", "6.25"}));
    // Mode 2 lies just past kTiming and gets a fallback name.
    EXPECT_EQ(model.GetSamplingModeName(2), "UNDEFINED");
    EXPECT_EQ(model.GetSamplingModeName(1), "TIMING");
}

TEST_F(VmeModel, CountersAndCharts)
{
    const auto& counters = *model.GetStatisticsCounterDefinitions();
    ASSERT_EQ(counters.size(), 64u);
    // Each counter's slot must equal its index in the array, so inserting or reordering a
    // definition breaks this.
    for (std::size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i]->GetCounterSlot(), i);
    EXPECT_EQ(counters[63]->GetName(), "NoBlocks");
    EXPECT_EQ(counters[30]->GetDescription(), "Number of bus error terminated transfers .");
    EXPECT_EQ(counters[61]->GetDescription(), "Number of clocks from bus request 0 to grant 2.");
    EXPECT_EQ(counters[47]->GetDescription(), "Number of interrupt acknowledges on IRQ7.");
    EXPECT_EQ(counters[31]->GetKind(), 16u);
    const auto& charts = *model.GetStatisticsChartDefinitions();
    ASSERT_EQ(charts.size(), 8u);
    struct Case { const char* name; std::size_t elements; std::uint32_t word; };
    // Charts are compared by position, so their order matters too. Event Counting is the one chart
    // without elements.
    const Case cases[] = {
        {"Event Counting", 0, 0}, {"Bus Utilization", 7, 5}, {"Transfer Rate per Bus Level", 7, 8},
        {"Transfer Rate per Transfer Type", 6, 8}, {"Block Length Distribution", 7, 9},
        {"Interrupt Distribution", 7, 4}, {"Interrupt Service Time Distribution", 7, 4}, {"Arbiter Latency", 4, 12},
    };
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(charts[i]->GetName(), cases[i].name);
        EXPECT_EQ(charts[i]->GetElementCount(), cases[i].elements) << cases[i].name;
        EXPECT_EQ(charts[i]->GetOptionWord(), cases[i].word) << cases[i].name;
    }
    EXPECT_EQ(charts[4]->GetElementAt(0)->GetFlags(), 0x201u);
    EXPECT_EQ(charts[7]->GetElementAt(0)->GetName(), "BR0 to BG0");
    const auto& latency = charts[7]->GetElementAt(3)->GetEquation();
    // Stops the test before the third term is indexed if the equation is shorter.
    ASSERT_GE(latency.size(), 3u);
    EXPECT_EQ(latency[0].GetPosition(), 62u);
    EXPECT_EQ(latency[2].GetPosition(), 58u);
}

TEST_F(VmeModel, AddressByAddressModifier)
{
    // The modifier pair picks how many address digits appear, and higher bits are cut off:
    // 0x123456789A reads 3456789A as 2eVME A32, but 000000123456789A as 2eVME A64.
    struct Case { unsigned am, xam; std::uint64_t address; unsigned size; const char* text; };
    const Case cases[] = {
        {0x29, 0, 0x1234, 0, "1234"},                       // A16
        {0x39, 0, 0x1234, 0, "001234"},                     // A24
        {0x2F, 0, 0xABCDEF12, 0x10, "CDEF12"},                 // CR/CSR reads as A24
        {0x09, 0, 0x1234, 0, "00001234"},                   // A32
        {0x01, 0, 0x1234, 0, "0000000000001234"},           // A64
        {0x20, 0x01, 0x123456789A, 0x10, "3456789A"},          // 2eVME A32
        {0x20, 0x02, 0x123456789A, 0x20, "000000123456789A"},  // 2eVME A64
        {0x21, 0x12, 0xFF123456789A, 0x10, "123456789A"},      // 3U A40
        {0x20, 0x40, 0x1234, 0, "0000000000001234"},        // other XAM: 16 digits
        {0x34, 0, 0xFF123456789A, 0x10, "123456789A"},         // A40
        {0x09, 0, 0x100A, 0x08, "00001009"},                // UNAL2 names the first byte
        {0x09, 0, 0x1002, 0x08, "00001001"},
    };
    for (const Case& c : cases) {
        Sample s;
        // Size() places only bits 0-2 and 4-5 of the code. For 0x08 the missing bit 3 comes from
        // the address: 0x100A and 0x1002 both have bit 1 set, and the expected text is one lower,
        // 1009 and 1001.
        s.Address(c.address).AmXam(c.am, c.xam).NoIack().Size(c.size);
        EXPECT_EQ(Format(kList, kState, "Address", s), c.text) << std::hex << c.am << "/" << c.xam;
    }
    Sample iack;
    iack.Address(0xA).AmXam(0x09, 0);   // IACK* asserted, A03-A01 = 101
    // The acknowledge takes precedence over modifier 0x09, which would otherwise give eight
    // address digits.
    EXPECT_EQ(Format(kList, kState, "Address", iack), "IACK=5");
    Sample plain;
    plain.Address(0x1234).AmXam(0x29, 0).NoIack();
    // With flags 0 the modifier is ignored: the same A16 sample that decodes to 1234 shows all 16
    // digits.
    EXPECT_EQ(Format(kList, kState, "Address", plain, 0), "0000000000001234");
}

TEST_F(VmeModel, AddressMnemonicsOfTheModifiersSpace)
{
    Sample s;
    s.Address(0x1010).AmXam(0x09, 0).NoIack();
    // The second argument is the address space the mnemonic belongs to. Kind 2 matches modifier
    // 0x09, an A32 access, while kind 1 with the same range must not match.
    const CAddrMnemonicArray range{CAddrMnemonic::WithKind("REGS", 2, 0x1000, 0x10FF)};
    const CAddrMnemonicArray single{CAddrMnemonic::WithKind("REGS", 2, 0x1010, 0x1010)};
    const CAddrMnemonicArray a24{CAddrMnemonic::WithKind("REGS", 1, 0x1000, 0x10FF)};
    // A range adds the offset from its start: 0x1010 - 0x1000 = 10 hex. A mnemonic for a single
    // address shows its name alone.
    EXPECT_EQ(Format(kList, kState, "Address", s, 0x21, 0, &range), "REGS : 10");
    EXPECT_EQ(Format(kList, kState, "Address", s, 0x21, 0, &single), "REGS");
    EXPECT_EQ(Format(kList, kState, "Address", s, 0x21, 0, &a24), "00001010");
    std::string tip;
    model.FindFieldDefinition(kList, kState, "Address", 0)->GetValueToolTip(tip, s.w, 0x21, 0, &range, nullptr, {});
    // The tool tip gives the number that the mnemonic hides in the field itself.
    EXPECT_EQ(tip, "00001010");
}

TEST_F(VmeModel, DataBySize)
{
    struct Case { unsigned size, status; const char* text; };
    // Bytes the transfer does not carry become dots. Size 0x05 keeps only the lowest byte, DD, and
    // 0x08 the middle two, BBCC. The upper half 11223344 appears only for 0x20 and for size 0.
    // With status 0x7 the D32 row keeps its eight-character width but shows no data.
    const Case cases[] = {
        {0x05, 0xF, "......DD"}, {0x03, 0xF, "....CC.."}, {0x08, 0xF, "..BBCC.."}, {0x10, 0xF, "AABBCCDD"},
        {0x20, 0xF, "11223344AABBCCDD"}, {0x01, 0xF, "....CCDD"}, {0x02, 0xF, "AABBCC.."}, {0x04, 0xF, "..BBCCDD"},
        {0x10, 0x7, "........"}, {0x00, 0xF, "11223344AABBCCDD"},
    };
    for (const Case& c : cases) {
        Sample s;
        // UNAL2 (0x08) has A01, address bit 1, set.
        s.Address(c.size == 0x08 ? 0x2 : 0).Data(0x11223344AABBCCDDull).Size(c.size).Status(c.status).NoIack();
        EXPECT_EQ(Format(kList, kState, "Data", s), c.text) << std::hex << c.size;
    }
}

TEST_F(VmeModel, AsToDataAnd2eFields)
{
    // The count has six bits, so 63 is its maximum. Signal 173 decides whether the decoded field
    // shows the count or just a dot.
    auto latency = [](unsigned v, bool first) {
        Sample s;
        s.Bits({204, 205, 206, 207, 208, 209}, v).Bit(173, first);
        return s;
    };
    // The count is doubled and multiplied by the clock in picoseconds: 63 x 2 x 15 ns = 1.890 us,
    // and 5 x 2 x 15 ns = 150 ns. The ">" marks the full counter, whose real time may be longer.
    // Without flag 0x2 the doubled count 10 appears, and with flags 0 the stored 05.
    EXPECT_EQ(Format(kList, kTiming, "AStoData", latency(63, true), 0x3, 15000), ">  1.890us");
    EXPECT_EQ(Format(kList, kTiming, "AStoData", latency(5, true), 0x3, 15000), "  150.0ns");
    EXPECT_EQ(Format(kList, kTiming, "AStoData", latency(5, true), 0x1, 15000), "10");
    EXPECT_EQ(Format(kList, kTiming, "AStoData", latency(5, false), 0x1, 15000), ".");
    EXPECT_EQ(Format(kList, kTiming, "AStoData", latency(5, false), 0x0, 15000), "05");
    Sample vme2e, sst;
    // Both samples have signal 200 set and the same modifier 0x20; only the extended modifier,
    // 0x01 against 0x11, decides whether 2eSSTodd is shown.
    vme2e.AmXam(0x20, 0x01).Bit(200);
    sst.AmXam(0x20, 0x11).Bit(200);
    EXPECT_EQ(Format(kList, kTiming, "2eSSTodd", vme2e), ".");
    EXPECT_EQ(Format(kList, kTiming, "2eSSTodd", sst), "1");
    EXPECT_EQ(Format(kList, kTiming, "GA", vme2e), "00");
    Sample sct;
    sct.AmXam(0x09, 0);
    EXPECT_EQ(Format(kList, kTiming, "GA", sct), ".");
    Sample amxam;
    amxam.AmXam(0x09, 0).NoIack();   // AS* asserted
    EXPECT_EQ(Format(kList, kState, "AM/XAM", amxam), "A32nD");
    // Signal 134 is AS*. Once it is high there is no address phase, so the same modifier decodes
    // to dots.
    amxam.Bit(134);
    EXPECT_EQ(Format(kList, kState, "AM/XAM", amxam), "...");
}

TEST_F(VmeModel, EmptySubFieldGivesThePlainTextAndBadIndexThrows)
{
    // The event AM/XAM has no AS* entry: decoding keeps the plain text.
    std::vector<std::uint32_t> pattern(23, 0);
    // The modifier starts at pattern bit 296, which is word 9, bit 8, so 0x09 is stored as 0x900.
    pattern[9] = 0x900;
    std::string text;
    CFieldDefinition* amXam = model.FindFieldDefinition(kEvent, kState, "AM/XAM", 0);
    EXPECT_EQ(amXam->FormatValue(text, pattern, 1, 0, nullptr, nullptr, {}), 1);
    EXPECT_EQ(text, "A32nD");
    CFieldDefinition* size = model.FindFieldDefinition(kEvent, kState, "Size", 0);
    EXPECT_EQ(size->FormatValue(text, pattern, 1, 0, nullptr, nullptr, {}), 1);
    // Four entries make 0 to 3 valid; both sides of that range must throw.
    EXPECT_THROW(amXam->GetSubField(4), std::out_of_range);
    EXPECT_THROW(amXam->GetSubField(-1), std::out_of_range);
    // A trace field whose list is too short for its reads raises the same error.
    CFieldDefinition* bgl = model.FindFieldDefinition(kList, kState, "BgL", 0);
    EXPECT_THROW(bgl->GetSubField(0), std::out_of_range);
}

// Either kind of pattern field: event pattern (CField) or search pattern (CSearchField).
void Bind(CField& f, CFieldDefinition* d) { f.SetDefinition(d, 1); }
void Bind(CSearchField& f, CFieldDefinition* d) { f.SetFieldDefinitions(d, nullptr); }
CFieldDefinition* Definition(const CField& f) { return f.GetDefinition(); }
CFieldDefinition* Definition(const CSearchField& f) { return f.GetFieldDefinition(0); }
// These overloads let one template drive both field kinds. The update belongs to the definition
// and changes the other fields of the array in place.
int Update(CField& f, CFieldArray& fields) { return f.GetDefinition()->UpdateRelatedField(f, fields); }
int Update(CSearchField& f, CSearchFieldArray& fields) { return f.GetFieldDefinition(0)->UpdateRelatedSearchField(f, fields); }

// The steps run on one set of fields and build on each other, so a step may rely on text or width
// flags left by an earlier one. Width flag 1 stands for 64 bits and 0 for 32.
template <class Field>
void CheckPatternCouplings(CVMEModelDefinition& model)
{
    const CFieldDefinitionArray& defs = *model.GetFieldDefinitions(kEvent, kState, 0);
    // Owns the fields, while the second vector holds the plain pointers the updates expect. Growth
    // moves only the unique_ptrs, so those pointers stay valid.
    std::vector<std::unique_ptr<Field>> owned;
    std::vector<Field*> fields;
    auto field = [&](const char* name) {
        for (Field* f : fields)
            if (Definition(*f)->GetName() == name)
                return f;
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<Field*>(nullptr);
    };
    for (CFieldDefinition* d : defs) {
        owned.push_back(std::make_unique<Field>());
        Bind(*owned.back(), d);
        fields.push_back(owned.back().get());
    }
    // Parsing alone does not reach the other fields; the update does. A failed ASSERT leaves only
    // this lambda, so the rest of the check still runs.
    auto set = [&](const char* name, const std::string& text) {
        Field* f = field(name);
        ASSERT_EQ(f->ParseText(text), 0) << name << " " << text;
        Update(*f, fields);
    };
    // AM/XAM sets the widths of Address and Data.
    struct Case { const char* amXam; int address, data; };
    const Case cases[] = {{"A64D", 1, 0}, {"A32nMBLT", 0, 1}, {"A32D64_2eVME", 0, 1}, {"A16nD", 0, 0}};
    for (const Case& c : cases) {
        // 7 is a value no case expects, so a flag the update failed to write shows up.
        field("Address")->SetWidthFlag(7);
        field("Data")->SetWidthFlag(7);
        set("AM/XAM", c.amXam);
        EXPECT_EQ(field("Address")->GetWidthFlag(), c.address) << c.amXam;
        EXPECT_EQ(field("Data")->GetWidthFlag(), c.data) << c.amXam;
    }
    field("Address")->SetWidthFlag(7);
    set("AM/XAM", "!A64D");
    // A negated modifier does not fix one width, so the 7 must survive.
    EXPECT_EQ(field("Address")->GetWidthFlag(), 7);
    // Size and Data follow each other.
    set("Size", "D64");
    EXPECT_EQ(field("Data")->GetWidthFlag(), 1);
    set("Size", "LBYTE");
    EXPECT_EQ(field("Data")->GetWidthFlag(), 0);
    field("Data")->SetWidthFlag(1);
    set("Size", "xxxxxx");
    // A size of all don't-cares says nothing about the width, so the flag set by hand stays.
    EXPECT_EQ(field("Data")->GetWidthFlag(), 1);
    set("Size", "D32");
    // Size D32 has just cleared this flag. Setting it again checks that the eight digits typed
    // next decide the width, not the old flag.
    field("Data")->SetWidthFlag(1);
    set("Data", "12345678");   // eight digits: a 32-bit pattern
    EXPECT_EQ(field("Size")->GetText(0), "D32");
    set("Data", "1122334455667788");
    EXPECT_EQ(field("Data")->GetWidthFlag(), 1);
    EXPECT_EQ(field("Size")->GetText(0), "D64");
    field("Data")->SetWidthFlag(0);
    // Here only the width flag changed and no text was parsed, so the update is called directly;
    // it must take Size from D64 back to D32.
    Update(*field("Data"), fields);
    EXPECT_EQ(field("Size")->GetText(0), "D32");
    EXPECT_EQ(field("Data")->GetWidthFlag(), 0);
    // Address bits 3-1 go to the Iack field; an open Iack stays open.
    set("Address", "0000000A");
    EXPECT_EQ(field("Iack")->GetText(0), "xxxx");
    set("Iack", "1xxx");
    set("Address", "0000000A");
    // 0x0A has bits 3-1 = 101. They replace the last three characters, and the leading 1 typed by
    // hand stays. Address is set again because the copy happens in its update, not in that of
    // Iack.
    EXPECT_EQ(field("Iack")->GetText(0), "1101");
}

TEST_F(VmeModel, PatternCouplings)
{
    CheckPatternCouplings<CField>(model);
    CheckPatternCouplings<CSearchField>(model);
}

TEST(VmeA310, PatternDropsA0AndTheUpperHalf)
{
    CVMEA310FieldDefinition d;
    std::vector<std::uint16_t> positions(32);
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<std::uint16_t>(i);
    d.Init(0x609, "A[31:0]", "", positions);
    // Bit 0 is cleared in the value and, for a range, in the upper bound: 0x0000FFFF becomes
    // 0x0000FFFE. The last row is already even and must pass through unchanged.
    struct Case { std::uint64_t value, high; int range; std::uint64_t value1, high1; } cases[] = {
        {0x12345679, 0, 0, 0x12345678, 0},
        {0x00000001, 0x0000FFFF, 1, 0, 0x0000FFFE},
        {0xFFFFFFFE, 0, 0, 0xFFFFFFFE, 0},
    };
    for (const Case& c : cases) {
        CField event;
        event.SetDefinition(&d, 1);
        event.SetPattern(c.value, 0xFFFFFFFF, c.high, 0, c.range, 0, 5);
        CFieldArray events{&event};
        // The update returns 1 even for the row where value and bound stay the same.
        EXPECT_EQ(d.UpdateRelatedField(event, events), 1);
        EXPECT_EQ(event.Pattern().value, c.value1);
        EXPECT_EQ(event.Pattern().high, c.high1);
        EXPECT_EQ(event.Pattern().seqCode, 0);   // the event pattern resets the compare word
        CSearchField search(&d, nullptr);
        search.SetPattern(c.value, 0xFFFFFFFF, c.high, 0, c.range, 0, 5);
        CSearchFieldArray searches{&search};
        EXPECT_EQ(d.UpdateRelatedSearchField(search, searches), 1);
        EXPECT_EQ(search.Pattern().value, c.value1);
        EXPECT_EQ(search.Pattern().high, c.high1);
        EXPECT_EQ(search.Pattern().seqCode, 5);  // the search keeps it
    }
}

TEST(VmeSamplePatternMap, OnlyTheNamedPatternBitsChange)
{
    const CSamplePatternMap& map = vme::SamplePatternMap();
    struct Case { int sample; std::vector<int> pattern; };
    // Each row sets a single sample bit and lists every pattern bit that must follow. One signal
    // may feed several, as 142 feeds 648 and 128, or none, as 222.
    const Case cases[] = {
        {1, {1, 131, 256}}, {128, {296}}, {134, {640}}, {142, {648, 128}}, {160, {658, 259}},
        {170, {709, 195}}, {221, {669}}, {222, {}}, {240, {608}},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 32> sample{};
        // Sample bit 142 is byte 17, mask 0x40.
        sample[static_cast<std::size_t>(c.sample / 8)] = static_cast<std::uint8_t>(1u << (c.sample % 8));
        std::vector<std::uint8_t> pattern(96, 0);
        map.Apply(sample, pattern);
        std::vector<int> set;
        for (int b = 0; b < 96 * 8; ++b)
            if ((pattern[static_cast<std::size_t>(b / 8)] >> (b % 8)) & 1)
                set.push_back(b);
        std::vector<int> expected = c.pattern;
        // The scan collects bits in ascending order, so the expected list is sorted to match.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(set, expected) << c.sample;
    }
    // Pattern bits the map never writes keep their value.
    std::array<std::uint8_t, 32> sample{};
    // Starting from all ones with a zero sample shows the reverse: Apply must clear the bits it
    // maps, not merely set them, and leave the others at 1.
    std::vector<std::uint8_t> pattern(96, 0xFF);
    map.Apply(sample, pattern);
    EXPECT_EQ(pattern[17] & 0x01, 0x01);   // bit 136: not named
    EXPECT_EQ(pattern[16] & 0x01, 0x00);   // bit 128: LWORD* of Size, written
    EXPECT_EQ(pattern[0], 0x00);           // the sample copy
}

} // namespace
