// The insert-field dialog's board identity and field filter, and the field
// properties' Range and DWORD rules.

#include "panes/ui/FieldColumnRules.h"

#include <gtest/gtest.h>

namespace {

using panes::BoardIdentity;
using panes::FieldNameSource;

// Reads the board from hardware text and checks that whatever the text does not settle keeps its
// former value.
TEST(FieldColumnRulesTest, BoardIdentityFromHardwareText)
{
    struct Case {
        const char* text;
        bool found;
        int type, eco;
        unsigned number;
    };
    // The ECO letter counts from A as 0 and the digit is taken as it stands: "C3" gives 2 and 3,
    // "A0" gives 0 and 0. An unknown product such as PCIe still counts as found, with type -1.
    // Either line end is accepted, and the last line needs none.
    const Case cases[] = {
        {"Serial                   : 12\r\nProduct Type             :  Halvarex PCI \r\nECO Level Carrier        : C3\r\n", true, 0, 2, 3},
        {"Product Type             : Halvarex PMC\nECO Level Carrier        : D1\n", true, 2, 9, 9},   // ECO not read for PMC
        {"Product Type             : Halvarex VME\n", true, 3, 9, 9},                                 // no ECO line: kept
        {"Product Type             : Halvarex PCIe\n", true, -1, 9, 9},
        {"Product Type             : Halvarex PCI 0-Slot\nECO Level Carrier        : A0", true, 5, 0, 0},
        {"no product here", false, 4, 9, 9},
    };
    for (const Case& c : cases) {
        // A fresh identity for each case. No text here yields 4 or 9, so these numbers in a result
        // mean that the field was left alone.
        BoardIdentity id{4, 9, 9};
        EXPECT_EQ(panes::ReadBoardIdentity(c.text, id), c.found) << c.text;
        EXPECT_EQ(id.productType, c.type) << c.text;
        EXPECT_EQ(id.ecoLetter, c.eco) << c.text;
        EXPECT_EQ(id.ecoNumber, c.number) << c.text;
    }
    // Names are matched with regard to case, and a name without a match gives -1.
    EXPECT_EQ(panes::ProductTypeFromName("Halvarex SAE"), 7);
    EXPECT_EQ(panes::ProductTypeFromName("halvarex sae"), -1);
}

// Runs the filter first on flags, source and board, then on the names already shown.
TEST(FieldColumnRulesTest, OfferedFields)
{
    const FieldNameSource si = FieldNameSource::SetupInterface;
    struct Case {
        std::uint32_t flags;
        FieldNameSource source;
        int type, eco;
        bool offered;
    };
    // 0x800 needs type 2 and 0x1000 type 1. For 0x40000, type 0 depends on the ECO letter (1
    // passes, 0 does not), types 2, 5, 6 and 7 pass even at letter 0, and types 1, 3 and -1 fail
    // even at 3. 0x20 is refused for Setup but offered for SetupInterface. A field without flags
    // passes even with an unknown board.
    const Case cases[] = {
        {0x800, si, 2, 0, true},   {0x800, si, 1, 0, false},  {0x1000, si, 1, 0, true},  {0x1000, si, 2, 0, false},
        {0x40000, si, 0, 1, true}, {0x40000, si, 0, 0, false}, {0x40000, si, 2, 0, true}, {0x40000, si, 5, 0, true},
        {0x40000, si, 6, 0, true}, {0x40000, si, 7, 0, true},  {0x40000, si, 1, 3, false}, {0x40000, si, 3, 3, false},
        {0x40000, si, -1, 3, false},
        {0x400, si, 0, 0, false},  {0x400, FieldNameSource::StatisticsSetupInterface, 0, 0, false},
        {0x400, FieldNameSource::Setup, 0, 0, true}, {0x20, FieldNameSource::Setup, 0, 0, false},
        {0x20, si, 0, 0, true},    {0, FieldNameSource::None, -1, 0, true},
    };
    // Hiding is off and the shown list is empty, so only flags, source and board can decide the
    // result.
    for (const Case& c : cases)
        EXPECT_EQ(panes::OfferField(c.flags, "F", c.source, BoardIdentity{c.type, c.eco, 0}, false, {}), c.offered)
            << std::hex << c.flags << " type " << c.type << " eco " << c.eco;
    // The shown names count only when the hide argument is true, and they are compared exactly:
    // "data" is still offered although "Data" is shown.
    const std::vector<std::string> shown = {"Addr", "Data"};
    EXPECT_FALSE(panes::OfferField(0, "Data", si, {}, true, shown));
    EXPECT_TRUE(panes::OfferField(0, "Data", si, {}, false, shown));
    EXPECT_TRUE(panes::OfferField(0, "data", si, {}, true, shown));
}

TEST(FieldColumnRulesTest, FieldPropertiesRules)
{
    panes::FieldPropertiesOptions o;
    o.hideGroups = false;
    panes::FieldPropertiesValues v;
    v.dwordIndex = 1;
    v.sequenceIndex = 3;
    // Works out the first display state from options and values. It takes the values by reference
    // and may correct them, as the last case here shows.
    panes::FieldPropertiesShown s = panes::StartFieldProperties(o, v);
    EXPECT_STREQ(s.thirdSequenceText, "&Tight");
    EXPECT_TRUE(s.looseVisible);
    v.dwordIndex = 0;   // two DWORDs with Loose -> one: Any
    // The rule reads the new dwordIndex, so that has to be set first; it then adjusts both the
    // values and the display state.
    panes::ApplyDwordRule(o, v, s);
    EXPECT_EQ(v.sequenceIndex, 2);
    EXPECT_STREQ(s.thirdSequenceText, "&Any");
    EXPECT_FALSE(s.looseVisible);

    o.notNeedsRange = true;
    v.range = 1;
    v.negate = 1;
    // The options have changed, so the display state is worked out anew before the Range rule is
    // tried on it.
    s = panes::StartFieldProperties(o, v);
    EXPECT_TRUE(s.notVisible);
    EXPECT_TRUE(s.notEnabled);
    v.range = 0;
    panes::ApplyRangeRule(o, v, s);
    EXPECT_EQ(v.negate, 0);
    EXPECT_FALSE(s.notEnabled);

    // When Not depends on Range and Range is hidden, Not is hidden as well.
    panes::FieldPropertiesOptions hidden;
    hidden.hideRange = true;
    hidden.notNeedsRange = true;
    panes::FieldPropertiesValues w;
    EXPECT_FALSE(panes::StartFieldProperties(hidden, w).notVisible);
    panes::FieldPropertiesOptions fixed;
    fixed.hideGroups = false;
    fixed.sequenceFixedFirst = true;
    w.sequenceIndex = 2;
    // A fixed sequence disables the group and puts the index back to the first choice, here from 2
    // to 0.
    EXPECT_FALSE(panes::StartFieldProperties(fixed, w).sequenceEnabled);
    EXPECT_EQ(w.sequenceIndex, 0);
}

} // namespace
