#pragma once
// One spelling for the two kinds of pattern field (event-pattern fields and
// search fields), so the field classes write each coupling rule once.

#include "model/CFieldDefinition.h"
#include "setup/CField.h"
#include "search/CSearchField.h"

#include <string>

namespace parallel {

inline const CFieldDefinition* PatternDefinition(const CField& f) { return f.GetDefinition(); }
inline const CFieldDefinition* PatternDefinition(const CSearchField& f) { return f.GetFieldDefinition(0); }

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

} // namespace parallel
