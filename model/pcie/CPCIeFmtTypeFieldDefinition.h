#pragma once
// The TLP format and type byte ("FmtType"), shown by mnemonic, with an HTML
// tooltip of its format and type sub-fields.

#include "model/CMnemonicHexFieldDefinition.h"

class CPCIeFmtTypeFieldDefinition : public CMnemonicHexFieldDefinition {
public:
    // After an edit: the pattern's address field (sub-field 0) compares all
    // 64 bits only for 64-bit requests and messages routed by address, and
    // the payload field (sub-field 1) of an I/O or configuration write takes
    // seq code 2. A search pattern takes the address rule only.
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
    void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate, int range,
                           int edge, int fullWidth, const CFieldArray* fields,
                           const CAddrMnemonicArray* mnemonics) override;

    // Table rows shared with the completion form: "Format" and "Type" of a value.
    static std::string SubFieldRows(std::uint64_t value);
    static std::string HeadingRow(const std::string& first, const std::string& second, const std::string& third);

private:
    // The address rule, shared by event and search patterns.
    template <class Field, class Fields>
    void SetAddressWidth(const Field& field, const Fields& fields) const;
};
