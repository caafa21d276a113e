/*
 * Builds the title in stages: the name alone without a setup, else with bus and width added, and
 * with the sampling mode unless the count is exactly 1.
 */
#include "trace/serial/SerialTraceTitle.h"

#include "platform/Text.h"
#include "trace/TraceTitle.h"

std::string SerialLinkWidthText(std::uint32_t width)
{
    // Tested while unsigned, so a huge width can't turn negative in the cast.
    if (width >= 1 && width <= 32)
        return plat::Format("x%d", int(width));
    return "x?";
}

std::string BuildSerialTraceTitle(const SerialTraceTitleParts& parts)
{
    const std::string name = parts.currentTrace ? std::string("Current Trace") : AbbreviateTracePath(parts.path, 30);
    if (!parts.hasSetup)
        return name;
    const std::string bus = parts.busName + " " + SerialLinkWidthText(parts.linkWidth);
    if (parts.samplingModeCount == 1)
        return plat::Format("%s - %s, Triggered at %s", name.c_str(), bus.c_str(), parts.triggerText.c_str());
    return ComposeTraceTitle(name, bus, parts.samplingModeName, parts.triggerText);
}
