/*
 * Keeps the command and State of an event pattern consistent with the DWORD-command bit. Both
 * overrides use one template, which first opens a conflicting command, then adjusts the State and
 * passes the update on.
 */
#include "model/pcix/CCmdDwordFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"

#include <algorithm>
#include <array>

namespace {

// The names are compared as whole strings, so they must match the command field's texts exactly.
constexpr std::array<const char*, 5> kBurstCommands = {"MemWr", "AMRdBlk", "AMWrBlk", "MRdBlk", "MWrBlk"};
constexpr std::array<const char*, 11> kDwordCommands = {"Config", "I/O", "IntAck", "Special", "I/ORd", "I/OWr",
                                                         "Res1", "Res2", "MemRdDW", "ConfRd", "ConfWr"};

template <std::size_t N>
bool OneOf(const std::array<const char*, N>& names, const std::string& text)
{
    return std::find(names.begin(), names.end(), text) != names.end();
}

template <class Field, class Fields>
int Update(const CFieldDefinition& d, Field& field, Fields& fields)
{
    using namespace patternaccess;
    // With "1", a command "MemWr" is opened to "xxxx" while "ConfRd" stays. With "x", neither
    // command nor State is changed here.
    const std::string own = field.GetText(0);
    auto* command = Related(d, fields, 1);
    const std::string commandText = Text(command);
    // A command of the other kind no longer fits: open it.
    if ((own == "1" && OneOf(kBurstCommands, commandText)) || (own == "0" && OneOf(kDwordCommands, commandText)))
        Parse(command, "xxxx");
    if (auto* state = Related(d, fields, 0)) {
        const std::string s = Text(state);
        // Only a State that is still open or dotted is moved; one already chosen is kept.
        if (own != "x" && (s == "xxxxxxxxx" || s == "........."))
            state->ParseText("Addr");
        // The qualifier selects the shared function rather than the template of the same name in
        // this file.
        patternaccess::Update(*state, fields);
    } else {
        patternaccess::Update(command, fields);
    }
    return 1;
}

} // namespace

int CCmdDwordFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return Update(*this, field, fields);
}

int CCmdDwordFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return Update(*this, field, fields);
}
