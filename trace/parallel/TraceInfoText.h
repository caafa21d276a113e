#pragma once
// The texts of the trace information (command "Trace Info"): the trace
// file's header, the hardware the trace was captured with and the time,
// voltage and temperature stamps; and how the chosen parts are joined.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTraceFileHeader;

// What the texts need beyond the header.
struct CTraceInfoTextContext {
    bool debug = false;                  // the hidden debug commands are on: debug lines too
    std::string samplingModeName;        // the model's name of the header's mode; empty: no line
    bool hasHardwareTexts = false;       // the trace could give its hardware texts
    std::string hardwareSummary;
    std::string hardwareExtra;           // appended in debug mode
    // The lines of one voltage and temperature stamp (its 18 bytes).
    std::function<std::string(const std::uint8_t* stamp, std::size_t length)> stampText;
};

// A header time stamp (seven 16-bit words at offset: year, month, day of
// week, day, hour, minute, second) as "%d/%m/%Y %H:%M:%S"; a year below
// 1900 counts as time 0, shown in local time.
std::string FormatTraceInfoTime(const CTraceFileHeader& header, std::uint32_t offset);
// true for a stamp that was never set: time 0 (a year below 1900) or a text with "1970".
bool IsTraceInfoTimeUnset(const CTraceFileHeader& header, std::uint32_t offset);

// "***** Trace File Info *****" and the header lines.
std::string BuildTraceFileInfoText(const CTraceFileHeader& header, const CTraceInfoTextContext& context);
// "***** Hardware Info when Trace Captured *****" and the stored texts.
std::string BuildTraceHardwareInfoText(const CTraceInfoTextContext& context);
// "***** Stamps when Trace Captured *****", the times and the three stamps.
std::string BuildTraceStampsText(const CTraceFileHeader& header, const CTraceInfoTextContext& context);

// The chosen parts in the order file info, hardware info, stamps: a part
// that another part follows ends with an extra "\n". Empty when none.
std::string JoinTraceInfoParts(bool fileInfo, bool hardwareInfo, bool stamps, const CTraceFileHeader& header,
                               const CTraceInfoTextContext& context);
