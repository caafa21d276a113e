/*
 * Decides which fields a board can offer as columns and how the field properties depend on each
 * other. ReadBoardIdentity turns a hardware text into a BoardIdentity, which OfferField tests
 * against a field's flag bits. For the properties, StartFieldProperties sets up the first state,
 * and the two Apply functions are run again after changes; they edit the caller's values and shown
 * state in place and keep nothing themselves.
 */
#include "panes/ui/FieldColumnRules.h"

#include <array>
#include <cstdio>

namespace panes {

namespace {
struct ProductName {
    const char* name;
    int type;
};
// Names must match exactly, including case. Type 4 has no entry, so the position in the table is
// not the type.
constexpr std::array<ProductName, 7> kProducts = {{{"Halvarex PCI", 0},
                                                   {"Halvarex cPCI", 1},
                                                   {"Halvarex PMC", 2},
                                                   {"Halvarex VME", 3},
                                                   {"Halvarex PCI 0-Slot", 5},
                                                   {"Halvarex XMC", 6},
                                                   {"Halvarex SAE", 7}}};
constexpr const char* kProductLine = "Product Type             :";
constexpr const char* kEcoLine = "ECO Level Carrier        :";

// Gives the text from the position up to the line end, or to the end of the text when no line end
// follows.
std::string RestOfLine(const std::string& text, std::size_t from)
{
    const std::size_t end = text.find_first_of("\r\n", from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string TrimBlanks(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}
} // namespace

int ProductTypeFromName(const std::string& name)
{
    for (const ProductName& p : kProducts)
        if (name == p.name)
            return p.type;
    return -1;
}

bool ReadBoardIdentity(const std::string& text, BoardIdentity& id)
{
    const std::size_t product = text.find(kProductLine);
    if (product == std::string::npos)
        return false;
    // A product line with an unknown name still counts as found: the type becomes -1 and the
    // function returns true.
    id.productType = ProductTypeFromName(TrimBlanks(RestOfLine(text, product + std::string(kProductLine).size())));
    const int t = id.productType;
    if (t == 0 || t == 1 || t == 3 || t == 5) {
        const std::size_t eco = text.find(kEcoLine);
        if (eco != std::string::npos) {
            // A blank in a sscanf format also skips line ends, so the text is cut to this one line
            // to keep the scan from reading the next.
            const std::string line = std::string(kEcoLine) + RestOfLine(text, eco + std::string(kEcoLine).size());
            char letter = 0;
            unsigned number = 0;
            // One converted item is enough. "C12" gives letter 2 and number 12, while "C" alone
            // gives letter 2 and number 0. Without a capital letter, id keeps its ECO values.
            if (std::sscanf(line.c_str(), "ECO Level Carrier        : %c%u", &letter, &number) >= 1 && letter >= 'A' &&
                letter <= 'Z') {
                id.ecoLetter = letter - 'A';
                id.ecoNumber = number;
            }
        }
    }
    return true;
}

// Each flag bit can only rule a field out, so a field with none of these bits is offered unless it
// is already shown and hideInserted is set.
bool OfferField(std::uint32_t flags, const std::string& name, FieldNameSource source, const BoardIdentity& board,
                bool hideInserted, const std::vector<std::string>& shownNames)
{
    const bool interfaceSource =
        source == FieldNameSource::SetupInterface || source == FieldNameSource::StatisticsSetupInterface;
    if ((flags & 0x400) && interfaceSource)
        return false;
    if ((flags & 0x20) && source == FieldNameSource::Setup)
        return false;
    const int t = board.productType;
    if ((flags & 0x1000) && t != 1)
        return false;
    if ((flags & 0x800) && t != 2)
        return false;
    // Types 2, 5 and from 6 up pass, and type 0 passes from ECO letter B (1) on. Type 0 with
    // letter A, types 1 and 3, and an unidentified board (-1) are refused.
    if ((flags & 0x40000) && t < 6 && !(t == 2 || t == 5 || (t == 0 && board.ecoLetter > 0)))
        return false;
    if (hideInserted)
        for (const std::string& shown : shownNames)
            if (shown == name)
                return false;
    return true;
}

FieldPropertiesShown StartFieldProperties(const FieldPropertiesOptions& o, FieldPropertiesValues& v)
{
    FieldPropertiesShown s;
    if (!o.hideRange && o.notNeedsRange) {
        s.notVisible = true;
        ApplyRangeRule(o, v, s);   // a Range already checked leaves Not usable
    } else {
        // Not is hidden here if it needs a Range that the dialog does not show.
        s.notVisible = !o.notNeedsRange;
        s.notEnabled = true;
    }
    if (o.sequenceFixedFirst && !o.hideGroups) {
        v.sequenceIndex = 0;
        s.sequenceEnabled = false;
    }
    ApplyDwordRule(o, v, s);
    return s;
}

// Any index other than 1, including -1 for none, is treated as one DWORD. A Loose choice (3) then
// moves to 2, since its button is about to be hidden.
void ApplyDwordRule(const FieldPropertiesOptions& o, FieldPropertiesValues& v, FieldPropertiesShown& s)
{
    if (o.hideGroups)
        return;
    if (v.dwordIndex == 1) {
        s.thirdSequenceText = "&Tight";
        s.looseVisible = true;
    } else {
        if (v.sequenceIndex == 3)
            v.sequenceIndex = 2;
        s.thirdSequenceText = "&Any";
        s.looseVisible = false;
    }
}

void ApplyRangeRule(const FieldPropertiesOptions& o, FieldPropertiesValues& v, FieldPropertiesShown& s)
{
    // If Not needs Range, range 0 with negate 1 becomes negate 0 and Not is disabled; with range
    // 1, negate is kept. Otherwise Not stays enabled.
    s.notEnabled = !o.notNeedsRange || v.range != 0;
    if (o.notNeedsRange && v.range == 0)
        v.negate = 0;
}

} // namespace panes
