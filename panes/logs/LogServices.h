#pragma once
// What the log bars need of the program: their settings section, the log
// folder, the connected board, the connection, the debug mode and the
// device requests. The main frame fills it; tests give their own.

#include "panes/logs/CurrentStatus.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat { class SettingsStore; }

namespace logs {

struct LogBarServices {
    plat::SettingsStore* store = nullptr;   // required
    std::string sectionKey;                 // the bar's settings key
    std::string logFolder;                  // ends in '/'
    std::function<BoardFacts()> board;
    std::function<bool()> exerciserEnabled;
    std::function<int()> connectionState;   // 1 connected, 2 lost, else disconnected
    std::function<bool()> debugMode;
    // Hands a request to the connected device; false (nothing sent) without one.
    std::function<bool(std::uint16_t command, const std::vector<std::uint8_t>& payload)> send;
    std::string decoderPath;                // the IPMI decoder library, absolute
    // The bar's id (its View toggle); before its context menu shows, the bar
    // tells the main window that the menu is this bar's, and the menu's
    // docking items go to the main window as commands.
    unsigned barId = 0;
    std::function<void(unsigned barId)> setContextBarId;
    std::function<bool(unsigned command)> command;
};

} // namespace logs
