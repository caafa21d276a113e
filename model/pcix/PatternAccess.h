#pragma once
// One spelling for the two kinds of pattern field (event-pattern fields and
// search fields), so that each coupling rule of the parallel-bus field
// classes is written once for both. Steps that a field kind cannot carry
// out (the search field has no width word yet) are left out for that kind.

#include "model/CFieldDefinition.h"
#include "search/CSearchField.h"
#include "setup/CField.h"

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

// The full-width word, where the field kind has one.
template <class Field>
void SetFullWidth(Field* f, int fullWidth)
{
    if constexpr (requires(Field& g) { g.SetWidthFlag(1); }) {
        if (f)
            f->SetWidthFlag(fullWidth);
    }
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

} // namespace patternaccess
