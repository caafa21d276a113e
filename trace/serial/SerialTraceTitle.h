#pragma once
// The window title of a serial trace: "Current Trace" or the file's path cut
// to 30 characters, and with the capture's setup the bus and link width,
// the sampling mode (only for a bus with several) and the trigger position.

#include <cstdint>
#include <string>

struct SerialTraceTitleParts {
    bool currentTrace = false;       // the trace of the instrument
    std::string path;                // the file's path (for a file trace)
    bool hasSetup = false;           // setup, sub-setup, sequencer and bus model are all present
    std::string busName;             // the bus model's name
    std::uint32_t linkWidth = 0;     // of the trace information
    int samplingModeCount = 1;       // the bus model's sampling modes
    std::string samplingModeName;    // of the sub-setup's mode
    std::string triggerText;         // the model's trigger position text ("50%")
};

// "x%d" for a width of 1 to 32, else "x?".
std::string SerialLinkWidthText(std::uint32_t width);
// "%s - %s, Triggered at %s" (one sampling mode) or "%s - %s %s Mode,
// Triggered at %s"; the name alone without setup.
std::string BuildSerialTraceTitle(const SerialTraceTitleParts& parts);
