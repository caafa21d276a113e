/*
 * Cuts the 16 hexadecimal digits of a data sample down to the byte lanes that the transfer used,
 * and keeps the Size field in step with an entered data pattern. Formatting goes from the general
 * to the special: status first, then the 64-bit and 32-bit widths, then the narrower sizes. The
 * two update overrides share one template.
 */
#include "model/vme/CVMEDataFieldDefinition.h"

#include "model/parallel/PatternFieldAccess.h"
#include "model/pcix/PcixDecode.h"

namespace {

// A 64-bit data pattern asks for a D64 size, a 32-bit one for no D64.
template <class Field, class Fields>
int UpdateCoupling(const CFieldDefinition& d, Field& field, Fields& fields)
{
    using namespace patternaccess;
    auto* size = Related(d, fields, 2);
    if (!size)
        return 1;
    std::string text = Text(size);
    // An open size already agrees with either width, so it is not narrowed.
    if (IsAllDontCare(text, Definition(*size)))
        return 1;
    const bool full = FullWidth(field) != 0;
    // Only a conflict over D64 changes the size: with a 32-bit pattern WORD stays WORD and D64
    // becomes D32, while a 64-bit pattern turns both into D64.
    if (full && text != "D64")
        text = "D64";
    else if (!full && text == "D64")
        text = "D32";
    size->ParseText(text);
    patternaccess::Update(*size, fields);
    return 1;
}

// Digits first..last (counted from 1 at the left of the 16-digit text).
std::string Digits(const std::string& text, std::size_t first, std::size_t last)
{
    return text.substr(first - 1, last - first + 1);
}

} // namespace

int CVMEDataFieldDefinition::UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields)
{
    return UpdateCoupling(*this, field, fields);
}

int CVMEDataFieldDefinition::UpdateRelatedField(CField& field, CFieldArray& fields)
{
    return UpdateCoupling(*this, field, fields);
}

int CVMEDataFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                         const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    std::uint64_t status = 0, z = 0;
    if (!(mode & kModeDecode) || !pcix::SubValue(*this, 3, sample, status) || !pcix::SubValue(*this, 2, sample, z))
        return 1;
    // 0xF is the Status value named Data; any other status hides the digits.
    if (status != 0xF) {
        text = "........";
        return 1;
    }
    // The digit positions below hold for a 16-digit text only, so a text of another length is left
    // whole, as is a D64 transfer.
    if (text.size() != 16 || (z & 0x20))
        return 1;
    if (z & 0x10) {
        text = Digits(text, 9, 16);
        return 1;
    }
    // Bits 5 and 4 are 0 from here on. With the text 1122334455667788, UNAL3H gives 556677.. and
    // UNAL2 gives ..6677.. in the eight places of the lower half.
    switch (z & 0x3F) {
    case 0x02: text = Digits(text, 9, 14) + ".."; return 1;            // UNAL3H
    case 0x04: text = ".." + Digits(text, 11, 16); return 1;           // UNAL3L
    case 0x08: text = ".." + Digits(text, 11, 14) + ".."; return 1;    // UNAL2
    default: break;
    }
    // Mask 0x37 drops bit 3 (A01), so 0x01 and 0x09 are both WORD and show ....7788. The exact
    // codes above must be tested first, and a code that fits neither switch keeps all 16 digits.
    switch (z & 0x37) {
    case 0x01: text = "...." + Digits(text, 13, 16); break;            // WORD
    case 0x03: text = "...." + Digits(text, 13, 14) + ".."; break;     // UBYTE
    case 0x05: text = "......" + Digits(text, 15, 16); break;          // LBYTE
    default: break;
    }
    return 1;
}
