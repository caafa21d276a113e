/*
 * Turns the counters of a model into the lines, texts and file name of a trace count report.
 * BuildTraceCountLines takes a snapshot of the counters, evaluates the listed chart elements
 * against it and formats their values at once. The text functions work on those finished lines and
 * never go back to the model, so the saved and the copied form show the same values.
 */
#include "trace/parallel/TraceCountReport.h"

#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include <filesystem>

namespace {

constexpr std::uint32_t kElementHidden = 0x800;
constexpr std::uint32_t kElementWhole = 0x400;

std::string ElementValue(const CStatisticsChartDefinition& chart, const CStatisticsChartElementDefinition& element,
                         const std::vector<std::int64_t>& counters)
{
    double value = 0.0;
    // A failed evaluation and a negative result both become 0 before formatting, so a line always
    // has a number. Such a value reads "0" with the whole-number flag, else "0.00" and the chart's
    // unit.
    if (element.Evaluate(counters, value) != CStatisticsChartElementDefinition::kValue || value < 0.0)
        value = 0.0;
    if (element.GetFlags() & kElementWhole)
        return plat::Format("%.0f", value);
    return plat::Format("%.2f%s", value, chart.GetUnit().c_str());
}

bool IsChartListed(const CStatisticsChartDefinition& chart, int busType, int modeValue)
{
    if ((busType == CModelDefinition::kBusPci || busType == CModelDefinition::kBusPcix) &&
        chart.GetName() == "Arbiter Latency")
        return false;
    if (busType == CModelDefinition::kBusVme) {
        // Each bit excludes a chart from one mode value only; for VME mode values other than 0 and
        // 1 neither bit is looked at.
        if (modeValue == 0 && (chart.GetOptionWord() & 0x4))
            return false;
        if (modeValue == 1 && (chart.GetOptionWord() & 0x8))
            return false;
    }
    return true;
}

} // namespace

std::vector<TraceCountLine> BuildTraceCountLines(const CModelDefinition& model, int modeValue)
{
    std::vector<TraceCountLine> lines;
    std::vector<std::int64_t> counters;
    if (const CStatisticsCounterDefinitionArray* list = model.GetStatisticsCounterDefinitions())
        for (std::size_t i = 0; i < list->size(); ++i)
            counters.push_back(static_cast<std::int64_t>(model.GetCounterValue(static_cast<int>(i))));
    const CStatisticsChartDefinitionArray* charts = model.GetStatisticsChartDefinitions();
    if (!charts)
        return lines;
    const int busType = model.GetBusType();
    // Starts at 1 because the first chart is not listed.
    for (std::size_t c = 1; c < charts->size(); ++c) {
        const CStatisticsChartDefinition* chart = (*charts)[c];
        if (!chart || !IsChartListed(*chart, busType, modeValue))
            continue;
        const bool transferRate = chart->GetName() == "Transfer Rate";
        for (std::size_t e = 0; e < chart->GetElementCount(); ++e) {
            const CStatisticsChartElementDefinition* element = chart->GetElementAt(e);
            if (!element || (element->GetFlags() & kElementHidden))
                continue;
            TraceCountLine line;
            if (e == 0)
                line.type = chart->GetName();
            // The first element's place is taken by the total, read from the fifth element.
            // Setting e to 4 lets the loop's increment go on at index 5, so the elements at 1 to 4
            // get no lines of their own. If there is no fifth element the value is a plain "0".
            if (e == 0 && transferRate) {
                line.item = "Total";
                const CStatisticsChartElementDefinition* total = chart->GetElementAt(4);
                line.value = total ? ElementValue(*chart, *total, counters) : "0";
                lines.push_back(std::move(line));
                e = 4;   // on with the sixth element
                continue;
            }
            line.item = element->GetName();
            line.value = ElementValue(*chart, *element, counters);
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::string TraceCountHeader(std::int32_t from, std::int32_t to, const std::string& window)
{
    return plat::Format("From Line number: %d\nTo Line Number  : %d\nAddress Range   : %s\r\n\r\n", from, to,
                        window.c_str());
}

std::string TraceCountReportText(const std::string& traceLabel, const std::string& modelName,
                                 const std::string& header, const std::vector<TraceCountLine>& lines)
{
    std::string text = plat::Format("Trace File      : %s\nModel Type      : %s\n%s", traceLabel.c_str(),
                                    modelName.c_str(), header.c_str());
    for (const TraceCountLine& line : lines) {
        std::string type = line.type;
        // Only a chart's first line carries a type, so the empty line separates charts. The column
        // widths pad short texts but do not cut long ones, which push the rest of the line to the
        // right.
        if (!type.empty()) {
            text += "\r\n";
            type += ":";
        }
        text += plat::Format("%-35s %-25s %s\r\n", type.c_str(), line.item.c_str(), line.value.c_str());
    }
    return text;
}

std::string TraceCountCopyText(const std::vector<TraceCountLine>& lines)
{
    std::string text;
    // The type is copied as stored, without the report's colon, and stays an empty first column on
    // a chart's further lines.
    for (const TraceCountLine& line : lines)
        text += line.type + "\t" + line.item + "\t" + line.value + "\r\n";
    return text;
}

TraceCountReportName MakeTraceCountReportName(bool liveTrace, const std::string& modelName,
                                              const std::string& path)
{
    TraceCountReportName name;
    if (liveTrace) {
        name.fileName = plat::Format("%s %s %s.txt", "Trace Count", "Current Trace", modelName.c_str());
        name.traceLabel = plat::Format("%s %s", "Current Trace", modelName.c_str());
        return name;
    }
    name.traceLabel = path;
    // Without a path the label stays empty and the model name takes the file's place in the name.
    if (path.empty()) {
        name.fileName = plat::Format("%s %s.txt", "Trace Count", modelName.c_str());
        return name;
    }
    const std::filesystem::path p(path);
    std::string folder = p.parent_path().string();
    // The slash is added only where needed: a bare file name has no folder and gets none, and the
    // root folder already ends in one. "/data/run1.dat" proposes "/data/Trace Count run1.dat.txt".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    name.fileName = plat::Format("%s%s %s.txt", folder.c_str(), "Trace Count", p.filename().string().c_str());
    return name;
}
