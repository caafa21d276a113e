/*
 * Formats a wait as raw hexadecimal or, when decoding, as a corrected clock count or a time.
 * Sub-field 0 chooses the source of the count: the field itself less its latency, or the time tag
 * in sub-field 3.
 */
#include "model/CWaitFieldDefinition.h"

#include "model/FieldText.h"
#include "model/TimeTag.h"
#include "platform/Text.h"

namespace {

std::uint64_t WaitSubValue(const CFieldDefinition& field, int index, SampleWords sample)
{
    const CFieldDefinition* sub = field.GetSubField(index);
    // A missing sub-field reads as 0, so without sub-field 0 the time tag is used.
    return sub ? sub->ExtractValue(sample, nullptr, 0) : 0;
}

} // namespace

int CWaitFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                      const CAddrMnemonicArray*, const DecodeContext*, SampleWords)
{
    std::uint64_t v = ExtractValue(sample, nullptr, 0);
    if (!(mode & kModeDecode)) {
        text = fieldtext::HexValue(v, GetBitCount());
        return 1;
    }
    if (WaitSubValue(*this, 0, sample) & 0x2) {
        const std::uint64_t latency = WaitSubValue(*this, 2, sample) & 0xFF;
        // The subtraction may wrap, and the signed cast below turns that into a negative count: 5
        // less a latency of 8 gives -3.
        v -= latency + (WaitSubValue(*this, 1, sample) != 0 ? 1 : 0);
    } else {
        v = DecodeTimeTag(static_cast<std::uint16_t>(WaitSubValue(*this, 3, sample) & 0xFFFF), 1) - 1;
    }
    const auto clocks = static_cast<std::int64_t>(v);
    if (mode & kModeTime) {
        // The factor is picoseconds per clock: 13 clocks at 2500 give 32.5ns.
        const double ns = static_cast<double>(clocks) * static_cast<double>(factor) / 1000.0;
        if (mode & kModePlaceholder)
            text = ".";
        else if (ns < 1000.0)
            text = plat::Format("%7.1fns", ns);
        else
            text = plat::Format("%7.3fus", ns / 1000.0);
    } else {
        text = (mode & kModePlaceholder) ? std::string(".") : plat::Format("%lld", static_cast<long long>(clocks));
    }
    return 1;
}
