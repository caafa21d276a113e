#pragma once
// The PCI bus command of the address phase. Decoded it is the generic
// command display ("DAC" in the first address phase of a dual address cycle,
// "...." on an idle bus, sub-field 0 State). In a pattern, a command that is
// not all don't-care moves an open State to "Addr".

#include "model/CCommandFieldDefinition.h"

class CPCICommandFieldDefinition : public CCommandFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;

private:
    template <class Field, class Fields>
    static int UpdateRelated(Field& field, Fields& fields);
};
