/*
 * Checks how the PCI-X model turns bus samples into text and tooltips, and how edits to a trigger
 * or search pattern spread to related fields and end up in bit planes. Sample sets single signals
 * in a ten-word record, and the PcixDecode fixture looks up a field definition and formats that
 * record. For patterns, Pattern holds one field for each event definition of the STANDARD mode;
 * Command and State are set first without side effects, then one edit runs the update and the
 * neighbouring fields are compared. Small overloads let the same cascade table run on CField and
 * CSearchField.
 */
#include "model/CFieldDefinition.h"
#include "model/pcix/CPCIXDataFieldDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/CSearchField.h"
#include "model/CField.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include <memory>
#include <string>
#include <vector>

namespace {

// The first three are modes, the last two are tables. Their values overlap and the enum converts
// to int, so swapped arguments in a lookup still compile; the order is table, then mode.
enum { kTransfer = 0, kStandard = 1, kClock = 2, kEvent = 0, kList = 1 };

// A trace sample built signal by signal.
struct Sample {
    // 320 bits, all low. Active-low signals that a case doesn't mention therefore count as
    // asserted.
    std::vector<std::uint32_t> w = std::vector<std::uint32_t>(10, 0);
    // Bit i of value goes to the i-th listed position, which lets scattered signals be set as one
    // number. State(0x02) raises just its second entry, 184, which is bit 24 of word 5.
    Sample& Bits(std::initializer_list<int> positions, std::uint64_t value)
    {
        int i = 0;
        for (int p : positions) {
            const std::uint32_t bit = 1u << (p % 32);
            // Zeros are written too, so a later call in a chain overrides an earlier one instead
            // of being merged with it.
            if ((value >> i++) & 1)
                w[static_cast<std::size_t>(p / 32)] |= bit;
            else
                w[static_cast<std::size_t>(p / 32)] &= ~bit;
        }
        return *this;
    }
    // The same for neighbouring positions, lowest bit first: Run(140, 16, 0x1234) fills bits 140
    // to 155.
    Sample& Run(int first, int count, std::uint64_t value)
    {
        for (int i = 0; i < count; ++i)
            Bits({first + i}, (value >> i) & 1);
        return *this;
    }
    // State: TRDY#, STOP#, DEVSEL#, MAbort, Attrib, IRDY#, FRAME#, DAC, Start.
    Sample& State(unsigned s) { return Bits({183, 184, 181, 210, 209, 180, 178, 196, 207}, s); }
    // The address fills bits 0 to 63 and the data bits 64 to 127, replacing whole words. Run calls
    // on positions in these ranges, such as the message class at 92, must come after Address or
    // Data in a chain.
    Sample& Address(std::uint64_t a) { w[0] = static_cast<std::uint32_t>(a); w[1] = static_cast<std::uint32_t>(a >> 32); return *this; }
    Sample& Data(std::uint64_t d) { w[2] = static_cast<std::uint32_t>(d); w[3] = static_cast<std::uint32_t>(d >> 32); return *this; }
    Sample& Command(unsigned c) { return Run(164, 4, c); }
    // In DWORD commands the top four of these twelve bits are read as the attribute-phase byte
    // enables: 0xE00 gives 1110, which enables byte 0 because the enables are active low.
    Sample& ByteCnt(unsigned n) { return Run(128, 12, n); }
    Sample& D64(bool on) { return Run(169, 1, on); }
    Sample& Dword(bool on) { return Run(195, 1, on); }
    // Active low, one bit for each byte lane: 0x0F switches off the lower four lanes.
    Sample& BE(unsigned be) { return Run(170, 8, be); }
};

// Common ground of the tests. The test framework builds a new fixture, and with it a new model,
// for each test.
class PcixDecode : public ::testing::Test {
protected:
    CFieldDefinition* Def(int table, int mode, const char* name) { return model.FindFieldDefinition(table, mode, name, 0); }
    // Formats a field of the trace list. A name that isn't found is reported and yields an empty
    // text, so the rest of a case table still runs.
    std::string Format(int mode, const char* name, const Sample& s, int flags = 1)
    {
        CFieldDefinition* d = Def(kList, mode, name);
        EXPECT_NE(d, nullptr) << name;
        std::string text;
        if (d)
            d->FormatValue(text, s.w, flags, 0, nullptr, nullptr, {});
        return text;
    }
    // The pattern cascades on an event pattern and on a search pattern alike.
    template <class Field, class Cases>
    void RunCascades(const Cases& cases);
    CPCIXModelDefinition model;
};

// Eight different bytes, so the digits that remain in a text tell which lanes were shown: EF is
// lane 0, 67 lane 4, 01 lane 7.
constexpr std::uint64_t kValue = 0x0123456789ABCDEFull;

TEST_F(PcixDecode, TraceTexts)
{
    struct Case { const char* name; int mode; Sample sample; int flags; const char* text; };
    // State 0x127 has Start set and FRAME# low, an address phase; 0x37 sets Attrib, the attribute
    // phase; 0x02 has TRDY#, IRDY# and DEVSEL# low, a data transfer. In the first case 2 bytes
    // from address 0x1004 are lanes 4 and 5, hence 4567 with dots elsewhere. In the second a byte
    // count of 0 doesn't mean no data: lanes 2 and 3 still show. For split completions address
    // 0x15123400 holds the requester in bits 8-23 (1234) and the tag in bits 24-28 (15); bit 29 is
    // RO.
    const Case cases[] = {
        // Burst byte lanes from the byte count and the start address.
        {"AD[63:0]", kClock, Sample().State(0x02).Command(14).D64(true).Address(0x1004).ByteCnt(2).Data(kValue), 1,
         "....4567........"},
        {"AD[63:0]", kClock, Sample().State(0x02).Command(14).D64(false).Address(0x1002).ByteCnt(0).Data(kValue), 1,
         "89AB...."},
        {"AD[63:0]", kClock, Sample().State(0x22).Command(14).D64(true).Data(kValue), 1, "................"},   // IRDY# high
        {"AD[63:0]", kClock, Sample().State(0x22).Command(14).D64(false).Data(kValue), 1, "........"},
        {"AD[63:0]", kClock, Sample().State(0x127).Command(1).Data(kValue), 1, "........"},              // special cycle
        {"AD[63:0]", kClock, Sample().State(0x127).Command(7).Data(kValue), 1, "89ABCDEF"},              // address phase
        // Data: DWORD commands take the attribute-phase byte enables, memory writes BE#.
        {"Data", kTransfer, Sample().State(0x02).Command(6).Dword(true).ByteCnt(0xE00).D64(true).Data(kValue), 1,
         "......EF"},
        {"Data", kTransfer, Sample().State(0x02).Command(7).BE(0x0F).D64(true).Data(kValue), 1, "01234567........"},
        {"Data", kTransfer, Sample().State(0x06).Command(11).Dword(true).Data(kValue), 1, "89ABCDEF"},   // split response
        {"Data", kTransfer, Sample().State(0x06).Command(7).Data(kValue), 1, "........"},
        {"Data", kTransfer, Sample().Data(kValue), 0x10, "89ABCDEF"},                                  // tooltip cut
        // Split completion address, attribute and message fields.
        {"Address", kTransfer, Sample().State(0x127).Command(12).Address(0x1FC), 1, "......7C"},
        {"Address", kTransfer, Sample().State(0x127).Command(0).Address(0x1FC), 1, "........"},
        {"CompID", kTransfer, Sample().State(0x37).Command(7).Run(140, 16, 0x1234), 1, "...."},
        {"CompID", kTransfer, Sample().State(0x37).Command(12).Run(140, 16, 0x1234), 1, "1234"},
        {"ByteCnt", kTransfer, Sample().State(0x37).Command(10).ByteCnt(0x123), 1, "..."},
        {"ByteCnt", kTransfer, Sample().State(0x37).Command(14).ByteCnt(0x123), 1, "123"},
        {"NS", kTransfer, Sample().State(0x37).Command(12), 1, "."},
        {"AttrBE#", kClock, Sample().State(0x127).Command(6).ByteCnt(0xE00), 5, "...."},
        {"AttrBE#", kClock, Sample().State(0x37).Command(6).ByteCnt(0xE00), 5, "1110"},
        {"SCM", kTransfer, Sample().State(0x02).Command(7).Run(161, 1, 1), 1, "."},
        {"SCE", kTransfer, Sample().State(0x02).Command(12).Run(162, 1, 1), 1, "1"},
        {"BCM", kTransfer, Sample().State(0x02).Command(6), 1, "."},
        {"SCMsg", kTransfer, Sample().State(0x02).Command(12).Run(161, 1, 1).Run(92, 4, 2).Run(84, 8, 0x85), 1,
         "DevErr:5"},
        {"SCMsg", kTransfer, Sample().State(0x02).Command(12).Run(161, 1, 1).Run(92, 4, 1).Run(84, 8, 3), 1, "...."},
        {"SCMsg", kTransfer, Sample().State(0x02).Command(12).Run(161, 1, 1).Run(92, 4, 0), 1, "Normal "},
        {"SCMsg", kTransfer, Sample().State(0x02).Command(12), 1, "...."},
        {"SCRemByteCnt", kTransfer, Sample().State(0x02).Command(12), 1, ".."},
        {"SCMsgClass", kTransfer, Sample().State(0x02).Command(12).Run(161, 1, 1).Run(92, 4, 2), 1, "CompErr"},
        {"SCMsgClass", kTransfer, Sample().State(0x02).Command(12).Run(161, 1, 1).Run(92, 4, 5), 1, "Unknown"},
        // ReqID and Tag of a split completion come from the address, also on its Start clock.
        {"ReqID", kClock, Sample().State(0x127).Command(12).Address(0x15123400), 5, "1234"},
        {"Tag", kClock, Sample().State(0x127).Command(12).Address(0x15123400), 5, "15"},
        {"RO", kClock, Sample().State(0x127).Command(12).Address(0x35123400), 5, "."},
        {"RO", kTransfer, Sample().State(0x37).Command(12).Address(0x35123400), 1, "1"},
        {"ReqID", kClock, Sample().State(0x127).Command(7).Run(140, 16, 0x4321), 5, "...."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.mode, c.name, c.sample, c.flags), c.text) << c.name << " " << c.text;
    // GetLastByteEnables belongs to the derived class, so the lookup result has to be cast; the
    // assertion also proves that the Data field is built as that class.
    auto* data = dynamic_cast<CPCIXDataFieldDefinition*>(Def(kList, kTransfer, "Data"));
    ASSERT_NE(data, nullptr);
    // Called for its side effect. The definition keeps the byte enables of its latest FormatValue,
    // so the value read below depends on this being the last Data format before it.
    Format(kTransfer, "Data", Sample().State(0x02).Command(6).Dword(true).ByteCnt(0xE00).Data(kValue));
    EXPECT_EQ(data->GetLastByteEnables(), 0x0E);
}

TEST_F(PcixDecode, ToolTips)
{
    std::string tip;
    // The address has bit 17 set, which is the pin reported for IDSEL; device 1 is that pin less
    // 16.
    Sample config = Sample().State(0x127).Command(10).Address(0x00020104);
    Def(kList, kTransfer, "Address")->GetValueToolTip(tip, config.w, 0x1, 0, nullptr, nullptr, {});
    EXPECT_NE(tip.find("<tr><td>Device Number</td><td>1</td></tr>"), std::string::npos) << tip;
    EXPECT_NE(tip.find("<tr><td>IDSEL Connected to AD Pin</td><td>17</td></tr>"), std::string::npos);
    Sample split = Sample().State(0x37).Command(12).Run(140, 16, 0x1234);
    Def(kList, kTransfer, "CompID")->GetValueToolTip(tip, split.w, 0x1, 0, nullptr, nullptr, {});
    EXPECT_NE(tip.find("Completor ID sub fields\n1234"), std::string::npos) << tip;
    // Bits 140 to 155 are the completer ID under command 12 above and the requester ID under
    // command 7. 0x1234 splits into bus 0x12 = 18, device 0x34 >> 3 = 6 and function 0x34 & 7 = 4.
    Sample attribute = Sample().State(0x37).Command(7).Run(140, 16, 0x1234);
    Def(kList, kTransfer, "ReqID")->GetValueToolTip(tip, attribute.w, 0x1, 0, nullptr, nullptr, {});
    EXPECT_NE(tip.find("<tr><td>8-15</td><td>Bus Number</td><td>18</td></tr>"), std::string::npos) << tip;
    EXPECT_NE(tip.find("<td>Device Number</td><td>6</td>"), std::string::npos);
    EXPECT_NE(tip.find("<td>Function Number</td><td>4</td>"), std::string::npos);
    CFieldDefinition* reqId = Def(kEvent, kStandard, "ReqID");
    // A set mask bit means that the pattern bit counts. 0xFFF8 leaves out the three function bits,
    // so bus and device stay readable and the function shows as Masked.
    reqId->GetPatternToolTip(tip, 0x1234, 0xFFF8, 0, 0, 0, 1, nullptr, nullptr);
    EXPECT_NE(tip.find("<td>Device Number</td><td>6</td>"), std::string::npos) << tip;
    EXPECT_NE(tip.find("<td>Function Number</td><td>Masked</td>"), std::string::npos);
    // Now the upper byte is left out, which hides the bus number.
    reqId->GetPatternToolTip(tip, 0x1234, 0x00FF, 0, 0, 0, 1, nullptr, nullptr);
    EXPECT_NE(tip.find("<td>Bus Number</td><td>Masked</td>"), std::string::npos);
    EXPECT_NE(tip.find("<h2>ReqID sub fields\n</h2>"), std::string::npos) << tip;
}

TEST_F(PcixDecode, EmptySubFieldKeepsThePlainTextAndBadIndexThrows)
{
    // The trace CompID has an empty entry at 2 and only four entries.
    CFieldDefinition* compId = Def(kList, kTransfer, "CompID");
    // An index past the end throws, whereas an empty entry inside the list is returned as null.
    // Callers can tell the two apart.
    EXPECT_THROW(compId->GetSubField(7), std::out_of_range);
    // A decoding class whose related entries are empty keeps its plain text.
    CPCIXDataFieldDefinition data;
    // A field of eight bits at 64 to 71, the low byte of word 2, so the sample value 0xEF below is
    // its whole content.
    data.Init(0x1D, "Data", "", {64, 65, 66, 67, 68, 69, 70, 71});
    // Ten empty entries make the list long enough for the related fields that decoding looks up.
    // The lookups find null instead of throwing, and the text falls back to plain hex.
    data.AddSubFields(CFieldDefinitionArray(10, nullptr));
    std::vector<std::uint32_t> sample(10, 0);
    sample[2] = 0xEF;
    std::string text;
    EXPECT_EQ(data.FormatValue(text, sample, 1, 0, nullptr, nullptr, {}), 1);
    EXPECT_EQ(text, "EF");
    // The event definitions' lists are shorter than the trace decoding reads.
    EXPECT_THROW(Def(kEvent, kTransfer, "Data")->FormatValue(text, sample, 1, 0, nullptr, nullptr, {}),
                 std::out_of_range);
}

// An event pattern of every STANDARD event field.
// One pattern of either kind, a field per event-pattern definition: an
// event pattern (CField) or a search pattern (CSearchField).
inline void Bind(CField& f, CFieldDefinition* d) { f.SetDefinition(d, 1); }
// These overloads hide the differences between the two field classes from the templates below. A
// search field can take two definitions; here the second is left null and index 0 is used
// throughout.
inline void Bind(CSearchField& f, CFieldDefinition* d) { f.SetFieldDefinitions(d, nullptr); }
inline CFieldDefinition* Definition(const CField& f) { return f.GetDefinition(); }
inline CFieldDefinition* Definition(const CSearchField& f) { return f.GetFieldDefinition(0); }
// Runs the coupling rules of the field's own definition. The whole pattern is passed along because
// the rules change other fields in it.
inline int Update(CField& f, CFieldArray& fields) { return f.GetDefinition()->UpdateRelatedField(f, fields); }
inline int Update(CSearchField& f, CSearchFieldArray& fields)
{
    return f.GetFieldDefinition(0)->UpdateRelatedSearchField(f, fields);
}

// A complete pattern with one field per STANDARD event definition, in table order. The definitions
// belong to the model, which must outlive the pattern.
template <class Field>
struct Pattern {
    explicit Pattern(CPCIXModelDefinition& model)
    {
        for (CFieldDefinition* d : *model.GetFieldDefinitions(kEvent, kStandard, 0)) {
            // Fields are allocated one by one so that their addresses stay valid while the vector
            // grows; fields keeps plain pointers to them.
            owned.push_back(std::make_unique<Field>());
            Bind(*owned.back(), d);
            fields.push_back(owned.back().get());
        }
    }
    // Finds a field through the name of its definition. An unknown name fails the test but returns
    // the first field, so callers need no null check.
    Field* operator[](const char* name)
    {
        for (Field* f : fields)
            if (Definition(*f)->GetName() == name)
                return f;
        ADD_FAILURE() << name;
        return fields.front();
    }
    // Acts like a user's edit: parse the text, then let the change spread. If the text is refused
    // the assertion leaves this function before the update.
    void Set(const char* name, const char* text)
    {
        Field* f = (*this)[name];
        ASSERT_EQ(f->ParseText(text), 0) << name << " " << text;
        Update(*f, fields);
    }
    // Sets a starting value without the update, so Command and State can form a combination that
    // the coupling rules would otherwise have altered.
    void Init(const char* name, const char* text) { ASSERT_EQ((*this)[name]->ParseText(text), 0) << name; }
    std::vector<std::unique_ptr<Field>> owned;
    std::vector<Field*> fields;
};

TEST_F(PcixDecode, PatternCascades)
{
    // A null text skips the text comparison, just as -1 skips the cleared one.
    struct Expect { const char* field; const char* text; int cleared; };   // cleared -1: not checked
    struct Case {
        const char* command;
        const char* state;
        const char* field;
        const char* value;
        std::vector<Expect> expected;
    };
    // In the first case a requester ID needs an attribute phase of some other command than a split
    // completion, so the open Command becomes "!SpComp", State "Attrib", and Data and BE# are
    // cleared. In the second, SpComp with "Addr" already fits and stays. CmdDWORD 1 contradicts
    // MWrBlk, so that command is opened to "xxxx", while "x" for RO asks for nothing and leaves
    // MemWr and Data alone.
    const Case cases[] = {
        {"xxxx", "xxxxxxxxx", "ReqID", "1234",
         {{"Command", "!SpComp", 0}, {"State", "Attrib", -1}, {"Data", nullptr, 1}, {"BE#", nullptr, 1},
          {"ReqID", nullptr, 0}, {"Tag", nullptr, 0}}},
        {"SpComp", "Addr", "ReqID", "1234", {{"Command", "SpComp", 0}, {"State", "Addr", -1}, {"ReqID", nullptr, 1}}},
        // The State opens Address, Data, Command, CmdDWORD and BE#; the
        // command's own coupling then moves the open State to "Addr".
        {"SpComp", "xxxxxxxxx", "ReqID", "1234", {{"State", "Addr", -1}, {"Command", "xxxx", 0}}},
        {"xxxx", "AddrL", "SCE", "1", {{"Command", "SpComp", -1}, {"CmdDWORD", "x", -1}, {"State", "Attrib", -1}}},
        {"xxxx", "xxxxxxxxx", "AttrBE#", "1010", {{"CmdDWORD", "1", -1}, {"State", "Attrib", -1}}},
        {"xxxx", "xxxxxxxxx", "CompID", "0012", {{"Command", "SpComp", -1}, {"CmdDWORD", "x", -1}}},
        {"MWrBlk", "Data", "CmdDWORD", "1", {{"Command", "xxxx", -1}}},
        {"MemWr", "Data", "RO", "x", {{"Command", "MemWr", -1}, {"State", "Data", -1}}},
        {"MemWr", "xxxxxxxxx", "State", "AddrL",
         {{"Address", nullptr, 0}, {"Command", nullptr, 1}, {"Data", nullptr, 1}, {"ReqID", nullptr, 1}}},
        {"MemWr", "xxxxxxxxx", "State", ".........",
         {{"Address", nullptr, 1}, {"Data", nullptr, 1}, {"Command", nullptr, 1}, {"CmdDWORD", nullptr, 1},
          {"BE#", nullptr, 1}, {"AttrBE#", nullptr, 1}, {"ByteCnt", nullptr, 1}, {"Tag", nullptr, 1},
          {"CompID", nullptr, 1}, {"ReqID", nullptr, 1}, {"RO", nullptr, 1}, {"NS", nullptr, 1}, {"SCM", nullptr, 1},
          {"SCE", nullptr, 1}, {"BCM", nullptr, 1}}},
    };
    RunCascades<CField>(cases);
    RunCascades<CSearchField>(cases);
}

// Defined down here because it needs the full Pattern template.
template <class Field, class Cases>
void PcixDecode::RunCascades(const Cases& cases)
{
    for (const auto& c : cases) {
        // A new pattern for each case, so no edit carries over. Command and State must both be in
        // place before Set, as the update reads them.
        Pattern<Field> p(model);
        p.Init("Command", c.command);
        p.Init("State", c.state);
        p.Set(c.field, c.value);
        for (const auto& e : c.expected) {
            if (e.text) {
                EXPECT_EQ(p[e.field]->GetText(0), e.text) << typeid(Field).name() << " " << c.field << "=" << c.value
                                                      << ": " << e.field;
            }
            if (e.cleared >= 0) {
                EXPECT_EQ(p[e.field]->IsCleared(), e.cleared != 0)
                    << typeid(Field).name() << " " << c.field << "=" << c.value << ": " << e.field;
            }
        }
    }
}

TEST_F(PcixDecode, SplitCompletionPatternsAreEncodedAtTheAddress)
{
    // word is an index within one plane and mask the bits the field should occupy there. With
    // SpComp the ID, tag and RO move to word 0, the address; with other commands they have words
    // of their own.
    struct Case { const char* field; const char* value; const char* command; int word; std::uint32_t mask; };
    const Case cases[] = {
        {"ReqID", "1234", "SpComp", 0, 0xFFFFu << 8}, {"ReqID", "1234", "MemWr", 11, 0xFFFFu},
        {"Tag", "15", "SpComp", 0, 0x1Fu << 24},       {"Tag", "15", "xxxx", 12, 0x1Fu},
        {"RO", "1", "SpComp", 0, 1u << 29},           {"RO", "1", "MemWr", 19, 1u},
    };
    for (const Case& c : cases) {
        Pattern<CField> p(model);
        p.Init("Command", c.command);
        ASSERT_EQ(p[c.field]->ParseText(c.value), 0);
        // Two planes of 20 words, one after the other, so word n of the second plane is at 20 + n.
        std::vector<std::uint32_t> planes(40, 0);
        std::uint32_t flags = 0;
        p[c.field]->EncodePattern(planes, flags, p.fields, 20, 2);
        // Gathers the bits outside the expected word of either plane; a pattern written to both
        // the address and its usual place would show up here.
        std::uint32_t any = 0;
        for (std::size_t i = 0; i < planes.size(); ++i)
            if (i % 20 != static_cast<std::size_t>(c.word))
                any |= planes[i];
        EXPECT_EQ(any, 0u) << c.field << " " << c.command;
        // The two planes together must mark exactly the field's bits. For ReqID under SpComp that
        // is 0xFFFF << 8, bits 8 to 23 of the address.
        EXPECT_EQ(planes[static_cast<std::size_t>(c.word)] | planes[static_cast<std::size_t>(20 + c.word)], c.mask)
            << c.field << " " << c.command;
    }
    // A search pattern of 10 words per plane: each plane 10 words on.
    CFieldDefinition* reqId = Def(kEvent, kStandard, "ReqID");
    CFieldDefinition* command = Def(kEvent, kStandard, "Command");
    CSearchField id(reqId, nullptr), cmd(command, nullptr);
    ASSERT_EQ(cmd.ParseText("SpComp"), 0);
    ASSERT_EQ(id.ParseText("1234"), 0);
    // The command has to be in the list next to the ID, since it decides where the ID is encoded.
    CSearchFieldArray fields{&id, &cmd};
    std::vector<std::uint32_t> planes(20, 0);
    reqId->EncodeSearchPattern(planes, id, fields, 10, 2);
    EXPECT_EQ(planes[0] | planes[10], 0xFFFFu << 8);
    // The union above would also hold if both planes were equal. 0x1234 has ones and zeros, so the
    // planes must differ.
    EXPECT_NE(planes[0], planes[10]);
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_EQ(planes[i] | planes[10 + i], 0u);
}

} // namespace
