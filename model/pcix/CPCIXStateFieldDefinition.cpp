/*
 * Keeps the related pattern fields in step with the chosen bus state. Both overrides run one
 * template, since the search and event patterns differ only in their field types. The state's
 * display text, not its numeric value, selects the branch, so the strings compared here must match
 * the mnemonics exactly.
 */
#include "model/pcix/CPCIXStateFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"

namespace {

// Sub-fields of the event State.
enum { kAddress = 0, kData = 1, kCommand = 2, kBE = 3, kCmdDword = 4, kFirstAttribute = 5, kLastAttribute = 14 };

template <class Field, class Fields>
int Update(const CFieldDefinition& d, Field& field, Fields& fields)
{
    using namespace patternaccess;
    const std::string s = field.GetText(0);
    auto at = [&](int i) { return Related(d, fields, i); };
    auto clear = [&](int i, bool cleared) { SetCleared(at(i), cleared); };
    auto attributes = [&](bool cleared) {
        for (int i = kFirstAttribute; i <= kLastAttribute; ++i)
            clear(i, cleared);
    };
    patternaccess::Update(at(kCommand), fields);
    // Both states clear everything but the address, which "AddrL" keeps in use.
    if (s == "........." || s == "AddrL") {
        clear(kAddress, s == ".........");
        for (int i : {kData, kCommand, kCmdDword, kBE})
            clear(i, true);
        attributes(true);
        return 1;
    }
    // Brings the attributes back into use first; the address states below clear them again, while
    // "Attrib" leaves them.
    attributes(false);
    if (s == "xxxxxxxxx") {
        for (int i : {kAddress, kData, kCommand, kCmdDword, kBE})
            Parse(at(i), "");
        // The command was just parsed anew, so it is updated a second time.
        patternaccess::Update(at(kCommand), fields);
    }
    if (s == "AddrH" || s == "Addr" || s == "Attrib") {
        clear(kAddress, false);
        clear(kData, true);
        clear(kCommand, false);
        clear(kCmdDword, false);
        clear(kBE, true);
        if (s != "Attrib")
            attributes(true);
        return 1;
    }
    // Reached by "xxxxxxxxx" and by states not named above, which leave all five main fields in
    // use.
    for (int i : {kAddress, kData, kCommand, kCmdDword, kBE})
        clear(i, false);
    return 1;
}

} // namespace

int CPCIXStateFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return Update(*this, field, fields);
}

int CPCIXStateFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return Update(*this, field, fields);
}
