#pragma once
// Payload DWORDs of a TLP. Bytes that the byte enables (or, for a
// completion, its lower address and byte count) exclude show as "..". The
// tooltip decodes a single configuration-register DWORD or a slot power
// limit message, and dumps longer payloads as a table.
//
// Sub-fields of the trace payload: 0 Length, 1 FirstBE, 2 LastBE,
// 3 FmtType, 4 Address, 5 RegNo, 6 MsgCode, 7 LowerAddr, 8 ByteCount.
// The event-pattern payload has only the first four.

#include "model/CHexFieldDefinition.h"

#include <string>

class CPCIePayloadFieldDefinition : public CHexFieldDefinition {
public:
    int GetDisplayWidth() const override;
    // related: the request's record for a completion, else empty.
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
    // The pattern's bytes in wire order: value and mask byte-reversed within
    // each 32-bit half. The event-pattern payload (flag 0x10 clear) then
    // encodes as the base does; the trace payload sits after the header
    // (bit 230, or 270 when the pattern's FmtType asks for a 4DW header), its
    // second DWORD 40 bits further, the negation on plane 3.
    void EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                             const CSearchFieldArray& fields, int wordsPerPlane, int planeCount) const override;
    const std::string& FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style, int negate,
                                     int range, int edge, int fullWidth, int seqCode) override;

    // Mode bit of the packet details grid: several DWORDs per cell, in lines.
    static constexpr int kModeMultiLine = 0x2000;
    // Style bit of FormatPattern: append the "seq" code.
    static constexpr int kStyleSeq = 0x4;

    // Folder of "pcivendors.ini" and "pcidevices.ini"; by default the
    // program's data folder.
    static void SetNameFileFolder(const std::string& folder);
    static std::string NameFileFolder();
};
