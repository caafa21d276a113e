/*
 * Reads sub-fields of one sample as plain numbers and dots out the head of a text.
 */
#include "model/DependentFields.h"

namespace dependent {

std::uint64_t SubValue(const CFieldDefinition& field, int i, SampleWords sample)
{
    const CFieldDefinition* sub = field.GetSubField(i);
    return sub ? sub->ExtractValue(sample, nullptr, 0) : 0;
}

std::string DotNibble(const std::string& text)
{
    // The size test is needed because substr(4) throws on texts shorter than four characters.
    return "...." + (text.size() > 4 ? text.substr(4) : std::string());
}

} // namespace dependent
