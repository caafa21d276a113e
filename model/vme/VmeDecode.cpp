/*
 * Blanks fields that have a meaning only in 2e cycles.
 */
#include "model/vme/VmeDecode.h"

#include "model/pcix/PcixDecode.h"

#include <string>

namespace vme {

void Dot2eField(const CFieldDefinition& d, std::string& text, SampleWords sample, int mode, bool sst)
{
    std::uint64_t amXam = 0;
    if (!(mode & kModeDecode) || !pcix::SubValue(d, 0, sample, amXam))
        return;
    // AM/XAM 0x2001 (2eVME) keeps the text with sst false but gives a dot with sst true.
    if (!(sst ? Is2eSstCycle(amXam) : Is2eCycle(amXam)))
        text = ".";
}

} // namespace vme
