#pragma once
// One spelling for the two kinds of pattern field (event-pattern fields and
// search fields), so that each coupling rule of the parallel-bus field
// classes (PCI, PCI-X, VME) is written once for both.

#include "model/CFieldDefinition.h"
#include "model/CSearchField.h"
#include "model/CField.h"

#include <string>

namespace patternaccess {

inline CFieldDefinition* Definition(const CField& f) { return f.GetDefinition(); }
inline CFieldDefinition* Definition(const CSearchField& f) { return f.GetFieldDefinition(0); }

template <class Field>
std::string Text(const Field* f)
{
    return f ? f->GetText(0) : std::string();
}

template <class Field>
void Parse(Field* f, const std::string& text)
{
    if (f)
        f->ParseText(text);
}

// "Use" a field (it takes part in the pattern again) or clear it.
template <class Field>
void SetCleared(Field* f, bool cleared)
{
    if (f)
        f->SetCleared(cleared);
}

// Runs the coupling of the field's own definition over the pattern.
inline int Update(CField& f, CFieldArray& fields)
{
    CFieldDefinition* d = f.GetDefinition();
    return d ? d->UpdateRelatedField(f, fields) : 0;
}
inline int Update(CSearchField& f, CSearchFieldArray& fields)
{
    CFieldDefinition* d = f.GetFieldDefinition(0);
    return d ? d->UpdateRelatedSearchField(f, fields) : 0;
}
template <class Field, class Fields>
int Update(Field* f, Fields& fields)
{
    return f ? Update(*f, fields) : 0;
}

// The pattern field bound to sub-field i of d (null for none or an empty
// entry); an index outside d's sub-field list throws std::out_of_range.
inline CField* Related(const CFieldDefinition& d, const CFieldArray& fields, int i) { return d.FindSubField(fields, i); }
inline CSearchField* Related(const CFieldDefinition& d, const CSearchFieldArray& fields, int i)
{
    return d.FindSubSearchField(fields, i);
}

// The full-width word (1 the whole field, 0 its lower half).
template <class Field>
void SetFullWidth(Field* f, int fullWidth)
{
    if (f)
        f->SetWidthFlag(fullWidth);
}
template <class Field>
int FullWidth(const Field& f)
{
    return f.Pattern().fullWidth;
}

// One "x" per bit: the text of a field that compares nothing.
inline bool IsAllDontCare(const std::string& text, const CFieldDefinition* d)
{
    return d && !text.empty() && text == std::string(static_cast<std::size_t>(d->GetBitCount()), 'x');
}

// The user typed a value, a negation or a range.
inline bool HasValueCharacters(const std::string& text)
{
    return text.find_first_of("0123456789ABCDEF!-") != std::string::npos;
}

// A State field that selects no phase.
inline bool IsOpenState(const std::string& text) { return text == "xxxxxxxxx" || text == "........."; }

// After an address-phase value was entered: an open State (sub-field 0 of
// the edited field's definition) becomes "Addr", and the State's own
// coupling then runs over the same pattern.
template <class Fields>
void OpenStateToAddress(const CFieldDefinition& own, Fields& fields)
{
    auto* state = Related(own, fields, 0);
    if (!state || !IsOpenState(Text(state)))
        return;
    state->ParseText("Addr");
    Update(*state, fields);
}

// The address fields' coupling: a value, a negation or a range typed into
// the address moves an open State to "Addr". Returns 1.
template <class Field, class Fields>
int UpdateAddressRelated(const CFieldDefinition& own, Field& field, Fields& fields)
{
    if (HasValueCharacters(field.GetText(0)))
        OpenStateToAddress(own, fields);
    return 1;
}

// The data fields' coupling: a value, a negation or a range typed into the
// data moves an open State, or one in an address phase (PCI-X: also in the
// attribute phase), to "Data". Returns 1.
template <class Field, class Fields>
int UpdateDataRelated(const CFieldDefinition& own, Field& field, Fields& fields, bool fromAttribute)
{
    if (!HasValueCharacters(field.GetText(0)))
        return 1;
    auto* state = Related(own, fields, 0);
    const std::string s = Text(state);
    if (state && (IsOpenState(s) || s.find("Addr") != std::string::npos ||
                  (fromAttribute && s.find("Attrib") != std::string::npos)))
        state->ParseText("Data");
    return 1;
}

} // namespace patternaccess
