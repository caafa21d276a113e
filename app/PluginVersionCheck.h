#pragma once
// The check of a plug-in board's version against the program's shipped
// main firmware image: a simulator or the host exerciser is used only when
// its firmware version equals that image's. Gives the warning to show when
// it does not; the main frame shows it.

#include "comm/FirmwareImageTables.h"
#include "comm/HwInfo.h"

#include <string>

namespace app {

struct PluginCheckOutcome {
    int result = 0;                                // 1: the plug-in may be used
    std::string caption;                           // of the warning box
    std::string text;                              // empty when accepted
    const FirmwareImageTable* imageTable = nullptr;   // the record's image table (null outside types 0-7)
};

PluginCheckOutcome EvaluatePluginVersions(const HwInfo_T& record, const std::string& firmwareFolder,
                                          bool adviseReinstall);

} // namespace app
