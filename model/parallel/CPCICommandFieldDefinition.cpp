/*
 * Lets a command entered in a pattern set the bus state too; both overrides run one template,
 * which returns 1 whether or not it changed anything.
 */
#include "model/parallel/CPCICommandFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"

template <class Field, class Fields>
int CPCICommandFieldDefinition::UpdateRelated(Field& field, Fields& fields)
{
    const CFieldDefinition* own = patternaccess::Definition(field);
    // Four x characters leave the command open, so State stays as it is.
    if (own && field.GetText(0) != "xxxx")
        patternaccess::OpenStateToAddress(*own, fields);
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
