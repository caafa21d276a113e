/*
 * Works in two steps: ReadCaptureBoard finds the product and adapter in the hardware text stored
 * with a trace, and FormatCaptureConditions uses them to choose lines and labels for one sensor
 * stamp. A product name that is not recognised leaves the type at -1, which makes the formatted
 * text empty. Outside debug mode the text ends after the bus voltages and two temperatures.
 */
#include "app/CaptureConditionsText.h"

#include "app/TempVoltText.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace app {

namespace {

// The index is the product type, so the order must stay. Type 4 has no name here and the null
// entry is skipped in the search.
constexpr const char* kProductNames[] = {
    "Halvarex PCI", "Halvarex cPCI", "Halvarex PMC", "Halvarex VME", nullptr,
    "Halvarex PCI 0-Slot", "Halvarex XMC", "Halvarex SAE",
};

constexpr int kAmcAdapter = 4;

// The value after label up to the end of its line, trimmed; nullopt without the label.
std::optional<std::string> ValueAfter(std::string_view text, std::string_view label) {
    // The label has to match exactly, padding and colon included; the first occurrence counts.
    const std::size_t at = text.find(label);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at + label.size());
    // On a last line without a line end, find_first_of gives npos and the whole rest is kept.
    rest = rest.substr(0, rest.find_first_of("\r\n"));
    return std::string(plat::Trim(rest));
}

void AddLine(std::string& out, const char* label, const std::string& value) {
    out += label;
    out += value;
    out += '\n';
}

} // namespace

CaptureBoard ReadCaptureBoard(std::string_view text) {
    CaptureBoard board;
    const auto product = ValueAfter(text, "Product Type             :");
    if (!product) return board;
    for (int i = 0; i < static_cast<int>(std::size(kProductNames)); ++i)
        if (kProductNames[i] && *product == kProductNames[i]) board.productType = i;
    if (auto adapter = ValueAfter(text, "Adapter Type             :"); adapter && *adapter == "AMC Active Adapter") {
        if (auto eco = ValueAfter(text, "ECO Level                :")) {
            char letter = 0;
            unsigned number = 0;
            // One converted field is enough, so "C" counts as well as "C2", while "B3" leaves the
            // adapter type at -1. An empty level converts nothing and fails the test.
            if (std::sscanf(eco->c_str(), "%c%u", &letter, &number) >= 1 && letter != 'A' && letter != 'B')
                board.adapterType = kAmcAdapter;
        }
    }
    return board;
}

std::string& FormatCaptureConditions(std::string& out, const SensorReadings_T& s, CaptureBoard board, bool debugMode) {
    out.clear();
    const int type = board.productType;
    if (type == -1) return out;
    const bool amc = board.adapterType == kAmcAdapter;
    // Types 6 and 7, the XMC and SAE boards, label three of the debug readings differently.
    const bool secondGeneration = type >= 6;

    AddLine(out, "Target Bus 3.3V Power    : ", FormatVoltage(s.target3V3));
    if (type != 7) AddLine(out, "Target Bus 5V Power      : ", FormatVoltage(s.target5V));
    AddLine(out, "Target Bus 12V Power     : ", FormatVoltage(s.target12V));
    std::int8_t boardTemperature = s.boardTemperature;
    // Without debug mode one line stands for the board: the AMC sensor with that adapter, else the
    // warmer of the two board sensors, so 41 and 47 give 47. Debug mode prints the first sensor
    // here and the others on lines of their own.
    if (!debugMode) boardTemperature = amc ? s.amcTemperature : std::max(s.boardTemperature, s.boardTemperature2);
    AddLine(out, "Board Temperature        : ", FormatTemperature(boardTemperature));
    AddLine(out, "External Temperature     : ", FormatTemperature(s.externalTemperature));
    if (!debugMode) return out;

    AddLine(out, secondGeneration ? "PXA Core Power           : " : "Board 1.25V Power        : ",
            FormatVoltage(s.coreVoltage));
    AddLine(out, "Board 1.5V Power         : ", FormatVoltage(s.board1V5));
    AddLine(out, "Board 1.8V Power         : ", FormatVoltage(s.board1V8));
    AddLine(out, "Board 2.5V Power         : ", FormatVoltage(s.board2V5));
    // These supplies are listed only for a board with the AMC adapter.
    if (amc) {
        AddLine(out, "Analyzer 12V Power       : ", FormatVoltage(s.analyzer12V));
        AddLine(out, "Analyzer 3.3V Power      : ", FormatVoltage(s.analyzer3V3));
        AddLine(out, "AMC Host 1.8V Power      : ", FormatVoltage(s.amcHost1V8));
        AddLine(out, "AMC DUT 1.8V Power       : ", FormatVoltage(s.amcDut1V8));
    }
    AddLine(out, secondGeneration ? "Board Temperature 2      : " : "Board SAM Temperature    : ",
            FormatTemperature(s.boardTemperature2));
    AddLine(out, secondGeneration ? "FPGA Temperature         : " : "Exerciser FPGA Temp      : ",
            FormatTemperature(s.fpgaTemperature));
    if (amc) AddLine(out, "AMC Temperature          : ", FormatTemperature(s.amcTemperature));
    return out;
}

} // namespace app
