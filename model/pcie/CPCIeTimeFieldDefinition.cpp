#include "model/pcie/CPCIeTimeFieldDefinition.h"

#include "model/DecodeContext.h"
#include "platform/Text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace {

bool SecondsForm(int mode) { return (mode & 3) == 3 || (mode & 0x12) == 0x10; }
bool RawForm(int mode) { return (mode & 0x11) == 0; }

// "%.9f" seconds grouped by three from the right: nanoseconds, a blank,
// microseconds, a blank, milliseconds with the point and up to three
// integer digits, a blank and the rest; a sign stays with its digits.
// Written into text in place (the export calls this once a packet).
void GroupSeconds(std::string& text, double seconds) {
    char t[400];
    const int written = std::snprintf(t, sizeof t, "%.9f", seconds);
    text.clear();
    if (written < 11 || std::size_t(written) >= sizeof t) {
        // Not a number, or past any time a trace can hold: as it prints.
        text = plat::Format("%.9f", seconds) + "s";
        return;
    }
    const std::size_t n = std::size_t(written);
    const std::size_t restLength = n - 6;                  // up to the milliseconds' end
    const std::size_t take = std::min<std::size_t>(7, restLength);
    const std::size_t middleAt = restLength - take;        // "m.mmm" with up to three integer digits
    // A lone sign left before the middle joins it.
    const bool loneSign = middleAt == 1 && t[0] == '-';
    if (t[0] != '-')
        text += ' ';
    if (middleAt > 0 && !loneSign) {
        text.append(t, middleAt);
        text += ' ';
    }
    if (loneSign)
        text += '-';
    text.append(t + middleAt, take);
    text += ' ';
    text.append(t + n - 6, 3);
    text += ' ';
    text.append(t + n - 3, 3);
    text += 's';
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
        if (factor == 0)
            text = ".";
        else
            GroupSeconds(text, double(fromZero) * 1e-12 * double(factor));
    else if (RawForm(mode))
        text = plat::Format("%12" PRIX64, v);
    else
        text = plat::Format("%" PRId64 " sym", fromZero);
    return 1;
}
