/*
 * Turns packet counts and search setups into what a packet search page shows, and the user's edits
 * back into setup changes. For packet classes, counts are read from raw words, bound with the
 * setup's selection bits into cell texts and check pictures, and stored back as bits, from which
 * the search block is built. For event patterns, helpers check, delete, negate and retype rows of
 * the setup. The functions keep no state between calls: what lasts lives in the CSearchSetup and
 * CPacketTypeStates passed in.
 */
#include "search/SearchPacketRules.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "search/CPacketTypeStates.h"
#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "search/SearchRequest.h"
#include "setup/PacketEventRules.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace searchpacket {

namespace {

// Classes from index 4 on get no counts from the words, so their types show as disabled.
constexpr int kClassesWithCounts = 4;
constexpr int kSelectionBits = 32;

// A count of zero leaves the bare name; 12 gives "name (12)".
std::string WithCount(const std::string& name, std::uint32_t count)
{
    return count ? name + " (" + std::to_string(count) + ")" : name;
}

// Zero stands both for a type that was not seen and for a class without counts, so callers treat
// the two alike.
std::uint32_t TypeCount(const PacketTypeCounts& counts, int c, int r)
{
    if (c < 0 || std::size_t(c) >= counts.types.size() || !counts.hasCounts[std::size_t(c)])
        return 0;
    const auto& v = counts.types[std::size_t(c)];
    return r >= 0 && std::size_t(r) < v.size() ? v[std::size_t(r)] : 0;
}

std::uint32_t FieldFlags(const CSearchField& f)
{
    const CFieldDefinition* d = f.GetFieldDefinition(0);
    return d ? d->GetFlags() : 0;
}

} // namespace

// Each class takes rows + 1 slots, so r may equal rows. With rows = 3, class 1 and r = 2 give slot
// 1 * 4 + 2 = 6. The empty string is static because a reference is returned.
const std::string& PacketTypeTable::Name(int c, int r) const
{
    static const std::string empty;
    if (c < 0 || c >= classes || r < 0 || r > rows)
        return empty;
    const std::size_t i = std::size_t(c) * std::size_t(rows + 1) + std::size_t(r);
    return i < names.size() ? names[i] : empty;
}

// The words hold, class after class, a total and then one count per named type; unnamed rows take
// no word. With three rows of which the middle is unnamed, the words 9, 4, 5 give total 9 and
// counts 4, 0, 5.
PacketTypeCounts ReadTypeCounts(const PacketTypeTable& table, const std::vector<std::uint32_t>& words)
{
    PacketTypeCounts out;
    const int classes = std::max(table.classes, 0);
    out.hasCounts.assign(std::size_t(classes), false);
    out.totals.assign(std::size_t(classes), 0);
    out.types.assign(std::size_t(classes), std::vector<std::uint32_t>(std::size_t(std::max(table.rows, 0)), 0));
    std::size_t at = 0;
    for (int c = 0; c < classes && c < kClassesWithCounts; ++c) {
        int named = 0;
        for (int r = 0; r < table.rows; ++r)
            named += table.TypeName(c, r).empty() ? 0 : 1;
        // The whole class must fit before any of it is read; a partly read class would show a
        // total without its types.
        if (at + 1 + std::size_t(named) > words.size())
            break;   // a short record: this class and the rest have no counts
        out.hasCounts[std::size_t(c)] = true;
        out.totals[std::size_t(c)] = words[at++];
        for (int r = 0; r < table.rows; ++r)
            if (!table.TypeName(c, r).empty())
                out.types[std::size_t(c)][std::size_t(r)] = words[at++];
    }
    return out;
}

PacketTypeLayout BindPacketTypes(const PacketTypeTable& table, const PacketTypeCounts& counts, CSearchSetup& setup,
                                 CPacketTypeStates& states)
{
    PacketTypeLayout out;
    const int classes = std::max(table.classes, 0);
    const int rows = std::max(table.rows, 0);
    // The states are sized to the table before any picture is put into them.
    states.Resize(classes, rows);
    out.cells.assign(std::size_t(classes), std::vector<std::string>(std::size_t(rows)));
    for (int c = 0; c < classes; ++c) {
        const bool hasCounts = std::size_t(c) < counts.hasCounts.size() && counts.hasCounts[std::size_t(c)];
        const std::uint32_t total = hasCounts ? counts.totals[std::size_t(c)] : 0;
        out.headings.push_back(WithCount(table.ClassName(c), total));
        bool anyChecked = false, allChecked = true;
        for (int r = 0; r < rows; ++r) {
            const std::string& name = table.TypeName(c, r);
            if (name.empty()) {
                // A row without a name has no cell to clear it by, so a bit left over from an
                // earlier selection is dropped here.
                setup.SetPatternSelected(c, r, false);
                continue;
            }
            const std::uint32_t n = TypeCount(counts, c, r);
            out.cells[std::size_t(c)][std::size_t(r)] = WithCount(name, n);
            // A type with no packets is disabled whatever its selection bit says; the bit itself
            // is left alone here.
            int s = CPacketTypeStates::kDisabled;
            if (n)
                s = setup.IsPatternSelected(c, r) ? CPacketTypeStates::kChecked : CPacketTypeStates::kUnchecked;
            states.PutPicture(c, r, s);
            if (s == CPacketTypeStates::kChecked)
                anyChecked = true;
            else if (s != CPacketTypeStates::kDisabled)
                allChecked = false;
        }
        // The class picture ignores disabled types. Checked, disabled, checked gives checked;
        // checked, disabled, unchecked gives partly. A class with a zero total is itself disabled.
        int h = CPacketTypeStates::kDisabled;
        if (total)
            h = !anyChecked ? CPacketTypeStates::kUnchecked
                            : allChecked ? CPacketTypeStates::kChecked : CPacketTypeStates::kPartly;
        states.PutPicture(c, -1, h);
    }
    return out;
}

// Rewrites the bit of each table row below 32, clearing those of unnamed, uncounted and unchecked
// types. Pass the table and counts that the states were bound with, or bits are cleared for types
// the user sees as checked.
void StoreSelection(const PacketTypeTable& table, const PacketTypeCounts& counts, const CPacketTypeStates& states,
                    CSearchSetup& setup)
{
    for (int c = 0; c < table.classes; ++c)
        for (int r = 0; r < table.rows && r < kSelectionBits; ++r)
            setup.SetPatternSelected(c, r,
                                     !table.TypeName(c, r).empty() && TypeCount(counts, c, r) != 0 &&
                                         states.GetCellState(c, r) == CPacketTypeStates::kChecked);
}

std::vector<std::uint8_t> BuildPacketSearchBlock(const CSearchSetup& setup, int columnCount, std::uint32_t start)
{
    std::vector<std::uint8_t> block = searchrequest::BuildSelectionBlock(setup);
    // Selection words beyond the shown columns are zeroed in the block, so classes the user cannot
    // see do not take part in the search. With two columns, words 2 and 3 are cleared; the setup
    // keeps its own bits.
    for (int w = std::max(columnCount, 0); w < 4; ++w)
        searchrequest::WriteWord(block, searchrequest::kOffSelection + 4 * std::size_t(w), 0);
    searchrequest::WriteHead(block, start, setup.GetWrapAround() != 0, setup.GetSearchDirection() == 1);
    return block;
}

// The order of the tests matters: an unsupported bus is reported before a missing header, so the
// user is not told to wait for something that would not help.
std::string PacketPageTitle(bool viewBound, bool haveSetup, bool packetSupported, const std::string& busName)
{
    if (viewBound && haveSetup)
        return "Search and Filter Patterns for " + busName;
    if (!packetSupported)
        return "Search and Filter Packets Disabled, Not Supported for Current Bus";
    if (viewBound)
        return "Search and Filter Patterns Disabled, Waiting for Trace Header to be Downloaded";
    return "Search and Filter Patterns Disabled, No Trace Window Active";
}

std::string EditMaskOf(const CSearchField& field, const std::string& text)
{
    const int kind = field.GetDisplayKind();
    const setup::EditForm form = setup::EditFormOf(kind, FieldFlags(field));
    if (!form.editable)
        return {};
    const bool hex = kind == kKindHex;
    // Flag 0x200 is passed on for hex fields alone; other kinds get false whatever their flags.
    return setup::BuildEditMask(text, form.letter, hex && (FieldFlags(field) & 0x200), hex);
}

// Returns the stepped text and leaves the field unchanged; the caller has to parse it back.
std::string SpinField(const CSearchField& field, const std::string& text, bool up)
{
    // The edge cycle runs the other way round from the event editor's.
    if (field.GetDisplayKind() == kKindEdgeBit)
        return setup::SpinEdge(text, !up);
    return setup::SpinBit(text, up);
}

// Classes 0 to 2 are mapped by the event editor's rule; any other value falls back to packet type
// 1.
int InsertEventPacketType(int dialogClass)
{
    return dialogClass >= 0 && dialogClass <= 2 ? setup::PacketTypeOfKind(dialogClass) : 1;
}

// Returns the state the row's check box should show afterwards, which is false when the request is
// refused.
bool SetPatternChecked(CSearchSetup& setup, int row, bool checked, int maxPatterns, std::string* message)
{
    if (!setup.GetPattern(row))
        return false;
    if (checked) {
        // Counting starts at 1 for the row itself and skips it in the loop, so a row that is
        // already enabled is not counted twice. With a limit of 8, seven others pass and eight
        // others are refused.
        int enabled = 1;
        for (int i = 0; i < setup.GetPatternCount(); ++i)
            enabled += i != row && setup.IsPatternEnabled(i) ? 1 : 0;
        if (enabled > maxPatterns) {
            if (message) {
                char buf[160];
                std::snprintf(buf, sizeof buf, kTooManyPatternsText, maxPatterns);
                *message = buf;
            }
            // A refused row is switched off explicitly, so the setup agrees with the returned
            // false even if the row was enabled before.
            setup.SetPatternEnabled(row, false);
            return false;
        }
    }
    setup.SetPatternEnabled(row, checked);
    return checked;
}

// Rows go from the highest down, so a removal does not shift those still to come; duplicates are
// dropped first, as a second removal would hit the neighbour that moved up. With three patterns
// and rows 0, 1, 2, patterns 2 and 1 go, 0 stays and one message is returned.
std::vector<std::string> DeleteEvents(CSearchSetup& setup, std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> messages;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!setup.GetPattern(*it))
            continue;
        if (setup.GetPatternCount() < 2)
            messages.emplace_back(kLastEventText);
        else
            setup.RemovePattern(*it);
    }
    return messages;
}

bool ToggleFieldNegation(CSearchSetup& setup, int row, int field)
{
    CSearchEventPattern* p = setup.GetPattern(row);
    CSearchField* f = p ? p->GetField(field) : nullptr;
    // Negation needs flag 0x80 in the definition and a nonzero option word; otherwise nothing is
    // changed.
    if (!f || !(FieldFlags(*f) & 0x80) || f->GetOptionWord() == 0)
        return false;
    // The toggle goes through the field's text, so the usual parser decides whether the result is
    // valid; a nonzero result ends the call before anything is propagated.
    if (f->ParseText(setup::ToggleNegation(f->GetText(0))) != 0)
        return false;
    p->PropagateField(field);
    return true;
}

int PacketTypeOfField(const CModelDefinition& model, int packetType, const CSearchField& field)
{
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, option = 0;
    field.GetPattern(value, mask, high, negate, range, option);
    const CFieldDefinition* d = field.GetFieldDefinition(0);
    // A field without a definition is classified as 16 bits wide.
    return setup::ClassifyPacketTypeField(model, packetType, value, mask, d ? d->GetBitCount() : 16);
}

// Replaces the pattern by a new one of the other packet type at the same row, then carries over by
// name the fields and values that the new type also has. Fields it lacks are dropped; fields it
// alone has keep what InsertPattern gave them.
bool ChangePacketType(CSearchSetup& setup, int row, int newType, int editedCol)
{
    CSearchEventPattern* old = setup.GetPattern(row);
    CModelDefinition* model = setup.GetModelDefinition();
    if (!old || !model)
        return false;
    // A full copy is needed because removal takes the old pattern out of the setup; after that,
    // old must not be used.
    const CSearchEventPattern saved(*old);
    const bool enabled = old->IsEnabled();
    const std::string name = old->GetName();
    setup.RemovePattern(row);
    if (!setup.InsertPattern(row, name, newType)) {
        // Put the old pattern back as it was.
        setup.InsertPattern(row, name, saved.GetPacketType());
        CSearchEventPattern* back = setup.GetPattern(row);
        if (back) {
            back->Copy(saved);
            back->SetEnabled(enabled);
        }
        return false;
    }
    CSearchEventPattern* now = setup.GetPattern(row);
    const int mode = setup.GetSamplingMode();
    const auto indexOf = [](const CSearchEventPattern& p, const std::string& n) {
        for (int i = 0; i < p.GetFieldCount(); ++i)
            if (p.GetField(i)->GetName() == n)
                return i;
        return -1;
    };
    // Fields added after the edited column that the new type offers.
    if (const CFieldDefinitionArray* order = model->GetFieldDefinitions(1, mode, newType)) {
        std::vector<const CFieldDefinition*> modelList(order->begin(), order->end());
        // The first two fields are left to the new pattern's own layout. An edited column of 0
        // starts the scan at 2, one of 4 starts it at 5.
        for (int i = std::max(editedCol + 1, 2); i < saved.GetFieldCount(); ++i) {
            const std::string n = saved.GetField(i)->GetName();
            if (indexOf(*now, n) >= 0)
                continue;
            CFieldDefinition* column = model->FindFieldDefinition(1, mode, n, newType);
            CFieldDefinition* definition = model->FindFieldDefinition(0, mode, n, newType);
            if (!column || !definition)
                continue;
            // The present fields are fetched anew on each pass because the previous insertion
            // changed them; the position then follows the model's column order.
            CFieldDefinitionArray present;
            now->GetFieldDefinitions(present, true);
            const std::vector<const CFieldDefinition*> presentList(present.begin(), present.end());
            auto field = std::make_unique<CSearchField>();
            field->SetDefinition(definition, column, 1);
            now->InsertField(setup::FieldInsertPosition(modelList, presentList, column), std::move(field));
        }
    }
    // This pass runs after the insertions so that added fields receive their old values too.
    for (int i = 0; i < now->GetFieldCount(); ++i) {
        const int j = indexOf(saved, now->GetField(i)->GetName());
        if (j < 0)
            continue;
        const CSearchField& from = *saved.GetField(j);
        std::uint64_t value = 0, mask = 0, high = 0;
        int negate = 0, range = 0, option = 0, compare = 0;
        from.GetPattern(value, mask, high, negate, range, option, &compare);
        CSearchField* to = now->GetField(i);
        to->SetWidthFlag(from.GetWidthFlag());
        to->SetPattern(value, mask, high, negate, range, option, compare);
        // GetPattern does not hand out the sequence code, so it is copied separately.
        to->SetSequence(from.Pattern().seqCode);
    }
    now->SetEnabled(enabled);
    return true;
}

} // namespace searchpacket
