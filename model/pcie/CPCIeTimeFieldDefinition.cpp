#include "model/pcie/CPCIeTimeFieldDefinition.h"

#include "model/DecodeContext.h"
#include "platform/Text.h"

#include <algorithm>
#include <cinttypes>
#include <limits>

namespace {

bool SecondsForm(int mode) { return (mode & 3) == 3 || (mode & 0x12) == 0x10; }
bool RawForm(int mode) { return (mode & 0x11) == 0; }

// "%.9f" seconds grouped by three from the right: nanoseconds, a blank,
// microseconds, a blank, milliseconds with the point and up to three
// integer digits, a blank and the rest; a sign stays with its digits.
std::string GroupSeconds(double seconds) {
    const std::string t = plat::Format("%.9f", seconds);
    std::string rest = t.substr(0, t.size() - 6);
    std::string out = t.substr(t.size() - 6, 3) + " " + t.substr(t.size() - 3);
    const std::size_t take = std::min<std::size_t>(7, rest.size());
    std::string middle = rest.substr(rest.size() - take);
    rest.erase(rest.size() - take);
    if (rest == "-") {
        middle.insert(0, "-");
        rest.clear();
    }
    out = middle + " " + out;
    if (!rest.empty())
        out = rest + " " + out;
    if (out[0] != '-')
        out.insert(0, " ");
    return out + "s";
}

// symbols * factor ps in nanoseconds; a span too long for 64 bits (a
// time tag of any 48-bit value times any clock period) shows the limit.
std::int64_t Nanoseconds(std::int64_t symbols, std::uint32_t factorPs) {
    const __int128 ns = static_cast<__int128>(symbols) * factorPs / 1000;
    if (ns > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (ns < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ns);
}

} // namespace

int CPCIeTimeFieldDefinition::GetDisplayWidth() const {
    return std::max<int>(17, int(GetName().size()));
}

int CPCIeTimeFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                          const CAddrMnemonicArray*, const DecodeContext* context,
                                          SampleWords related) {
    std::uint64_t v = ExtractValue(sample, context, 0);
    if (GetFlags() & kFlagEdgeOrTimeTag) {
        if (!related.empty())
            v -= ExtractValue(related, context, 0);
        const std::int64_t sv = static_cast<std::int64_t>(v);
        if (SecondsForm(mode))
            text = (factor == 0 || (mode & kModePlaceholder))
                       ? "."
                       : plat::Format("%" PRId64 "ns", Nanoseconds(sv, factor));
        else if (RawForm(mode))
            text = plat::Format("%12" PRIX64, v);
        else
            text = (mode & kModePlaceholder) ? "." : plat::Format("%" PRId64 " sym", sv);
        return 1;
    }
    const std::int64_t zero = context ? context->TimeZero : 0;
    const std::int64_t fromZero = static_cast<std::int64_t>(v) - zero;
    if (SecondsForm(mode))
        text = factor == 0 ? "." : GroupSeconds(double(fromZero) * 1e-12 * double(factor));
    else if (RawForm(mode))
        text = plat::Format("%12" PRIX64, v);
    else
        text = plat::Format("%" PRId64 " sym", fromZero);
    return 1;
}
