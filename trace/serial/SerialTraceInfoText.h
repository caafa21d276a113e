#pragma once
// The texts of a serial trace's information (command "Trace Info"): the
// trace file's header, the hardware the trace was captured with and the
// time, voltage and temperature stamps; and how the chosen parts are joined.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class CSerialTraceFileHeader;

// What the texts need beyond the header.
struct SerialTraceInfoContext {
    bool debug = false;                  // the hidden debug commands are on: debug lines too
    std::string samplingModeName;        // the model's name of the header's mode; empty: no line
    bool hasHardwareInfo = false;        // the trace could give its hardware texts
    std::string hardwareInfo;
    std::string hardwareExtra;           // appended in debug mode
    // The lines of one voltage and temperature stamp (its 28-byte record).
    std::function<std::string(const std::uint8_t* stamp, std::size_t length)> stampText;
};

// A 16-byte time stamp laid out as year, month, day of week, day, hour,
// minute, second, milliseconds (16-bit each) as a local time; a year below
// 1900 gives time 0.
std::time_t MakeStampTime(const std::uint8_t* stamp);
// "%.9f" seconds grouped by three digits from the right, "s" appended
// ("1 234.567 890 123s").
std::string FormatSerialTriggerTime(double seconds);

// "***** Trace File Info *****" and the header lines.
std::string BuildSerialTraceFileInfoText(const CSerialTraceFileHeader& header, const SerialTraceInfoContext& context);
// "***** Hardware Info when Trace Captured *****" and the stored texts.
std::string BuildSerialTraceHardwareInfoText(const SerialTraceInfoContext& context);
// "***** Stamps when Trace Captured *****", the times and the three stamps.
std::string BuildSerialTraceStampsText(const CSerialTraceFileHeader& header, const SerialTraceInfoContext& context);
// The chosen sections in the order file info, hardware info, stamps, one
// "\n" between two of them. Empty when none is chosen.
std::string JoinSerialTraceInfo(bool fileInfo, bool hardwareInfo, bool stamps, const CSerialTraceFileHeader& header,
                                const SerialTraceInfoContext& context);
