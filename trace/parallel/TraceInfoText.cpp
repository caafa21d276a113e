#include "trace/parallel/TraceInfoText.h"

#include "appbase/RateText.h"
#include "platform/Text.h"
#include "trace/CTraceFileHeader.h"
#include "trace/TraceFileFormat.h"

#include <cstring>
#include <ctime>

namespace {

const char* TraceInfoBool(std::uint32_t value) { return value ? "TRUE" : "FALSE"; }

const char* TraceInfoBusName(std::uint32_t bus)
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

const char* TraceInfoViewTypeName(std::uint32_t type)
{
    switch (type) {
    case 0: return "ALPHA";
    case 1: return "WAVE";
    case 2: return "ALPHA AND WAVE";
    default: return "UNDEF";
    }
}

// A fixed-size text field of the header, up to its first zero byte.
std::string TraceInfoHeaderText(const CTraceFileHeader& header, std::uint32_t offset, std::size_t size)
{
    const std::uint8_t* bytes = header.Bytes().data() + offset;
    std::size_t length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

std::string TraceInfoStamp(const CTraceFileHeader& header, std::uint32_t offset, const CTraceInfoTextContext& c)
{
    if (!c.stampText)
        return {};
    std::uint8_t stamp[tracefile::kStampSize];
    header.GetStamp(offset, stamp);
    return c.stampText(stamp, sizeof stamp);
}

} // namespace

std::string FormatTraceInfoTime(const CTraceFileHeader& header, std::uint32_t offset)
{
    const TraceSystemTime t = header.GetTime(offset);
    if (t.year < 1900) {
        const std::time_t zero = 0;
        std::tm local{};
        localtime_r(&zero, &local);
        char text[64];
        std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
        return text;
    }
    return plat::Format("%02u/%02u/%04u %02u:%02u:%02u", unsigned(t.day), unsigned(t.month), unsigned(t.year),
                        unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
}

bool IsTraceInfoTimeUnset(const CTraceFileHeader& header, std::uint32_t offset)
{
    return header.GetTime(offset).year < 1900 ||
           FormatTraceInfoTime(header, offset).find("1970") != std::string::npos;
}

std::string BuildTraceFileInfoText(const CTraceFileHeader& h, const CTraceInfoTextContext& c)
{
    std::string text = "***** Trace File Info *****\n\n";
    auto line = [&text](const std::string& s) { text += s; };
    if (h.GetMainVersion() != 0 || h.GetSubVersion() > 4)
        line(plat::Format("Quorbit version          : %s\n",
                          TraceInfoHeaderText(h, tracefile::kOffProgramVersion, 10).c_str()));
    line(plat::Format("Bus Type                 : %s\n", TraceInfoBusName(h.GetBusType())));
    if (c.debug) {
        line(plat::Format("File Id                  : %s\n", TraceInfoHeaderText(h, 0, 14).c_str()));
        line(plat::Format("File Version             : %u\n", h.GetFileVersion()));
        line(plat::Format("Main Version             : %u\n", h.GetMainVersion()));
        line(plat::Format("Sub Version              : %u\n", h.GetSubVersion()));
        line(plat::Format("Header Size              : %u Bytes\n", h.GetHeaderSize()));
    }
    line(plat::Format("Sampling triggered       : %s\n", TraceInfoBool(h.GetSamplingTriggered())));
    if (h.GetSamplingTriggered())
        line(plat::Format("Trigger Position         : %u\n", h.GetTriggerPosition()));
    std::string speed = "No Clock";
    if (h.GetClockPeriod() != 0)
        app::FormatRateFromPeriod(speed, h.GetClockPeriod(), false);
    line(plat::Format("Sampling Speed           : %s\n", speed.c_str()));
    if (!c.samplingModeName.empty())
        line(plat::Format("Sampling Mode            : %s\n", c.samplingModeName.c_str()));
    line(plat::Format("Trace Length             : %u Bytes\n", h.GetTraceLength()));
    line(plat::Format("First Saved Line         : %u\n", h.GetFirstSavedLine()));
    line(plat::Format("Last Saved Line          : %u\n", h.GetLastSavedLine()));
    if (c.debug) {
        line(plat::Format("Header Data List Size    : %u Bytes\n", h.GetHeaderDataCount()));
        line(plat::Format("Wait State Filter Size   : %u Bytes\n", h.GetWaitFilterCount()));
        line(plat::Format("Idle Filter Size         : %u Bytes\n", h.GetIdleFilterCount()));
        line(plat::Format("Split Resp Filter Size   : %u Bytes\n", h.GetSplitRespFilterCount()));
        line(plat::Format("Split Compl Filter Size  : %u Bytes\n", h.GetSplitComplFilterCount()));
        line(plat::Format("Decode Flags             : 0x%X\n", h.GetDecodeFlags()));
        line(plat::Format("Zoom Factor              : %u\n", h.GetZoomFactor()));
        line(plat::Format("View Position            : %u\n", h.GetViewPosition()));
        line(plat::Format("View Type                : %s\n", TraceInfoViewTypeName(h.GetViewType())));
        line(plat::Format("OverflowIdxBeforeTrigger : %d\n", h.GetOverflowBefore()));
        line(plat::Format("OverflowIdxAfterTrigger  : %d\n", h.GetOverflowAfter()));
        line(plat::Format("Sample Width             : %u\n", h.GetSampleWidth()));
        line(plat::Format("Wait State Skipped       : %s\n", TraceInfoBool(h.GetWaitStatesSkipped())));
        line(plat::Format("Idle Skipped             : %s\n", TraceInfoBool(h.GetIdleSkipped())));
        line(plat::Format("Target Retry Skipped     : %s\n", TraceInfoBool(h.GetTargetRetrySkipped())));
        line(plat::Format("Parity Error Skipped     : %s\n", TraceInfoBool(h.GetParityErrorSkipped())));
        line(plat::Format("Bat Error Skipped        : %s\n", TraceInfoBool(h.GetCheckerErrorSkipped())));
    }
    return text;
}

std::string BuildTraceHardwareInfoText(const CTraceInfoTextContext& c)
{
    std::string body;
    if (c.hasHardwareTexts) {
        body = c.hardwareSummary;
        if (c.debug)
            body += c.hardwareExtra;
    }
    if (body.empty())
        return "This trace file does not contain any Hardware Info!\n";
    return "***** Hardware Info when Trace Captured *****\n\n" + body;
}

std::string BuildTraceStampsText(const CTraceFileHeader& h, const CTraceInfoTextContext& c)
{
    std::string text = "***** Stamps when Trace Captured *****\n\n";
    text += "Trace Time Stamps\n";
    text += "Run Time                 : " + FormatTraceInfoTime(h, tracefile::kOffRunTime) + "\n";
    if (!IsTraceInfoTimeUnset(h, tracefile::kOffTriggerTime))
        text += "Trigger Time             : " + FormatTraceInfoTime(h, tracefile::kOffTriggerTime) + "\n";
    const bool versioned = h.GetMainVersion() != 0 || h.GetSubVersion() != 0;
    if (versioned) {
        if (IsTraceInfoTimeUnset(h, tracefile::kOffFullTime))
            text += "Full Time            : Not set, sampling halted\n";
        else
            text += "Full Time                : " + FormatTraceInfoTime(h, tracefile::kOffFullTime) + "\n";
    }
    text += "\n";
    if (versioned) {
        text += "Trace Run Voltage and Temperature Stamp\n";
        text += TraceInfoStamp(h, tracefile::kOffRunStamp, c);
        text += "\n";
        text += "Trace Trigger Voltage and Temperature Stamp\n";
        text += TraceInfoStamp(h, tracefile::kOffTriggerStamp, c);
        text += "\n";
        text += "Trace Full Voltage and Temperature Stamp\n";
        text += TraceInfoStamp(h, tracefile::kOffFullStamp, c);
    }
    return text;
}

std::string JoinTraceInfoParts(bool fileInfo, bool hardwareInfo, bool stamps, const CTraceFileHeader& header,
                               const CTraceInfoTextContext& context)
{
    std::vector<std::string> parts;
    if (fileInfo)
        parts.push_back(BuildTraceFileInfoText(header, context));
    if (hardwareInfo)
        parts.push_back(BuildTraceHardwareInfoText(context));
    if (stamps)
        parts.push_back(BuildTraceStampsText(header, context));
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += parts[i];
        if (i + 1 < parts.size())
            text += "\n";
    }
    return text;
}
