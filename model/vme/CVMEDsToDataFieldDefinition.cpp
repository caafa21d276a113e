/*
 * Turns the latency counter into clocks or time, with the raw hexadecimal value as the fallback
 * when decoding is off or Transfer cannot be read.
 */
#include "model/vme/CVMEDsToDataFieldDefinition.h"

#include "model/pcix/PcixDecode.h"
#include "platform/Text.h"

int CVMEDsToDataFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                             const CAddrMnemonicArray*, const DecodeContext*, SampleWords)
{
    const std::uint64_t v = ExtractValue(sample, nullptr, 0);
    // Rounds up to whole hexadecimal digits: 6 bits give 2, so a count of 5 reads 05.
    const int digits = (GetBitCount() + 3) / 4;
    text = plat::Format("%0*llX", digits, static_cast<unsigned long long>(v));
    std::uint64_t transfer = 0;
    if (!(mode & kModeDecode) || !pcix::SubValue(*this, 0, sample, transfer))
        return 1;
    if (!(transfer & 0x2)) {
        text = ".";   // not the first transfer of a cycle
        return 1;
    }
    // 63 is the counter's top: the latency may be longer.
    const char* prefix = v == 63 ? ">" : "";
    if (mode & kModeTime) {
        // With a factor of 7500, a count of 10 is 20 clocks or 150.0 ns; from 1000 ns on the text
        // changes to us.
        const double ns = static_cast<double>(v) * 2.0 * static_cast<double>(factor) / 1000.0;
        text = ns < 1000.0 ? plat::Format("%s%7.1fns", prefix, ns) : plat::Format("%s%7.3fus", prefix, ns / 1000.0);
    } else {
        // A full counter of 63 reads >126.
        text = plat::Format("%s%lld", prefix, static_cast<long long>(v * 2));
    }
    return 1;
}
