#pragma once
// The PCI data of the data phase. Trace side (sub-fields 0 IRDY#, 1 TRDY#,
// 2 Command, 3 BE#, 4 D64, 5 Address): dots without valid data, disabled
// byte lanes blanked, a 32-bit transfer cut to 8 digits; the byte enables
// of the last decoded sample are kept for the configuration-register
// tooltip. Pattern side (sub-field 0 State): entering a value moves an open
// or address-phase State to "Data".

#include "model/CHexFieldDefinition.h"

#include <atomic>
#include <cstdint>

class CPCIDataFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    // The value text, or for a configuration access the register it reaches
    // decoded field by field (HTML), for a special cycle its message. Returns FormatValue's result.
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;

    // Byte-enable mask of the last decoded data phase: bit k set means lane k
    // was not enabled; 0xFF no valid data; bits 4-7 set for a 32-bit transfer.
    std::uint8_t GetLastByteEnables() const { return m_lastByteEnables.load(std::memory_order_relaxed); }

private:

    // Written by every decoded FormatValue; relaxed atomic so that a worker
    // decoding the shared definition never races the GUI's tooltip read.
    std::atomic<std::uint8_t> m_lastByteEnables{0xFF};
};
