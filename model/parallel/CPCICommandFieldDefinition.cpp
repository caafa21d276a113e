#include "model/parallel/CPCICommandFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"

template <class Field, class Fields>
int CPCICommandFieldDefinition::UpdateRelated(Field& field, Fields& fields)
{
    const CFieldDefinition* own = parallel::PatternDefinition(field);
    if (!own || parallel::PatternText(field) == "xxxx")
        return 1;
    auto* state = parallel::FindRelated(*own, fields, 0);
    if (!state || !parallel::IsOpenState(parallel::PatternText(*state)))
        return 1;
    state->ParseText("Addr");
    if (CFieldDefinition* stateDefinition = const_cast<CFieldDefinition*>(parallel::PatternDefinition(*state)))
        parallel::UpdateRelated(*stateDefinition, *state, fields);
    return 1;
}

int CPCICommandFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return UpdateRelated(field, fields);
}

int CPCICommandFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return UpdateRelated(field, fields);
}
