#include "app/DeviceReplies.h"

#include "comm/DeviceCommands.h"

#include "platform/Text.h"
#include "statistics/model/StatisticsRunState.h"

#include <cstring>
#include <iterator>
#include <stdexcept>

namespace app {

std::uint32_t ReplyWord(const std::uint8_t* payload, std::size_t index)
{
    return qb::comm::ReadLe32(payload + 4 * index);
}

const std::uint8_t* ReplyPayload(const std::uint8_t* payload, std::uint32_t length, std::uint32_t need)
{
    return payload && length >= need ? payload : nullptr;
}

std::optional<SensorReadings_T> ReadSensorReply(const std::uint8_t* payload, std::uint32_t length)
{
    if (!payload || length != kSensorReadingsSize)
        return std::nullopt;
    SensorReadings_T readings;
    std::memcpy(&readings, payload, sizeof readings);
    return readings;
}

std::optional<int> ReadResetIrqOptionReply(const std::uint8_t* payload, std::uint32_t length)
{
    const std::uint8_t* p = ReplyPayload(payload, length, 8);
    if (!p)
        return std::nullopt;
    return static_cast<int>(ReplyWord(p, 0) & 1);
}

std::optional<DeviceFailureReply> ReadDeviceFailureReply(const std::uint8_t* payload, std::uint32_t length)
{
    const std::uint8_t* p = ReplyPayload(payload, length, 8);
    if (!p)
        return std::nullopt;
    return DeviceFailureReply{ReplyWord(p, 0), ReplyWord(p, 1)};
}

std::optional<std::string> ReadChecksumsReply(const std::uint8_t* payload, std::uint32_t length, bool twoFlashes)
{
    const std::uint8_t* p = ReplyPayload(payload, length, twoFlashes ? 8 : 12);
    if (!p)
        return std::nullopt;
    return twoFlashes
               ? plat::Format("Halvarex Flash checksums:\n\n Flash 1: 0x%08X\n Flash 2: 0x%08X\n Flash 3: Not present",
                              ReplyWord(p, 0), ReplyWord(p, 1))
               : plat::Format("Halvarex Flash checksums:\n\n Flash 1: 0x%08X\n Flash 2: 0x%08X\n Flash 3: 0x%08X",
                              ReplyWord(p, 0), ReplyWord(p, 1), ReplyWord(p, 2));
}

std::optional<ProgressReply> ReadProgressReply(const std::uint8_t* payload, std::uint32_t length)
{
    if (!payload || length != 12)
        return std::nullopt;
    const std::uint32_t kind = ReplyWord(payload, 0), done = ReplyWord(payload, 1), total = ReplyWord(payload, 2);
    const float ratio = total ? static_cast<float>(done) * 100.0f / static_cast<float>(total) : 100.0f;
    ProgressReply reply;
    reply.percent = ratio >= 2147483520.0f ? 2147483520 : static_cast<int>(ratio);
    reply.text = kind == 1   ? plat::Format("Programming Flash: %d%%", reply.percent)
                 : kind == 3 ? plat::Format("Calculating Checksums: %d%%", reply.percent)
                             : std::string();
    return reply;
}

std::optional<std::uint32_t> ReadRunStateReply(const std::uint8_t* payload, std::uint32_t length)
{
    const std::uint8_t* p = ReplyPayload(payload, length, 4);
    if (!p)
        return std::nullopt;
    return ReplyWord(p, 0);
}

namespace {

constexpr RunStateText FromStatistics(const stats::StatisticsRunStateText& t)
{
    return {HOST_CMD_STATISTICS_STATUS, t.state, t.logText, t.statusText, t.bitmap, t.error ? 2 : 0};
}
static_assert(std::size(stats::kStatisticsRunStates) == 4);

constexpr RunStateText kRunStates[] = {
    {HOST_CMD_ANALYZER_STATUS, 0, "Analyzer trace empty", "Trace empty", 0, 0},
    {HOST_CMD_ANALYZER_STATUS, 1, "Analyzer sampling...", "Sampling...", 226, 0},
    {HOST_CMD_ANALYZER_STATUS, 2, "Analyzer triggered, sampling...", "Triggered, sampling...", 230, 0},
    {HOST_CMD_ANALYZER_STATUS, 3, "Analyzer trace completed", "Trace completed", 225, 0},
    {HOST_CMD_ANALYZER_STATUS, 4, "Analyzer sampling halted", "Sampling halted", 225, 0},
    {HOST_CMD_ANALYZER_STATUS, 5, "Error in analyzer setup", "Error in setup", 228, 2},
    {HOST_CMD_ANALYZER_STATUS, -1, "", "", 0, 0},
    // The checker's own numbers: 0 checking, 1 triggered, 2 stopped, 3 cleared.
    {HOST_CMD_PCHK_STATUS, 0, "Protocol Checker enabled...", "Enabled...", 226, 0},
    {HOST_CMD_PCHK_STATUS, 3, "Protocol Checker cleared...", "Cleared...", 226, 0},
    {HOST_CMD_PCHK_STATUS, 1, "Protocol Checker triggered, violations found...", "Triggered, violations found...", 228, 2},
    {HOST_CMD_PCHK_STATUS, 2, "Protocol Checker disabled", "Disabled", 225, 0},
    {HOST_CMD_PCHK_STATUS, -1, "Error in Protocol Checker", "Undefined Error", 228, 2},
    // The statistics' states are the statistics setup's table.
    FromStatistics(stats::kStatisticsRunStates[0]),
    FromStatistics(stats::kStatisticsRunStates[1]),
    FromStatistics(stats::kStatisticsRunStates[2]),
    FromStatistics(stats::kStatisticsRunStates[3]),
};

} // namespace

const RunStateText& FindRunState(std::uint16_t command, std::uint32_t state)
{
    const RunStateText* other = nullptr;
    for (const RunStateText& r : kRunStates) {
        if (r.command != command) continue;
        if (r.state >= 0 && static_cast<std::uint32_t>(r.state) == state) return r;
        if (r.state < 0) other = &r;
    }
    if (!other)
        throw std::invalid_argument(plat::Format("command %u has no run states", static_cast<unsigned>(command)));
    return *other;
}

std::uint32_t ReadLinkEventReply(const std::uint8_t* payload, std::uint32_t length)
{
    const std::uint8_t* p = ReplyPayload(payload, length, 4);
    return p ? ReplyWord(p, 0) : 1;
}

} // namespace app
