#pragma once
// Helpers of the dependent-field kinds: reading related fields of the same
// sample, and the steps that keep related fields of an event or search
// pattern in step (both pattern kinds offer GetText, ParseText, SetCleared).

#include "model/CFieldDefinition.h"

#include <string>

namespace dependent {

// Value of sub-field i in the same sample (no decode context; a null entry reads 0).
std::uint64_t SubValue(const CFieldDefinition& field, int i, SampleWords sample);
// "...." followed by the text from its fifth character on.
std::string DotNibble(const std::string& text);

inline CField* FindRelated(const CFieldDefinition& d, CFieldArray& fields, int i) { return d.FindSubField(fields, i); }
inline CSearchField* FindRelated(const CFieldDefinition& d, CSearchFieldArray& fields, int i)
{
    return d.FindSubSearchField(fields, i);
}

} // namespace dependent
