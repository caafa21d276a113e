#pragma once
// The generated DWORD-command bit of event patterns: choosing it opens a
// command of the other kind, and moves an open State to "Addr".

#include "model/CBinFieldDefinition.h"

class CCmdDwordFieldDefinition : public CBinFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
};
