#pragma once
// What a trace count shows and saves: one line per listed chart element of
// the bus model's statistics charts ("Type", "Count Item", "Value"), the
// report header, the report file's text, the copied text and the proposed
// report file name.

#include <cstdint>
#include <string>
#include <vector>

class CModelDefinition;

struct TraceCountLine {
    std::string type;   // the chart's name on its first line, else empty
    std::string item;
    std::string value;
    bool operator==(const TraceCountLine&) const = default;
};

// The lines of a finished count from the model's counters: every chart but
// the first; PCI and PCI-X never list "Arbiter Latency", VME not the charts
// whose option word has 0x4 (mode value 0) or 0x8 (mode value 1); elements
// with flag 0x800 are left out; a "Transfer Rate" chart lists "Total" (the
// value of its fifth element) first, then its elements from the sixth on.
// Values: "%.0f" with flag 0x400, else "%.2f" and the chart's unit; a
// negative value or none shows as 0.
std::vector<TraceCountLine> BuildTraceCountLines(const CModelDefinition& model, int modeValue);

// "From Line number: %d\nTo Line Number  : %d\nAddress Range   : %s\r\n\r\n".
std::string TraceCountHeader(std::int32_t from, std::int32_t to, const std::string& window);

// The report file: the trace label, the model's name and the header, then
// the lines ("%-35s %-25s %s\r\n"; a line with a type is preceded by an
// empty line and its type gets a colon).
std::string TraceCountReportText(const std::string& traceLabel, const std::string& modelName,
                                 const std::string& header, const std::vector<TraceCountLine>& lines);

// The copied lines: type, tab, item, tab, value, "\r\n" each.
std::string TraceCountCopyText(const std::vector<TraceCountLine>& lines);

struct TraceCountReportName {
    std::string fileName;
    std::string traceLabel;
};
// The proposed file name and the trace label of the report: a live trace is
// "Current Trace"; a trace file names the report after its folder and name.
TraceCountReportName MakeTraceCountReportName(bool liveTrace, const std::string& modelName,
                                              const std::string& path);
