#pragma once
// What the main frame reads out of the instrument's replies before it acts
// on them: each reader checks the payload's length first and gives nothing
// for a reply too short to hold what it needs. The board information record
// and the device log texts have their own readers (BoardInfoRules.h,
// DeviceLogText.h).

#include "app/SensorReadings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// Little-endian word `index` of a payload whose length was checked.
std::uint32_t ReplyWord(const std::uint8_t* payload, std::size_t index);
// The payload when it holds at least `need` bytes, else null.
const std::uint8_t* ReplyPayload(const std::uint8_t* payload, std::uint32_t length, std::uint32_t need);

// HOST_CMD_SENSOR_DATA: exactly one reading.
std::optional<SensorReadings_T> ReadSensorReply(const std::uint8_t* payload, std::uint32_t length);

// HOST_CMD_RESET_IRQ_OPTION: bit 0 of the first of two words.
std::optional<int> ReadResetIrqOptionReply(const std::uint8_t* payload, std::uint32_t length);

// HOST_CMD_DEVICE_FAILURE: the failure code and the address (two words).
struct DeviceFailureReply {
    std::uint32_t code = 0;
    std::uint32_t address = 0;
};
std::optional<DeviceFailureReply> ReadDeviceFailureReply(const std::uint8_t* payload, std::uint32_t length);

// HOST_CMD_CHECKSUMS: the text of the checksums box; boards with two
// flashes send two words, the others three.
std::optional<std::string> ReadChecksumsReply(const std::uint8_t* payload, std::uint32_t length, bool twoFlashes);

// HOST_CMD_PROGRESS: exactly three words (kind, done, total); the percentage
// (100 for a total of 0, never past INT_MAX's float neighbour) and the
// status bar text of kinds 1 (flash programming) and 3 (checksums).
struct ProgressReply {
    int percent = 0;
    std::string text;
};
std::optional<ProgressReply> ReadProgressReply(const std::uint8_t* payload, std::uint32_t length);

// HOST_CMD_ANALYZER_STATUS, HOST_CMD_PCHK_STATUS, HOST_CMD_STATISTICS_STATUS:
// the state word.
std::optional<std::uint32_t> ReadRunStateReply(const std::uint8_t* payload, std::uint32_t length);

// The texts of a run state: the status log line, the status pane text, the
// status bitmap and the status log kind. Unknown states of a command give
// its catch-all entry.
struct RunStateText {
    std::uint16_t command;
    int state;   // -1: any other state
    const char* longText;
    const char* shortText;
    unsigned bitmap;
    int kind;
};
// command is one of the three status commands (others throw std::invalid_argument).
const RunStateText& FindRunState(std::uint16_t command, std::uint32_t state);

// HOST_CMD_LINK_STATE and HOST_CMD_BUS_RESET: the first word, 1 without one.
std::uint32_t ReadLinkEventReply(const std::uint8_t* payload, std::uint32_t length);

} // namespace app
