// The replies the main frame takes from the instrument, as its gateway
// reads them (without a window): a command and a payload of any length
// through the reader of that command, then through what the frame derives
// from what was read: for the board record the plug-in check, the firmware
// comparison against a (private, empty) firmware folder, the bus pane and
// rate texts; for a log text the log line, written into a private folder;
// for sensor readings the temperature rule and texts; for the others the
// status texts.

#include "FuzzSupport.h"

#include "app/BoardInfoRules.h"
#include "app/DeviceLogText.h"
#include "app/DeviceReplies.h"
#include "app/FirmwareCompatibility.h"
#include "app/PluginVersionCheck.h"
#include "app/TempVoltText.h"

#include "comm/DeviceCommands.h"
#include "comm/FirmwareImageTables.h"

#include "platform/Files.h"

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The first input byte modulo the table size, 11, picks the entry: 0x18 is 24, and 24 % 11 = 2
// gives the sensor data. Reordering or adding entries changes what stored inputs exercise.
const std::uint16_t kCommands[] = {
    HOST_CMD_BOARD_INFO,     HOST_CMD_DEVICE_LOG_TEXT, HOST_CMD_SENSOR_DATA, HOST_CMD_RESET_IRQ_OPTION,
    HOST_CMD_CHECKSUMS,      HOST_CMD_PROGRESS,        HOST_CMD_ANALYZER_STATUS, HOST_CMD_PCHK_STATUS,
    HOST_CMD_STATISTICS_STATUS, HOST_CMD_LINK_STATE,   HOST_CMD_BUS_RESET,
};

// Takes a null payload with length 0 as well as real bytes. A record that was read goes through
// either the plug-in check or the firmware comparison, then the pane and rate texts if its kind
// allows.
void BoardRecord(const std::uint8_t* payload, std::uint32_t length, const std::string& firmware)
{
    const std::optional<HwInfo_T> record = app::ReadBoardRecord(payload, length);
    if (!record) {
        // Only a payload shorter than the record may be refused; one of full size or more must be
        // read, whatever its bytes hold.
        if (length >= sizeof(HwInfo_T)) std::abort();
        return;
    }
    if (app::IsPluginRecord(*record)) {
        const app::PluginCheckOutcome outcome = app::EvaluatePluginVersions(*record, firmware, true);
        // Result 1 is the only outcome allowed to come without a text.
        if (outcome.result != 1 && outcome.text.empty()) std::abort();
    } else {
        const FirmwareImageSet set = FirmwareImagesFor(*record);
        // A record without an image table of its own borrows the XMC one with zeroed counts, so
        // the context always holds a table pointer that is not null.
        const FirmwareImageTable* table = set.table ? set.table : &XmcImageTable(kProductXmc, record->analyzerFlashType);
        const FirmwareImageCounts counts = set.table ? set.counts : FirmwareImageCounts{};
        const app::FirmwareCheckContext context{firmware, table, 0};
        (void)app::IsNewerFirmware(context, *record);
        std::vector<app::FirmwareCheckResult> results;
        // Kinds from kHwInfoKind up are compared image by image; lower kinds give one single
        // result.
        if (record->kind >= kHwInfoKind)
            app::CheckFirmwareImages(context, *record, app::FirmwareCheckDestinations(counts), results);
        else
            results.push_back(app::OlderFirmwareResult(context, *record));
        for (const app::FirmwareCheckResult& r : results) (void)app::FirmwareCheckPath(context, *record, r.destination);
        (void)app::MakeFirmwareUpgradeOffer(context, *record, results);
    }
    // Stricter than the test above: a kind greater than kHwInfoKind has its images checked but
    // stops here.
    if (record->kind != kHwInfoKind) return;
    const app::BusPaneTexts panes = app::MakeBusPaneTexts(*record);
    (void)panes;
    // A period of zero gives no rate, so the formatter is called with other values only.
    if (record->clockPeriodPs != 0) {
        std::string rate;
        app::FormatRateFromPeriod(rate, record->clockPeriodPs, record->busType == 4);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    // Built on the first input and reused by every later one in the process.
    static const std::string firmware = [] {
        const std::string folder = qbfuzz::TempFolder() + "Firmware/";
        plat::MakeFolders(folder);
        return folder;
    }();
    qbfuzz::FuzzInput in(data, size);
    // This byte serves twice: its remainder chooses the command, and its upper four bits act as
    // option flags in the sensor and checksum cases.
    const std::uint8_t pick = in.U8();
    const std::vector<std::uint8_t> bytes = in.Rest();
    // An empty payload is passed as null with length 0, so the readers meet that pair too.
    const std::uint8_t* payload = bytes.empty() ? nullptr : bytes.data();
    const auto length = static_cast<std::uint32_t>(bytes.size());
    const std::uint16_t command = kCommands[pick % std::size(kCommands)];

    switch (command) {
    case HOST_CMD_BOARD_INFO:
        BoardRecord(payload, length, firmware);
        break;
    case HOST_CMD_DEVICE_LOG_TEXT:
        if (const auto log = app::ReadDeviceLogText(payload, length)) {
            if (log->text.size() > length) std::abort();
            // A zeroed tm has day 0, which is no valid day of the month, hence the 1 below.
            std::tm local{};
            local.tm_mday = 1;
            const std::string line = app::FormatDeviceLogLine(local, 4711, log->text);
            if (!app::AppendDeviceLogLine(qbfuzz::TempFolder(), line)) std::abort();
            // Removed after each input, so the log does not grow over a long run.
            plat::RemoveFile(qbfuzz::TempFolder() + app::kDeviceLogFileName);
        }
        break;
    case HOST_CMD_SENSOR_DATA:
        if (const auto r = app::ReadSensorReply(payload, length)) {
            (void)app::RateTemperature(r->fpgaTemperature, pick & 0x10, pick & 0x20);
            (void)app::FormatTemperature(r->boardTemperature, pick & 0x40, pick & 0x80);
            (void)app::FormatTemperature(r->externalTemperature);
            (void)app::FormatVoltage(r->coreVoltage);
            (void)app::FormatVoltage(r->target12V, true, false);
        }
        break;
    case HOST_CMD_RESET_IRQ_OPTION:
        // No value is accepted for a reply the reader refuses; one it reads must be 0 or 1.
        if (const auto option = app::ReadResetIrqOptionReply(payload, length); option && *option > 1) std::abort();
        break;
    case HOST_CMD_CHECKSUMS:
        (void)app::ReadChecksumsReply(payload, length, pick & 0x10);
        break;
    case HOST_CMD_PROGRESS:
        // Only a negative percentage aborts; no upper bound is checked here.
        if (const auto p = app::ReadProgressReply(payload, length); p && p->percent < 0) std::abort();
        break;
    case HOST_CMD_ANALYZER_STATUS:
    case HOST_CMD_PCHK_STATUS:
    case HOST_CMD_STATISTICS_STATUS:
        // Any state value read must find an entry of the same command with both texts set, unknown
        // states included.
        if (const auto state = app::ReadRunStateReply(payload, length)) {
            const app::RunStateText& t = app::FindRunState(command, *state);
            if (t.command != command || !t.longText || !t.shortText) std::abort();
        }
        break;
    default:
        (void)app::ReadLinkEventReply(payload, length);
        break;
    }
    return 0;
}
