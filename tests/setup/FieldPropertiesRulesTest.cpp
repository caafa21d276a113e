// Field Properties without widgets: what the dialog starts with for a
// field and how its answer goes back into the field's pattern, width flag
// and compare kind.

#include "setup/FieldPropertiesRules.h"

#include "model/CHexFieldDefinition.h"
#include "model/CField.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

using namespace setup;

namespace {

std::unique_ptr<CHexFieldDefinition> Hex(const char* name, const char* description, int bits, std::uint32_t flags)
{
    auto d = std::make_unique<CHexFieldDefinition>();
    std::vector<std::uint16_t> p(static_cast<std::size_t>(bits));
    std::iota(p.begin(), p.end(), std::uint16_t(0));
    d->Init(flags, name, description, p);
    return d;
}

} // namespace

TEST(FieldPropertiesRulesTest, StartFromTheField)
{
    struct Case {
        std::uint32_t flags;
        const char* text;
        bool hexCell;
        bool offerGroups;
        bool hideRange, hide64Bit, hideGroups, notNeedsRange;
    };
    const Case cases[] = {
        {0x200 | 0x40, "12", true, false, false, false, true, false},   // hex digit in a hex cell
        {0x200 | 0x40, "12", false, false, false, false, true, true},   // hex digit in a list cell
        {0x200, "", true, false, false, true, true, true},              // no digit, no "!" allowed
        {0x80, "", true, false, true, true, true, false},               // no digit, "!" allowed
        {0x20000, "12", true, false, true, true, true, true},           // "!" never typed
        {0x200000, "", true, true, true, true, false, true},            // groups offered
        {0x200000, "", true, false, true, true, true, true},            // the grid never offers them
    };
    for (const Case& c : cases) {
        auto def = Hex("Addr", "", 32, c.flags);
        CField f;
        f.SetDefinition(def.get(), 1);
        ASSERT_EQ(f.ParseText(c.text), 0) << c.text;
        const FieldPropertiesChoice p = FieldPropertiesOf(f, c.hexCell, c.offerGroups);
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.text);
        EXPECT_EQ(p.hideRange, c.hideRange);
        EXPECT_EQ(p.hide64Bit, c.hide64Bit);
        EXPECT_EQ(p.hideGroups, c.hideGroups);
        EXPECT_EQ(p.notNeedsRange, c.notNeedsRange);
        EXPECT_EQ(p.description, "Addr");   // no header text: the name
    }
    auto described = Hex("Addr", "The address", 32, 0);
    CField f;
    f.SetDefinition(described.get(), 1);
    f.SetPattern(5, 0xF, 0, 1, 0, 0, 4);   // negated, two DWORDs, sequence 1
    f.SetWidthFlag(0);
    const FieldPropertiesChoice p = FieldPropertiesOf(f, true, true);
    EXPECT_EQ(p.description, "The address");
    EXPECT_EQ(p.negate, 1);
    EXPECT_EQ(p.range, 0);
    EXPECT_EQ(p.wide, 0);
    EXPECT_EQ(p.dwordIndex, 1);
    EXPECT_EQ(p.sequenceIndex, 1);
    f.SetPattern(5, 0xF, 0, 0, 0, 0, 2);
    EXPECT_EQ(FieldPropertiesOf(f, true, true).dwordIndex, 0);
    EXPECT_EQ(FieldPropertiesOf(f, true, true).sequenceIndex, 2);
}

TEST(FieldPropertiesRulesTest, AnswerWrittenBack)
{
    auto def = Hex("Addr", "", 64, 0x200 | 0x40 | 0x200000);
    CField f;
    f.SetDefinition(def.get(), 1);
    ASSERT_EQ(f.ParseText("12"), 0);
    const FieldPropertiesChoice before = FieldPropertiesOf(f, true, true);
    const FieldPattern start = f.Pattern();
    // Nothing changed: nothing written.
    EXPECT_FALSE(ApplyFieldProperties(f, before, before));
    EXPECT_EQ(f.Pattern().high, start.high);
    // Range on: the high value becomes all ones over the width; 64 bit on.
    FieldPropertiesChoice after = before;
    after.range = 1;
    after.wide = 1;
    ASSERT_TRUE(ApplyFieldProperties(f, before, after));
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, extra = 0, compare = 0;
    f.GetPattern(value, mask, high, negate, range, extra, &compare);
    EXPECT_EQ(range, 1);
    EXPECT_EQ(high, ~std::uint64_t(0));
    EXPECT_EQ(f.GetWidthFlag(), 1);
    EXPECT_EQ(value, start.value);
    // Two DWORDs, Loose: compare kind 3 + 3.
    const FieldPropertiesChoice ranged = FieldPropertiesOf(f, true, true);
    after = ranged;
    after.dwordIndex = 1;
    after.sequenceIndex = 3;
    ASSERT_TRUE(ApplyFieldProperties(f, ranged, after));
    f.GetPattern(value, mask, high, negate, range, extra, &compare);
    EXPECT_EQ(compare, 6);
    // Not needs Range: Not without Range is cleared.
    FieldPropertiesChoice needs = FieldPropertiesOf(f, true, true);
    needs.notNeedsRange = true;
    after = needs;
    after.range = 0;
    after.negate = 1;
    ASSERT_TRUE(ApplyFieldProperties(f, needs, after));
    f.GetPattern(value, mask, high, negate, range, extra, &compare);
    EXPECT_EQ(negate, 0);
    EXPECT_EQ(range, 0);
    // Without the groups offered the compare kind stays.
    FieldPropertiesChoice grid = FieldPropertiesOf(f, true, false);
    after = grid;
    after.dwordIndex = 0;
    after.sequenceIndex = 0;
    after.negate = 1;
    ASSERT_TRUE(ApplyFieldProperties(f, grid, after));
    f.GetPattern(value, mask, high, negate, range, extra, &compare);
    EXPECT_EQ(compare, 6);
    EXPECT_EQ(negate, 1);
}
