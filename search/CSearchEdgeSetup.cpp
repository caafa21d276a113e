/*
 * Runs an edge search on a CSearchSetup it owns. Init comes first, since it creates the patterns;
 * SelectField then leaves at most one field of pattern 0 with a mask, and BuildSearchPatterns
 * encodes the enabled patterns.
 */
#include "search/CSearchEdgeSetup.h"

#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"

void CSearchEdgeSetup::Init(int busType, int samplingMode, const std::vector<CFieldDefinition*>& fields,
                            int viewType, std::int32_t hardwareValue)
{
    setup_.Init(busType, samplingMode, {CFieldDefinitionArray(fields.begin(), fields.end())}, viewType == 1,
                static_cast<std::uint32_t>(hardwareValue));
}

void CSearchEdgeSetup::SelectField(std::size_t index, const std::string& name)
{
    CSearchEventPattern* pattern = setup_.GetPattern(0);
    if (!pattern)
        return;
    const int count = pattern->GetFieldCount();
    for (int i = 0; i < count; ++i)
        if (CSearchField* field = setup_.GetField(0, i))
            field->SetMask(0, 0, 0, 0);
    // A field past index is not taken even if its name matches; without a match all masks stay
    // zero.
    for (int i = 0; i < count && static_cast<std::size_t>(i) <= index; ++i) {
        CSearchField* field = setup_.GetField(0, i);
        if (field && field->GetName() == name) {
            field->SetMask(0, 0, ~0u, ~0u);
            break;
        }
    }
}

std::vector<std::uint8_t> CSearchEdgeSetup::BuildSearchPatterns(bool instrument)
{
    // The flag is inverted because CSearchSetup asks whether the host searches.
    return setup_.BuildSearchPatterns(!instrument);
}
