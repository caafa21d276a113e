#pragma once
// The capture conditions block of the trace information: one stamp of the
// temperature and voltage meter as labelled lines, chosen by the board the
// trace was taken with.

#include "app/SensorReadings.h"

#include <string>
#include <string_view>

namespace app {

struct CaptureBoard {
    int productType = -1;   // -1: not known, nothing is written
    int adapterType = -1;   // only 4 (AMC active adapter after ECO level B) changes the text
};

// The board as the hardware information text stored with a trace names it
// ("Product Type", "Adapter Type" and "ECO Level" lines).
CaptureBoard ReadCaptureBoard(std::string_view hardwareText);

// Empties out, appends the lines and returns out.
std::string& FormatCaptureConditions(std::string& out, const SensorReadings_T& stamp, CaptureBoard board,
                                     bool debugMode);

} // namespace app
