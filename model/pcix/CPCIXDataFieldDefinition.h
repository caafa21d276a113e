#pragma once
// The PCI-X data of the data phase (trace sub-fields 0 Status, 1 ByteCnt,
// 2 Command, 3 D64, 4 Address, 5 CmdDWORD, 6 BE#, 7 State): dots without
// valid data and the byte lanes the transfer does not carry blanked (the
// attribute-phase byte enables for DWORD commands, BE# for memory writes,
// the lanes of the byte count for bursts). Pattern side (sub-field 0
// State): entering a value moves an open, address or attribute State to
// "Data".

#include "model/CHexFieldDefinition.h"

#include <atomic>
#include <cstdint>

class CPCIXDataFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    // The value text, or for a configuration access the register it reaches
    // decoded field by field (HTML), for a special cycle its message, for
    // a split completion its message. Returns FormatValue's result.
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;

    // Byte lanes of the last formatted sample that carried no data (bit k:
    // lane k); 0 after a plain format, 0xFF when the sample had no valid data.
    std::uint8_t GetLastByteEnables() const { return m_lastByteEnables.load(std::memory_order_relaxed); }

private:

    // Relaxed atomic: a worker formatting the shared definition never races
    // the GUI's tooltip read.
    std::atomic<std::uint8_t> m_lastByteEnables{0};
};
