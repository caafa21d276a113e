/*
 * Checks what happens to the other fields of a PCI pattern when one of them is edited: the State
 * may change and related fields may be cleared or reopened. Pattern builds the linked event fields
 * and repeats the edit steps, and one test does the same with search fields. The remaining tests
 * cover the tooltip that places an address inside a mnemonic, and an address field's text after
 * storing, loading and copying.
 */
#include "PciTestSupport.h"

#include "model/CSearchField.h"
#include "model/CAddrMnemonic.h"
#include "model/CField.h"
#include "platform/Archive.h"

#include <memory>

namespace {

// The related fields of an event pattern of STANDARD, bound to the event definitions.
struct Pattern {
    // Without BE# the cascade has to cope with a pattern that lacks one of the related fields.
    explicit Pattern(const CModelDefinition& model, bool withBE = true)
    {
        for (const char* name : {"State", "Address", "Data", "Command", "BE#"}) {
            if (!withBE && std::string(name) == "BE#")
                continue;
            auto f = std::make_unique<CField>();
            f->SetDefinition(&Def(model, kEvent, kStandard, name), 1);
            // The raw pointer is taken before the move. The field itself stays where it is on the
            // heap, so the pointer holds for as long as owned does.
            fields.push_back(f.get());
            owned.push_back(std::move(f));
        }
    }
    // Throws on an unknown name, so a misspelt case ends the test instead of editing nothing.
    CField& Get(const std::string& name)
    {
        for (CField* f : fields)
            if (f->GetName() == name)
                return *f;
        throw std::runtime_error("no field " + name);
    }
    // What the event pattern does after the user set a field.
    void Edit(const std::string& name, const std::string& text)
    {
        CField& f = Get(name);
        f.SetCleared(false);   // typing into a field makes it take part again, as the grid editor does
        // A failed assertion returns from Edit alone: the cascade is skipped, but the calling test
        // goes on.
        ASSERT_EQ(f.ParseText(text), 0) << name << " " << text;
        f.GetDefinition()->UpdateRelatedField(f, fields);
    }
    // Gives one character per related field in the order Address, Data, Command, BE#: C for
    // cleared, - for taking part, a blank for absent. "-C-C" thus means that Data and BE# are
    // cleared.
    std::string Cleared()
    {
        std::string flags;
        for (const char* name : {"Address", "Data", "Command", "BE#"}) {
            bool present = false;
            for (CField* f : fields)
                if (f->GetName() == name) {
                    flags += f->IsCleared() ? 'C' : '-';
                    present = true;
                }
            if (!present)
                flags += ' ';
        }
        return flags;
    }
    std::vector<std::unique_ptr<CField>> owned;
    CFieldArray fields;
};

} // namespace

TEST(PciPatterns, Cascades)
{
    CPCIModelDefinition model;
    // start is entered into State first, then text into field; state and cleared are what must
    // stand afterwards.
    struct Case { const char* start; const char* field; const char* text; const char* state; const char* cleared; bool withBE; };
    // Take the row AddrL, Data, 12. Entering AddrL clears Data, Command and BE#, which reads
    // "-CCC". Typing into Data reopens it and moves State to Data, but Command and BE# stay
    // cleared, hence "--CC". From W the same edit leaves State alone.
    const Case cases[] = {
        {"xxxxxxxxx", "State", "Addr", "Addr", "-C-C", true},
        {"Addr", "State", "W", "W", "----", true},
        {"xxxxxxxxx", "State", "AddrH", "AddrH", "-C-C", true},
        {"xxxxxxxxx", "State", "AddrL", "AddrL", "-CCC", true},
        {"xxxxxxxxx", "State", ".........", ".........", "CCCC", true},
        {"xxxxxxxxx", "State", ".........", ".........", "CCC ", false},   // a pattern without BE#
        {".........", "State", "xxxxxxxxx", "xxxxxxxxx", "----", true},
        {"xxxxxxxxx", "State", "addr", "xxxxxxxxx", "----", true},           // names are case-sensitive
        {"xxxxxxxxx", "Address", "1234", "Addr", "-C-C", true},
        {".........", "Address", "!1234", "Addr", "-C-C", true},
        {"xxxxxxxxx", "Address", "xxxx", "xxxxxxxxx", "----", true},
        {"W", "Address", "1234", "W", "----", true},
        {"AddrL", "Data", "12", "Data", "--CC", true},
        {"xxxxxxxxx", "Data", "12", "Data", "----", true},
        {"W", "Data", "12", "W", "----", true},
        {".........", "Command", "MemRd", "Addr", "-C-C", true},
        {"xxxxxxxxx", "Command", "xxxx", "xxxxxxxxx", "----", true},
        {"xxxxxxxxx", "BE#", "xxxx0000", "Data", "----", true},
    };
    for (const Case& c : cases) {
        // A new pattern for each case keeps cleared flags and masks of one row from leaking into
        // the next.
        Pattern p(model, c.withBE);
        p.Edit("State", c.start);
        p.Edit(c.field, c.text);
        EXPECT_EQ(p.Get("State").GetText(0), c.state) << c.start << " / " << c.field << " " << c.text;
        EXPECT_EQ(p.Cleared(), c.cleared) << c.start << " / " << c.field << " " << c.text;
    }
}

TEST(PciPatterns, AllDontCareStateReopensTheRelatedFields)
{
    CPCIModelDefinition model;
    Pattern p(model);
    p.Edit("State", "Addr");
    p.Edit("Address", "1234");
    ASSERT_FALSE(p.Get("Address").HasNoMask());
    // Reopening also drops what was typed: Address held 1234 with compared bits, and afterwards it
    // has no mask at all.
    p.Edit("State", "xxxxxxxxx");
    EXPECT_EQ(p.Cleared(), "----");
    EXPECT_TRUE(p.Get("Address").HasNoMask());
}

TEST(PciPatterns, SearchPatternsCascadeAlike)
{
    CPCIModelDefinition model;
    std::vector<std::unique_ptr<CSearchField>> owned;
    CSearchFieldArray fields;
    for (const char* name : {"State", "Address", "Data", "Command", "BE#"}) {
        // Each search field joins the event and the list definition of one name, and the edit
        // below starts the cascade through the definition at index 0.
        owned.push_back(std::make_unique<CSearchField>(&Def(model, kEvent, kStandard, name),
                                                       model.FindFieldDefinition(kList, kStandard, name, 0)));
        fields.push_back(owned.back().get());
    }
    // Fields are addressed by their place in the name list above: 0 State, 1 Address, 2 Data, 3
    // Command, 4 BE#.
    auto edit = [&](int i, const char* text) {
        fields[i]->SetCleared(false);
        ASSERT_EQ(fields[i]->ParseText(text), 0);
        fields[i]->GetFieldDefinition(0)->UpdateRelatedSearchField(*fields[i], fields);
    };
    edit(0, "xxxxxxxxx");
    edit(1, "1234");
    EXPECT_EQ(fields[0]->GetText(0), "Addr");
    EXPECT_TRUE(fields[2]->IsCleared());
    EXPECT_FALSE(fields[3]->IsCleared());
    // AddrL also clears Command, which Addr had left open. The Data edit after it must then move
    // State on to Data, as in the table of the event pattern.
    edit(0, "AddrL");
    EXPECT_TRUE(fields[3]->IsCleared());
    edit(2, "12");
    EXPECT_EQ(fields[0]->GetText(0), "Data");
}

TEST(PciPatterns, AddressPatternToolTip)
{
    CPCIModelDefinition model;
    const CAddrMnemonicArray mnemonics = {CAddrMnemonic("Win", 0, 0x10000, 0x1FFFF)};
    Pattern p(model);
    p.Edit("Command", "MemWr");
    p.Edit("State", "Addr");
    CFieldDefinition& address = Def(model, kEvent, kStandard, "Address");
    // maskOrHigh is a bit mask when range is 0 and the upper end when range is 1. The text shows
    // offsets from the start of the mnemonic: 0x10000 to 0x10FFF inside a mnemonic starting at
    // 0x10000 gives 0000 - 0FFF. An upper end of 0x20000 lies one past the mnemonic's last
    // address.
    struct Case { std::uint64_t value; std::uint64_t maskOrHigh; int negate; int range; int fullWidth; const char* text; };
    const Case cases[] = {
        {0x10000, 0xFFFF0000, 0, 0, 0, "Win : 0000"},
        {0x10000, 0xFFFFFFFFFFFF0000ull, 0, 0, 1, "Win : 0000"},
        {0x10000, 0xFFFFFF0F, 0, 0, 0, ""},          // a don't-care nibble above a compared one
        {0x10000, 0x10FFF, 0, 1, 1, "Win : 0000 - 0FFF"},
        {0x10000, 0x20000, 0, 1, 1, ""},             // the range leaves the mnemonic
        {0x10000, 0xFFFF0000, 1, 0, 0, ""},          // negated
        {0x10000, 0, 0, 0, 0, ""},                   // no compared bit
        {0x30000, 0xFFFF0000, 0, 0, 0, ""},          // no mnemonic there
    };
    for (const Case& c : cases) {
        // The question mark makes a call that leaves the string untouched fail, also where no
        // tooltip is expected.
        std::string text = "?";
        address.GetPatternToolTip(text, c.value, c.maskOrHigh, c.negate, c.range, 0, c.fullWidth, &p.fields, &mnemonics);
        EXPECT_EQ(text, c.text) << std::hex << c.value << " " << c.maskOrHigh;
    }
    std::string text = "?";
    // This State clears Address, so the arguments of the first case, which gave a text there, now
    // give none.
    p.Edit("State", ".........");
    address.GetPatternToolTip(text, 0x10000, 0xFFFF0000, 0, 0, 0, 0, &p.fields, &mnemonics);
    EXPECT_EQ(text, "");
}

TEST(PciPatterns, AnAddressKeepsItsWidthThroughTheFile)
{
    const CPCIModelDefinition model;
    // The three inputs leave low digits open, leave high digits open, and need 33 bits, so a width
    // cut to 32 bits would show in the text.
    for (const char* typed : {"F000xxxx", "xxxx1234", "123456789"}) {
        CField f;
        f.SetDefinition(&Def(model, kEvent, kStandard, "Address"), 1);
        f.SetCleared(false);
        ASSERT_EQ(f.ParseText(typed), 0) << typed;
        const std::string shown = f.GetText(0);
        plat::MemoryStream stream;
        {
            // The inner block destroys the archive before TakeBytes is called, so nothing it may
            // still hold is missing from the bytes.
            plat::Archive ar(stream, plat::Archive::Mode::Store);
            f.Serialize(ar);
        }
        plat::MemoryStream in(stream.TakeBytes());
        CField loaded;
        {
            plat::Archive ar(in, plat::Archive::Mode::Load);
            loaded.Serialize(ar);
        }
        // The loaded field is tied to its definition only now, before its text is asked for.
        loaded.BindDefinition(&Def(model, kEvent, kStandard, "Address"));
        EXPECT_EQ(loaded.GetText(0), shown) << typed;
        // The copy is made from the loaded field, so the width has to survive both the archive and
        // the copy constructor.
        const CField copy(loaded);
        EXPECT_EQ(copy.GetText(0), shown) << typed;
    }
}
