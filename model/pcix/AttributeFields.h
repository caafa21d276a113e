#pragma once
// What the attribute-phase fields AttrBE#, ByteCnt, CompID and NS share:
// the dots where the command or the bus phase gives them no meaning, and
// the pattern coupling after the user set one of them (the command made
// consistent, the State moved to the attribute phase).

#include "model/parallel/PatternFieldAccess.h"
#include "model/pcix/PcixDecode.h"

#include <string>

namespace pcix {

enum class AttributeRule { kDwordEnables, kByteCount, kCompleterId, kNoSnoop };

// Dots ("....", "...", "...." or ".") when decoding and the command
// (sub-field 1) or, on clock rows, the State (sub-field 0) says so. An
// empty sub-field entry leaves the text.
void DotAttributeField(const CFieldDefinition& d, std::string& text, SampleWords sample, int mode,
                       AttributeRule rule);

// The all-don't-care text of a field of the rule.
const char* AttributeDontCare(AttributeRule rule);

template <class Field, class Fields>
int UpdateAttributeField(const CFieldDefinition& d, Field& field, Fields& fields, AttributeRule rule)
{
    using namespace patternaccess;
    if (field.GetText(0) == AttributeDontCare(rule))
        return 1;
    const bool noSnoop = rule == AttributeRule::kNoSnoop;
    auto* command = Related(d, fields, noSnoop ? 5 : 1);
    const std::string commandText = Text(command);
    switch (rule) {
    case AttributeRule::kDwordEnables:
        if (commandText == "xxxx")
            Parse(Related(d, fields, 2), "1");
        break;
    case AttributeRule::kByteCount:
        if (commandText == "xxxx")
            Parse(Related(d, fields, 2), "0");
        break;
    case AttributeRule::kCompleterId:
        Parse(command, "SpComp");
        Parse(Related(d, fields, 2), "x");
        break;
    case AttributeRule::kNoSnoop:
        if (commandText == "xxxx")
            Parse(command, "!SpComp");
        break;
    }
    if (auto* state = Related(d, fields, noSnoop ? 6 : 0)) {
        const std::string s = Text(state);
        if (s == "xxxxxxxxx" || s.find("Addr") != std::string::npos)
            state->ParseText("Attrib");
        Update(*state, fields);
    } else {
        Update(command, fields);
    }
    return 1;
}

} // namespace pcix
