#include "setup/FieldPropertiesRules.h"

#include "model/CFieldDefinition.h"
#include "model/CField.h"

namespace setup {

namespace {
constexpr std::uint32_t kRangeFlag = 0x200;
constexpr std::uint32_t kDualWidthFlag = 0x40;
constexpr std::uint32_t kNegationFlag = 0x80;
constexpr std::uint32_t kNoTypedNegationFlag = 0x20000;
constexpr std::uint32_t kSequenceFlag = 0x200000;

bool HoldsHexDigit(const std::string& text) { return text.find_first_of("0123456789ABCDEF") != std::string::npos; }
} // namespace

FieldPropertiesChoice FieldPropertiesOf(const CField& field, bool hexOrTextCell, bool offerGroups)
{
    FieldPropertiesChoice c;
    const CFieldDefinition* def = field.GetDefinition();
    const std::uint32_t flags = def ? def->GetFlags() : 0;
    c.description = field.GetHeaderText(0);
    if (c.description.empty())
        c.description = field.GetName();
    std::uint64_t value = 0, mask = 0, high = 0;
    int extra = 0;
    field.GetPattern(value, mask, high, c.negate, c.range, extra);
    c.wide = field.GetWidthFlag();
    const int compare = field.GetSequenceWord();
    if (compare > 2) {
        c.dwordIndex = 1;
        c.sequenceIndex = compare - 3;
    } else {
        c.dwordIndex = 0;
        c.sequenceIndex = compare;
    }
    c.hideRange = !(flags & kRangeFlag);
    c.hide64Bit = !(flags & kDualWidthFlag);
    c.hideGroups = !(offerGroups && (flags & kSequenceFlag));
    if (flags & kNoTypedNegationFlag)
        c.notNeedsRange = true;
    else if (HoldsHexDigit(field.GetText(0)))
        c.notNeedsRange = !hexOrTextCell;
    else
        c.notNeedsRange = !(flags & kNegationFlag);
    return c;
}

bool ApplyFieldProperties(CField& field, const FieldPropertiesChoice& before, FieldPropertiesChoice after)
{
    if (after.notNeedsRange && !after.range)
        after.negate = 0;
    const bool groups = !before.hideGroups && after.dwordIndex >= 0 && after.sequenceIndex >= 0;
    const bool changed = after.wide != before.wide || after.negate != before.negate || after.range != before.range ||
                         (groups && (after.dwordIndex != before.dwordIndex || after.sequenceIndex != before.sequenceIndex));
    if (!changed)
        return false;
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, extra = 0, compare = 2;
    field.GetPattern(value, mask, high, negate, range, extra, &compare);
    if (after.range && !range)
        high = ~std::uint64_t(0);
    if (groups)
        compare = after.sequenceIndex + 3 * after.dwordIndex;
    field.SetWidthFlag(after.wide);
    field.SetPattern(value, mask, high, after.negate, after.range, extra, compare);
    return true;
}

} // namespace setup
