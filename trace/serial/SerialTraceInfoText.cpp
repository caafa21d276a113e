/*
 * Turns the header of a saved serial trace and a caller-filled context into the plain text of
 * three report sections, and joins the chosen ones. The header supplies numbers and raw stamp
 * bytes. The context supplies what has to come from elsewhere: the sampling mode name, the
 * hardware texts and a callback that words a stamp. Small lookup helpers turn header codes into
 * names, and codes they do not know get a fallback word, so a section is still built from
 * unexpected values. No state is kept between calls except one constant table of counter names,
 * and the debug flag of the context decides how much is printed.
 */
#include "trace/serial/SerialTraceInfoText.h"

#include "appbase/RateText.h"
#include "platform/Text.h"
#include "trace/serial/CSerialTraceFileHeader.h"

#include <array>
#include <vector>

namespace {

// The result is a string literal for every input, so it can go straight to a %s without a null
// check. Code 4 is the one the format header names kBusTypePcie.
const char* SerialInfoBusName(std::uint32_t bus)
{
    switch (bus) {
    case 0: return "PCI";
    case 1: return "PCI-X";
    case 2: return "VME";
    case 3: return "VME P2";
    case 4: return "PCIe";
    default: return "UNDEF";
    }
}

// Any code other than 0 and 1 reads as "None", so an unknown scrambling code cannot be told from a
// trace without scrambling.
const char* SerialInfoScrambling(std::uint32_t type)
{
    switch (type) {
    case 0: return "1.0";
    case 1: return "1.A";
    default: return "None";
    }
}

// Codes 0 to 2 share one name. The file info text uses the same bound (viewType <= 2) to decide
// whether a layer line follows, so change both together.
const char* SerialInfoViewType(std::uint32_t type)
{
    switch (type) {
    case 0:
    case 1:
    case 2: return "GRAPHICAL";
    case 3: return "DATA";
    case 4: return "LANE";
    default: return "UNDEF";
    }
}

// The code is a set of bits: 1 split, 2 link, 4 sub. So 5 is 4 + 1, "SPLIT SUB", and 7 has all
// three. The sub bit alone (4) has no name here and falls to "UNDEF".
const char* SerialInfoLayerType(std::uint32_t layer)
{
    switch (layer) {
    case 0: return "NORMAL";
    case 1: return "SPLIT";
    case 2: return "LINK";
    case 3: return "SPLIT LINK";
    case 5: return "SPLIT SUB";
    case 6: return "LINK SUB";
    case 7: return "SPLIT LINK SUB";
    default: return "UNDEF";
    }
}

// A fixed-size text field of the header, up to its first zero byte.
std::string SerialInfoHeaderText(const CSerialTraceFileHeader& header, std::uint32_t offset, std::size_t size)
{
    // The scan stops at size as well as at a zero byte, so a field filled to its last byte needs
    // no terminator. The caller must pass an offset and size that lie inside the header bytes.
    const std::uint8_t* bytes = header.Bytes() + offset;
    std::size_t length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// One printed block of counters. The name at position i belongs to header counter first + i, so
// the order of the names is tied to the header layout, and a name that is left out would shift all
// the later ones of its group.
struct SerialCounterGroup {
    const char* heading;                 // with its leading "\n"
    std::uint32_t first;                 // header index of the group's first counter
    std::vector<const char*> names;
};

// The groups cover counters 0 to 53 without a gap: 20 names from 0, 18 from 20, 8 from 38, 4
// filter names from 46 and 4 miscellaneous ones from 50. The header has room for 60, and 54 to 59
// are not printed. The table is static, so it is built on the first call and the returned
// reference stays valid.
const std::array<SerialCounterGroup, 5>& SerialCounterGroups()
{
    // In the text the miscellaneous counters come before the filter
    // counters, which the header keeps first.
    static const std::array<SerialCounterGroup, 5> groups = {{
        {"\nCounters\nTLP Counters\n", 0,
         {"TLP", "Reserved", "MRD32", "MRD64", "MRDLK32", "MRDLK64", "MWR32", "MWR64", "IORD", "IOWR", "CFGRD0",
          "CFGWR0", "CFGRD1", "CFGWR1", "Msg", "MsgD", "CPL", "CPLD", "CPLLK", "CPLDLK"}},
        {"\nDLLP Counters\n", 20,
         {"DLLP", "Reserved", "ACK", "NACK", "PM_ENTER_L1", "PM_ENTER_L23", "PM_ACTIVE_STATE_REQ_L1", "PM_REQ_ACK",
          "VENDOR", "INIT_FC1_P", "INIT_FC1_NP", "INIT_FC1_CPL", "INIT_FC2_P", "INIT_FC2_NP", "INIT_FC2_CPL",
          "UPDATE_FC2_P", "UPDATE_FC2_NP", "UPDATE_FC2_CPL"}},
        {"\nPLP Counters\n", 38, {"PLP", "Reserved", "IDL", "FTS", "SKP", "TS1", "TS2", "COMPLIANCE_PATTERN"}},
        {"\nMISC Counters\n", 50, {"MISC", "Reserved", "Link Up", "Link Down"}},
        {"\nFilter Counters\n", 46, {"Split", "Link", "PayLoad", "Lane View Length"}},
    }};
    return groups;
}

// The result is in the local time zone of the machine that shows the trace. The pattern yields 19
// characters for a four-digit year, well within the buffer.
std::string SerialInfoStampTimeText(const std::uint8_t* stamp)
{
    const std::time_t time = MakeStampTime(stamp);
    std::tm local{};
    localtime_r(&time, &local);
    char text[64];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
    return text;
}

// The header stores a stamp in two separate pieces, 18 bytes at part1 and 10 bytes at part2. They
// are put back together as one 28-byte record, because the callback expects them in a row.
std::string SerialInfoStamp(const CSerialTraceFileHeader& header, std::uint32_t part1, std::uint32_t part2,
                            const SerialTraceInfoContext& context)
{
    // Calling an empty std::function would throw, so without a callback the stamp's text is empty
    // and only its heading remains in the section.
    if (!context.stampText)
        return {};
    std::array<std::uint8_t, serialfile::kStampPart1Size + serialfile::kStampPart2Size> record{};
    const std::uint8_t* bytes = header.Bytes();
    std::copy(bytes + part1, bytes + part1 + serialfile::kStampPart1Size, record.begin());
    std::copy(bytes + part2, bytes + part2 + serialfile::kStampPart2Size, record.begin() + serialfile::kStampPart1Size);
    // The record is a local array, so the callback may read the pointer only during the call.
    return context.stampText(record.data(), record.size());
}

} // namespace

std::time_t MakeStampTime(const std::uint8_t* stamp)
{
    // Joins two bytes, low one first: E8 07 gives 232 + 7 * 256 = 2024.
    auto word = [stamp](int i) { return int(stamp[2 * i]) | (int(stamp[2 * i + 1]) << 8); };
    const int year = word(0);
    // A zeroed stamp has year 0 and ends here, as tm_year counts from 1900.
    if (year < 1900)
        return 0;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = word(1) - 1;
    // Word 2, the day of the week, is skipped because mktime works it out from the date. Word 7,
    // the milliseconds, has no place in a time_t.
    t.tm_mday = word(3);
    t.tm_hour = word(4);
    t.tm_min = word(5);
    t.tm_sec = word(6);
    t.tm_isdst = -1;   // the system decides
    const std::time_t time = std::mktime(&t);
    // mktime reports failure as -1. It becomes 0, so callers have one value for a time that could
    // not be formed.
    return time == static_cast<std::time_t>(-1) ? 0 : time;
}

std::string FormatSerialTriggerTime(double seconds)
{
    // With nine decimals a finite value has at least 11 characters, so the subtractions of 6 and 3
    // from the length below cannot wrap.
    const std::string digits = plat::Format("%.9f", seconds);
    // "<head><3 integer digits>.<3><3><3>": the last 15 characters at most
    // form the three groups on the right, whatever precedes the fourth.
    const std::size_t n = digits.size();
    const std::size_t lastGroups = 6;         // the last six fraction digits
    const std::size_t pointGroup = 7;         // "ddd.ddd"
    std::string out;
    // Where "ddd.ddd" begins. For "1234.567890123" n is 14 and the start is 1, giving "1 234.567
    // 890 123s". For "0.500000000" n is 11, fewer than 13, so the start is 0 and the result is
    // "0.500 000 000s".
    const std::size_t pointStart = n >= lastGroups + pointGroup ? n - lastGroups - pointGroup : 0;
    if (pointStart > 0) {
        out = digits.substr(0, pointStart);
        out += ' ';
    }
    out += digits.substr(pointStart, n - lastGroups - pointStart);
    out += ' ';
    out += digits.substr(n - 6, 3);
    out += ' ';
    out += digits.substr(n - 3, 3);
    out += 's';
    return out;
}

std::string BuildSerialTraceFileInfoText(const CSerialTraceFileHeader& h, const SerialTraceInfoContext& c)
{
    std::string text = "***** Trace File Info *****\n\n";
    auto line = [&text](const std::string& s) { text += s; };
    const std::uint32_t major = h.GetMajorVersion();
    const std::uint32_t minor = h.GetMinorVersion();
    // Headers of version 0.0 and 0.1 get no program version line; 0.2 or 4.1 do.
    if (major > 0 || minor > 1)
        line(plat::Format("Quorbit version          : %s\n",
                          SerialInfoHeaderText(h, serialfile::kOffProgramVersion, serialfile::kProgramVersionSize).c_str()));
    line(plat::Format("Bus Type                 : %s\n", SerialInfoBusName(h.GetBusType())));
    line(plat::Format("Link Width               : x%u\n", h.GetLinkWidth()));
    if (c.debug) {
        line(plat::Format("File Id                  : %s\n",
                          SerialInfoHeaderText(h, 0, serialfile::kFileIdSize).c_str()));
        line(plat::Format("Main Version             : %u\n", major));
        line(plat::Format("Sub Version              : %u\n", minor));
        line(plat::Format("Header Size              : %u Bytes\n", h.GetHeaderSize()));
        line(plat::Format("Orig Trace Length        : %u Bytes\n", h.GetOrigTraceLength()));
        line(plat::Format("Orig # Trace Packets     : %u\n", h.GetOrigTracePackets()));
        line(plat::Format("Block Table Size         : %u\n", h.GetBlockTableSize()));
    }
    const bool triggered = h.GetTriggered() != 0;
    const std::uint32_t period = h.GetSamplingPeriod();
    line(plat::Format("Sampling triggered       : %s\n", triggered ? "TRUE" : "FALSE"));
    if (triggered) {
        line(plat::Format("Trigger Position         : %u\n", h.GetTriggerPosition()));
        // The factor 1e-12 takes the period as picoseconds per tick: 1000000 ticks of 400 give
        // 0.0004 s, shown as "0.000 400 000s". The cast to signed makes a count with its top bit
        // set a negative time.
        const double seconds =
            static_cast<double>(static_cast<std::int64_t>(h.GetTriggerTimeTicks())) * 1e-12 * double(period);
        // The temporary string behind c_str() lives until the end of the full expression, so the
        // pointer is still valid while Format reads it.
        line(plat::Format("Trigger Abs Time         : %s\n",
                          period == 0 ? "No Clock" : FormatSerialTriggerTime(seconds).c_str()));
    }
    std::string speed = "No Clock";
    // A period of 0 means no clock was measured; it has no rate, so the conversion is skipped and
    // the preset text stays.
    if (period != 0)
        app::FormatRateFromPeriod(speed, period, true);
    line(plat::Format("Sampling Speed           : %s\n", speed.c_str()));
    line(plat::Format("Scrambling Type          : %s\n", SerialInfoScrambling(h.GetScramblingType())));
    line(plat::Format("Trace Data Size          : %u Bytes\n", h.GetTraceDataSize()));
    line(plat::Format("First Saved Packet Index : %u\n", h.GetFirstSavedPacket()));
    line(plat::Format("Last Saved Packet Index  : %u\n", h.GetLastSavedPacket()));
    // Everything below, including all the counters, appears in debug mode only.
    if (!c.debug)
        return text;
    line(plat::Format("First Saved Packet offset: 0x%X\n", h.GetFirstSavedPacketOffset()));
    line(plat::Format("Decode Flags             : 0x%X\n", h.GetDecodeFlags()));
    line(plat::Format("Zoom Factor              : %u\n", h.GetZoomFactor()));
    line(plat::Format("View Position            : %u\n", h.GetViewPosition()));
    if (!c.samplingModeName.empty())
        line(plat::Format("Sampling Mode            : %s\n", c.samplingModeName.c_str()));
    // The view type word: its low byte the view, the rest the layer.
    const std::uint32_t viewWord = h.GetU32(serialfile::kOffViewType);
    const std::uint32_t viewType = viewWord & 0xFF;
    line(plat::Format("View Type                : %s\n", SerialInfoViewType(viewType)));
    // Only the graphical views have a layer. A word of 0x0502 is view 2 with layer 5, so the lines
    // read "GRAPHICAL" and "SPLIT SUB"; 0x0004 is the lane view and gets no layer line.
    if (viewType <= 2)
        line(plat::Format("Layer Type               : %s\n", SerialInfoLayerType(viewWord >> 8)));
    if (major > 0 || minor > 0)
        line(plat::Format("Lane Trigger Position    : %u\n", std::uint32_t(h.GetLaneTriggerPosition())));
    for (const SerialCounterGroup& group : SerialCounterGroups()) {
        text += group.heading;
        // The name is padded to 25 columns, which puts the colon under those of the lines above.
        for (std::size_t i = 0; i < group.names.size(); ++i)
            line(plat::Format("%-25s: %u\n", group.names[i], h.GetCounter(group.first + std::uint32_t(i))));
    }
    return text;
}

std::string BuildSerialTraceHardwareInfoText(const SerialTraceInfoContext& c)
{
    std::string body;
    if (c.hasHardwareInfo) {
        body = c.hardwareInfo;
        if (c.debug)
            body += c.hardwareExtra;
    }
    // Tests the text and not the flag, so hardware info that is present but empty gets the same
    // notice as none at all.
    if (body.empty())
        body = "This trace file does not contain any Hardware Info!\n";
    return "***** Hardware Info when Trace Captured *****\n\n" + body;
}

std::string BuildSerialTraceStampsText(const CSerialTraceFileHeader& h, const SerialTraceInfoContext& c)
{
    std::string text = "***** Stamps when Trace Captured *****\n\n";
    text += "Trace Time Stamps\n";
    text += "Run Time                 : " + SerialInfoStampTimeText(h.Bytes() + serialfile::kOffRunTime) + "\n";
    text += "Trigger Time             : " + SerialInfoStampTimeText(h.Bytes() + serialfile::kOffTriggerTime) + "\n";
    const std::string full = "Full Time                : " + SerialInfoStampTimeText(h.Bytes() + serialfile::kOffFullTime) + "\n";
    // The replacement keeps its one column less.
    text += full.find("1970") != std::string::npos ? "Full Time               : Not set, sampling halted\n" : full;
    text += "\nTrace Run Voltage and Temperature Stamp\n";
    text += SerialInfoStamp(h, serialfile::kOffRunStamp1, serialfile::kOffRunStamp2, c);
    text += "\nTrace Trigger Voltage and Temperature Stamp\n";
    text += SerialInfoStamp(h, serialfile::kOffTriggerStamp1, serialfile::kOffTriggerStamp2, c);
    text += "\nTrace Full Voltage and Temperature Stamp\n";
    text += SerialInfoStamp(h, serialfile::kOffFullStamp1, serialfile::kOffFullStamp2, c);
    return text;
}

std::string JoinSerialTraceInfo(bool fileInfo, bool hardwareInfo, bool stamps, const CSerialTraceFileHeader& header,
                                const SerialTraceInfoContext& context)
{
    // The parts are collected first so that the separator depends on what was chosen: one section
    // gets none, three get two. The file info section already ends in a newline, so the added one
    // leaves an empty line after it.
    std::vector<std::string> parts;
    if (fileInfo)
        parts.push_back(BuildSerialTraceFileInfoText(header, context));
    if (hardwareInfo)
        parts.push_back(BuildSerialTraceHardwareInfoText(context));
    if (stamps)
        parts.push_back(BuildSerialTraceStampsText(header, context));
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += "\n";
        text += parts[i];
    }
    return text;
}
