// Byte-enable, command/byte-enable, command and decode fields: decorated
// values and the coupling of related fields in event and search patterns.

#include "FieldTestSupport.h"
#include "model/CBEFieldDefinition.h"
#include "model/CCBEFieldDefinition.h"
#include "model/CCommandFieldDefinition.h"
#include "model/CDecodeFieldDefinition.h"
#include "model/CHexFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "model/CSearchField.h"
#include "model/CField.h"

#include <gtest/gtest.h>

namespace {

// Sample layout: value in bits 0..7, phase s in bits 8..16, width c in bit 20.
struct Sample {
    std::uint32_t words[1];
    // Nothing is masked, so a value above 0xFF would run into the phase and a phase above 0x1FF
    // past bit 16. For example {0x06, 0x1A7, 1} packs to 0x11A706.
    Sample(std::uint32_t value, std::uint32_t s, std::uint32_t c) : words{value | (s << 8) | (c << 20)} {}
};

// Owns the two definitions the tested ones refer to by plain pointer, so it must outlive them. The
// test declares it first and it is therefore destroyed last.
struct Related {
    std::unique_ptr<CFieldDefinition> phase = MakeField<CHexFieldDefinition>("S", 9, kFlagConsecutive, 8);
    std::unique_ptr<CFieldDefinition> width = MakeField<CHexFieldDefinition>("C", 1, kFlagConsecutive, 20);
    // The slot number carries the meaning: the tested kinds look for the phase in slot 0 and the
    // width in slot 3, and the slots between are empty here.
    template <class Kind>
    void Attach(Kind& d) { d.AddSubFields({phase.get(), nullptr, nullptr, width.get()}); }
};

// Mode 1 gives the decorated text and mode 0 the plain one. The check inside is an EXPECT because
// a fatal assertion cannot be used in a function that returns a value.
std::string Show(CFieldDefinition& d, const Sample& s, int mode = 1)
{
    std::string text;
    EXPECT_EQ(d.FormatValue(text, s.words, mode, 0, nullptr, nullptr, {}), 1);
    return text;
}

// Each row gives value, phase and width and the text they lead to. 0xA5 is 10100101; with width 0
// the upper four places are dotted out, leaving "....0101". Phase 0x1A7 shows "DAC" whatever the
// command value, while phase bits such as 0x01 or 0x20 turn byte enables into dots.
TEST(DependentKinds, DecoratedValuesTable)
{
    Related rel;
    auto be = MakeField<CBEFieldDefinition>("BE#", 8);
    rel.Attach(*be);
    auto cbe = std::make_unique<CCBEFieldDefinition>();
    // A mnemonic is a name, a value and a mask. The mask 0xF compares only the low four of the
    // eight bits, so 0x06 is "MemRd".
    cbe->Init(kFlagConsecutive, "C/BE#", "", Positions(0, 8), CMnemonicFieldValueArray{{"MemRd", 6, 0xF}});
    rel.Attach(*cbe);
    auto cmd = std::make_unique<CCommandFieldDefinition>();
    cmd->Init(kFlagConsecutive, "Command", "", Positions(0, 4), CMnemonicFieldValueArray{{"MemWr", 7, 0xF}});
    rel.Attach(*cmd);
    auto dec = std::make_unique<CDecodeFieldDefinition>();
    dec->Init(kFlagConsecutive, "Decode", "", Positions(0, 3), CMnemonicFieldValueArray{{"Fast", 1, 7}});
    rel.Attach(*dec);

    const struct { CFieldDefinition* d; Sample s; int mode; const char* text; } cases[] = {
        {be.get(), {0xA5, 0x01, 1}, 1, "........"},
        {be.get(), {0xA5, 0x20, 1}, 1, "........"},
        {be.get(), {0xA5, 0x00, 0}, 1, "....0101"},
        {be.get(), {0xA5, 0x37, 1}, 1, "........"},   // 0x37 has bit 0x21 set: the first rule wins
        {be.get(), {0xA5, 0x00, 1}, 1, "10100101"},
        {be.get(), {0xA5, 0x01, 1}, 0, "10100101"},   // no decoding: the base text
        {cbe.get(), {0x06, 0x1A7, 1}, 1, "DAC"},
        {cbe.get(), {0x06, 0x100, 1}, 1, "MemRd"},
        {cbe.get(), {0x06, 0x0A7, 1}, 1, "MemRd"},
        {cbe.get(), {0xA5, 0x000, 0}, 1, "....0101"},
        {cbe.get(), {0xA5, 0x001, 1}, 1, "........"},
        {cbe.get(), {0xA5, 0x000, 1}, 1, "10100101"},
        {cbe.get(), {0x06, 0x100, 1}, 0, "00000110"},
        {cmd.get(), {0x07, 0x1A7, 1}, 1, "DAC"},
        {cmd.get(), {0x07, 0x060, 1}, 1, "...."},
        {cmd.get(), {0x07, 0x000, 1}, 1, "MemWr"},
        {cmd.get(), {0x07, 0x060, 1}, 0, "0111"},
        {dec.get(), {0x01, 0x004, 1}, 1, "...."},
        {dec.get(), {0x01, 0x000, 1}, 1, "Fast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Show(*c.d, c.s, c.mode), c.text);
    }
    // Without sub-fields there is no phase to ask, and the lookup in slot 0 throws. Attach the
    // sub-fields before formatting in mode 1.
    auto lonely = MakeField<CBEFieldDefinition>("BE#", 8);
    std::string text;
    const Sample s(0, 0, 0);
    EXPECT_THROW(lonely->FormatValue(text, s.words, 1, 0, nullptr, nullptr, {}), std::out_of_range);
}

// An event pattern and a search pattern built over the same definitions.
struct Patterns {
    // The definitions and fields are held by unique_ptr, so the plain pointers in the two arrays
    // stay valid when the vectors grow. One index means the same field in all five lists.
    std::vector<std::unique_ptr<CFieldDefinition>> defs;
    std::vector<std::unique_ptr<CField>> event;
    std::vector<std::unique_ptr<CSearchField>> search;
    CFieldArray eventFields;
    CSearchFieldArray searchFields;

    // The order of the calls fixes the indexes the tests use later. The returned pointer is not
    // owning.
    CFieldDefinition* Add(std::unique_ptr<CFieldDefinition> d)
    {
        defs.push_back(std::move(d));
        // Taken from the vector, since d is empty after the move.
        CFieldDefinition* p = defs.back().get();
        event.push_back(std::make_unique<CField>());
        event.back()->SetDefinition(p, 1);
        eventFields.push_back(event.back().get());
        search.push_back(std::make_unique<CSearchField>(p, nullptr));
        searchFields.push_back(search.back().get());
        return p;
    }
};

std::unique_ptr<CFieldDefinition> Phase()
{
    auto d = std::make_unique<CMnemonicFieldDefinition>();
    // The masks overlap: bit 8 alone separates "Addr" from "Data", and "Attrib" is bit 7 set with
    // bit 8 clear, so 0x80 fits both "Data" and "Attrib".
    d->Init(kFlagConsecutive, "State", "", Positions(0, 9),
            CMnemonicFieldValueArray{{"Addr", 0x100, 0x100}, {"Data", 0x000, 0x100}, {"Attrib", 0x80, 0x180}});
    return d;
}

// Typing any definite byte enable turns the phase into "Data", also from "Addr" or "Attrib" and
// also when negated. Byte enables of nothing but x leave the phase alone, and so does a phase
// typed as bits that is none of the three names, such as 110000000.
TEST(ByteEnableCoupling, PhaseFollowsTypedByteEnables)
{
    const struct { const char* phase; const char* typed; const char* after; } cases[] = {
        {"", "xxxx0000", "Data"},
        {"", "xxxxxxxx", "xxxxxxxxx"},
        {"", "!xxxxxx1", "Data"},
        {"Addr", "00000000", "Data"},
        {"Attrib", "1xxxxxxx", "Data"},
        {"110000000", "0xxxxxxx", "110000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phase) + "/" + c.typed);
        Patterns p;
        CFieldDefinition* phase = p.Add(Phase());
        // Placed from bit 20 on, clear of the phase in bits 0 to 8.
        auto be = MakeField<CBEFieldDefinition>("BE#", 8, kFlagConsecutive, 20);
        be->AddSubFields({phase});
        CFieldDefinition* bed = p.Add(std::move(be));
        // The phase is set before the byte enables because the update starts from the phase
        // already there. ParseText returns 0 on success.
        ASSERT_EQ(p.event[0]->ParseText(c.phase), 0);
        ASSERT_EQ(p.search[0]->ParseText(c.phase), 0);
        ASSERT_EQ(p.event[1]->ParseText(c.typed), 0);
        ASSERT_EQ(p.search[1]->ParseText(c.typed), 0);
        // The result is 1 even for the rows in which the phase keeps its text, so it does not tell
        // whether something changed.
        EXPECT_EQ(bed->UpdateRelatedField(*p.event[1], p.eventFields), 1);
        EXPECT_EQ(bed->UpdateRelatedSearchField(*p.search[1], p.searchFields), 1);
        EXPECT_EQ(p.event[0]->GetText(0), c.after);
        EXPECT_EQ(p.search[0]->GetText(0), c.after);
    }
}

// The command decides which attribute fields lose their pattern and what the split side becomes.
// "MemWr" sets side 0 and clears 1, 3, 7, 8 and 9; "IORd" sets side 1 and clears 4 instead of 3.
// "Memory" has mask 0xE, covers 6 and 7, and leaves the side open. With "xxxx" the side is kept
// and chooses the cleared fields.
TEST(CommandCoupling, ClearedFieldsPerCommand)
{
    // Sub-fields 0..11 of the command: 0 to 9 attribute fields, 10 the
    // split side, 11 the phase field.
    const struct { const char* side; const char* typed; const char* sideAfter; const char* cleared; } cases[] = {
        // cleared: one character per sub-field 1..9 ('1' cleared)
        {"", "MemWr", "0", "101000111"},
        {"1", "!MemWr", "1", "100100111"},
        {"", "MRdBlk", "0", "101000111"},
        {"", "IORd", "1", "100100111"},
        {"", "Memory", "x", "100000111"},
        {"0", "SpComp", "x", "001001000"},
        {"1", "xxxx", "1", "100100111"},
        {"0", "xxxx", "0", "001000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " side " + c.side);
        Patterns p;
        CFieldDefinition* sub[12];
        for (int k = 0; k < 10; ++k)
            sub[k] = p.Add(MakeField<CBinFieldDefinition>("A", 2, kFlagConsecutive, 40 + 2 * k));
        // The attribute fields take bits 40 to 59, the side bit 70 and the command bits 80 to 83,
        // so no two patterns overlap.
        sub[10] = p.Add(MakeField<CBinFieldDefinition>("Side", 1, kFlagConsecutive, 70));
        sub[11] = p.Add(Phase());
        auto cmd = std::make_unique<CCommandFieldDefinition>();
        cmd->Init(kFlagConsecutive, "Command", "", Positions(80, 4),
                  CMnemonicFieldValueArray{{"MemWr", 7, 0xF}, {"IORd", 2, 0xF}, {"SpComp", 0xC, 0xF},
                                           {"MRdBlk", 0xE, 0xF}, {"Memory", 6, 0xE}});
        // The command finds its partners by slot, so the array must keep the order 0 to 9
        // attributes, 10 side, 11 phase.
        cmd->AddSubFields(CFieldDefinitionArray(sub, sub + 12));
        // Added as the thirteenth definition, which makes the command index 12 in the pattern
        // lists.
        CFieldDefinition* cmdDef = p.Add(std::move(cmd));
        // Gives the attribute fields a definite pattern first; otherwise a field the update
        // cleared would look like one that was never set.
        for (int k = 0; k < 10; ++k) {
            ASSERT_EQ(p.event[k]->ParseText("01"), 0);
            ASSERT_EQ(p.search[k]->ParseText("01"), 0);
        }
        ASSERT_EQ(p.event[10]->ParseText(c.side), 0);
        ASSERT_EQ(p.search[10]->ParseText(c.side), 0);
        ASSERT_EQ(p.event[12]->ParseText(c.typed), 0);
        ASSERT_EQ(p.search[12]->ParseText(c.typed), 0);
        // Confirms that the command was taken as the name typed, before its effect on the other
        // fields is judged.
        ASSERT_EQ(p.event[12]->GetText(0), c.typed);
        EXPECT_EQ(cmdDef->UpdateRelatedField(*p.event[12], p.eventFields), 1);
        EXPECT_EQ(cmdDef->UpdateRelatedSearchField(*p.search[12], p.searchFields), 1);
        std::string clearedEvent, clearedSearch;
        // Starts at 1, so the first character stands for sub-field 1. Sub-field 0 is set up but
        // its state is not checked.
        for (int k = 1; k <= 9; ++k) {
            clearedEvent += p.event[k]->IsCleared() ? '1' : '0';
            clearedSearch += p.search[k]->IsCleared() ? '1' : '0';
        }
        EXPECT_EQ(clearedEvent, c.cleared);
        EXPECT_EQ(clearedSearch, c.cleared);
        EXPECT_EQ(p.event[10]->GetText(0), c.sideAfter);
        EXPECT_EQ(p.search[10]->GetText(0), c.sideAfter);
        // A don't-care phase becomes an address phase, except for a don't-care command.
        EXPECT_EQ(p.event[11]->GetText(0), std::string(c.typed) == "xxxx" ? "xxxxxxxxx" : "Addr");
    }
}

} // namespace
