#include "model/parallel/CPCICommandFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"

template <class Field, class Fields>
int CPCICommandFieldDefinition::UpdateRelated(Field& field, Fields& fields)
{
    const CFieldDefinition* own = parallel::PatternDefinition(field);
    if (own && parallel::PatternText(field) != "xxxx")
        parallel::OpenStateToAddress<Field>(*own, fields);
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
