#include "trace/parallel/TraceRuler.h"

#include "platform/Text.h"

int TraceRulerStep(int labelWidth, int zoom)
{
    static const int kSteps[][2] = {{1, 1}, {2, 2}, {5, 5}, {10, 10}, {20, 20}, {50, 50}};
    for (const auto& s : kSteps)
        if (labelWidth < s[0] * zoom)
            return s[1];
    return 100;
}

bool IsTraceRulerLabelled(std::int64_t line, std::int64_t triggerLine, int labelWidth, int zoom)
{
    return (line - triggerLine) % TraceRulerStep(labelWidth, zoom) == 0;
}

std::string TraceLineNumberText(std::int64_t line, std::int64_t triggerLine, bool triggered)
{
    if (line == triggerLine)
        return triggered ? "TRIG" : "HALT";
    return std::to_string(line - triggerLine);
}

std::string TraceRulerText(bool timeRuler, std::int64_t line, std::int64_t triggerLine, std::int64_t timePs,
                           bool triggered)
{
    if (timeRuler)
        return plat::Format("%.3f", double(timePs) / 1000000.0);
    return TraceLineNumberText(line, triggerLine, triggered);
}
