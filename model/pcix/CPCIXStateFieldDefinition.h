#pragma once
// The state code of PCI-X event patterns: choosing a bus state clears the
// related fields that have no meaning in it and uses the others (sub-fields
// 0-14: Address, Data, Command, BE#, CmdDWORD, AttrBE#, ByteCnt, Tag,
// CompID, ReqID, RO, NS, SCM, SCE, BCM).

#include "model/CMnemonicFieldDefinition.h"

class CPCIXStateFieldDefinition : public CMnemonicFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
};
