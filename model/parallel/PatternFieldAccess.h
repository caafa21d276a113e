#pragma once
// One spelling for the two kinds of pattern field (event-pattern fields and
// search fields), so the field classes write each coupling rule once.

#include "model/CFieldDefinition.h"
#include "setup/CField.h"
#include "search/CSearchField.h"

#include <string>

namespace parallel {

inline CFieldDefinition* PatternDefinition(const CField& f) { return f.GetDefinition(); }
inline CFieldDefinition* PatternDefinition(const CSearchField& f) { return f.GetFieldDefinition(0); }

inline CField* FindRelated(const CFieldDefinition& d, const CFieldArray& fields, int i) { return d.FindSubField(fields, i); }
inline CSearchField* FindRelated(const CFieldDefinition& d, const CSearchFieldArray& fields, int i)
{
    return d.FindSubSearchField(fields, i);
}

inline int UpdateRelated(CFieldDefinition& d, CField& f, CFieldArray& fields) { return d.UpdateRelatedField(f, fields); }
inline int UpdateRelated(CFieldDefinition& d, CSearchField& f, CSearchFieldArray& fields)
{
    return d.UpdateRelatedSearchField(f, fields);
}

template <class Field>
std::string PatternText(const Field& f)
{
    return f.GetText(0);
}

// The user typed a value, a negation or a range.
inline bool HasValueCharacters(const std::string& text)
{
    return text.find_first_of("0123456789ABCDEF!-") != std::string::npos;
}

inline bool IsOpenState(const std::string& text) { return text == "xxxxxxxxx" || text == "........."; }

// After an address-phase value was entered: an open State (sub-field 0 of
// the edited field's definition) becomes "Addr", and the State's own
// coupling then runs over the same pattern.
template <class Field, class Fields>
void OpenStateToAddress(const CFieldDefinition& own, Fields& fields)
{
    Field* state = FindRelated(own, fields, 0);
    if (!state || !IsOpenState(PatternText(*state)))
        return;
    state->ParseText("Addr");
    if (CFieldDefinition* stateDefinition = PatternDefinition(*state))
        UpdateRelated(*stateDefinition, *state, fields);
}

} // namespace parallel
