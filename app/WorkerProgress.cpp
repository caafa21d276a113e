#include "app/WorkerProgress.h"

#include "platform/Text.h"
#include "resources/ResourceIds.h"

namespace app {

namespace {

struct UploadImageCountSet {
    int analyzer = 0;
    int exerciser = 0;
    int pld = 0;
};

UploadImageCountSet UploadImageCountsOf(const HwInfo_T& b)
{
    const bool noExerciser = (b.capabilityFlags & kHwCapNoExerciser) != 0;
    switch (b.productType) {
    case 0:
    case 1:
    case 5: return {2, 4, 0};
    case 2: return {1, 4, 0};
    case 3: return {2, noExerciser ? 0 : 1, (b.switchBankA & 1) ? 0 : 4};
    case 4: return {2, noExerciser ? 0 : 1, 0};
    case 6:
    case 7: return {1, 0, 1};
    default: return {};
    }
}

struct UploadFailureReason {
    std::uint32_t code;
    const char* text;
};

constexpr UploadFailureReason kUploadFailureReasons[] = {
    {1, "(Timeout)"},
    {2, "(Voltage error)"},
    {4, "(Command Sequence error)"},
    {8, "(Clear Lock-bits error)"},
    {16, "(Erase Block error)"},
    {32, "(Erase Suspend error)"},
    {64, "(Program Suspend error)"},
    {128, "(Program error)"},
    {256, "(Erase error)"},
    {512, "(Block Locked error)"},
    {1024, "(Invalid target)"},
    {2048, "(Verify Write error)"},
    {4096, "(Verify Erase error)"},
    {8192, "(General error)"},
    {0x4000, "(Boot Switch error)"},
    {0x8000, "(XSVF unknown error)"},
    {0x10000, "(XSVF TDO Mismatch)"},
    {0x20000, "(XSVF max. retries)"},
    {0x40000, "(XSVF illegal command)"},
    {0x80000, "(XSVF illegal state)"},
    {0x100000, "(XSVF data overflow)"},
};

// "Trace load failed" and the like, with ": " and the reason when one came.
std::string WorkerLineWithReason(const char* text, const std::string* reason)
{
    std::string line = text;
    if (reason && !reason->empty())
        line += ": " + *reason;
    return line;
}

constexpr std::uint32_t kWorkerAppBase = 0x8000;

} // namespace

std::optional<std::string> FirmwareUploadText(int d, int percent, const HwInfo_T& board)
{
    const UploadImageCountSet counts = UploadImageCountsOf(board);
    if (d == 1)
        return plat::Format("Uploading Bootloader: %d%%", percent);
    if (d == 0)
        return plat::Format("Uploading Main: %d%%", percent);
    if (d == 8 || d == 9)
        return counts.analyzer > 1 ? plat::Format("Uploading Analyzer (%d): %d%%", d - 7, percent)
                                   : plat::Format("Uploading Analyzer: %d%%", percent);
    if (d >= 2 && d <= 7)
        return counts.exerciser > 1 ? plat::Format("Uploading Exerciser (%d): %d%%", d - 1, percent)
                                    : plat::Format("Uploading Exerciser: %d%%", percent);
    if (d >= 12 && d <= 16) {
        if (counts.pld > 1)
            return plat::Format("Uploading PLD (%d): %d%%", d - 11, percent);
        return board.productType >= 6 ? plat::Format("Uploading Spartan: %d%%", percent)
                                      : plat::Format("Uploading PLD: %d%%", percent);
    }
    return std::nullopt;
}

std::string FirmwareFailureReason(std::uint32_t code)
{
    for (const UploadFailureReason& r : kUploadFailureReasons)
        if (r.code == code)
            return r.text;
    return plat::Format("(Programming error: 0x%X)", code);
}

WorkerMessageOutcome DescribeWorkerMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                           const std::string* text, const WorkerMessageFacts& facts)
{
    WorkerMessageOutcome o;
    o.handled = true;
    auto line = [&o](std::string t, int kind) {
        o.logText = std::move(t);
        o.logKind = kind;
        o.currentStatus = true;
    };
    const int percent = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
    case kMsgUploadProgress:
        if (auto t = FirmwareUploadText(static_cast<int>(wParam), static_cast<int>(lParam), facts.board)) {
            o.progress = static_cast<int>(lParam);
            o.progressText = *t;
        }
        break;
    case kMsgUploadDone:
        o.logText = "Firmware Upgrade Done";
        o.end = true;
        break;
    case kMsgUploadFailed:
        o.logText = wParam == 2 ? "Firmware Upgrade Failed " + FirmwareFailureReason(static_cast<std::uint32_t>(lParam))
                                : std::string("Firmware Upgrade Failed (Upload error)");
        o.logKind = 2;
        o.end = true;
        break;
    case kMsgUploadAborted:
        o.logText = "Firmware Upgrade Aborted";
        o.logKind = 2;
        o.end = true;
        break;
    case kWorkerAppBase + 0x1F6:
        o.progress = percent;
        o.progressText = plat::Format("Loading trace: %d%%", percent);
        if (percent == 0)
            line("Loading trace...", 0);
        break;
    case kWorkerAppBase + 0x1F7:
        line("Trace loaded", 0);
        o.end = true;
        o.notifySheetLoaded = facts.complianceSheetOpen;
        break;
    case kWorkerAppBase + 0x1F8:
        line("Trace empty", 0);
        o.closeTraceWindows = true;
        o.end = true;
        o.notifySheetEmpty = facts.complianceSheetOpen;
        break;
    case kWorkerAppBase + 0x1F9:
        // A load that fails without a reason of its own because the link
        // went is told with that cause.
        line(WorkerLineWithReason("Trace load failed", text && !text->empty() ? text : &facts.linkEnded), 2);
        o.end = true;
        o.closeUnlessToolDialogs = lParam == 0;
        break;
    case kWorkerAppBase + 0x1FA:
        line(WorkerLineWithReason("Trace load aborted", &facts.linkEnded), 1);
        o.end = true;
        break;
    case kWorkerAppBase + 0x1FB:
        o.end = true;
        if (text) {
            line(plat::Format("Trace saved to %s", text->c_str()), 0);
            if (facts.complianceSheetOpen) {
                o.postSheetDone = true;
            } else if ((wParam & 1u) && !(wParam & 0x80000000u) && !facts.closing) {
                o.openPath = *text;
                o.openTemplate = (wParam & 2u) ? res::IDR_SERIAL_TRACE : res::IDR_TRACE;
            }
        } else {
            line("Trace saved", 0);
        }
        o.postClose = facts.closing;
        break;
    case kWorkerAppBase + 0x1FC:
        line(WorkerLineWithReason("Trace save failed", text), 2);
        o.end = true;
        // A save that ran and failed (lParam 1; a refused one has shown its
        // own box) is told in a box too, not only in the log.
        if (text && text->rfind(kSaveDiskSpacePrefix, 0) == 0)
            o.warningBox = *text;
        else if (lParam == 1)
            o.warningBox = WorkerLineWithReason("Trace save failed", text) + ".\nThe trace file on disk is unchanged.";
        if (!o.warningBox.empty())
            o.warningCaption = kSaveErrorCaption;
        o.postSheetDone = facts.complianceSheetOpen;
        break;
    case kWorkerAppBase + 0x1FD:
        line("Trace save aborted", 1);
        o.end = true;
        o.postSheetDone = facts.complianceSheetOpen;
        o.postClose = facts.closing;
        break;
    case kWorkerAppBase + 0x1FE:
        o.progress = percent;
        o.progressText = plat::Format("Saving trace: %d%%", percent);
        break;
    case kWorkerAppBase + 0x1FF:
        o.end = true;
        if (lParam == 0)
            o.box = "No match found!";
        break;
    case kWorkerAppBase + 0x200:
        o.end = true;
        line(plat::Format("Search completed with %d match%s", static_cast<int>(lParam), lParam == 1 ? "" : "es"), 0);
        if (lParam == 0)
            o.box = "No match found!";
        break;
    case kWorkerAppBase + 0x201:
        o.end = true;
        if (lParam == 0)
            o.box = "No edge found!";
        break;
    case kWorkerAppBase + 0x202:
        o.end = true;
        if (lParam == 0)
            o.box = "No differences found!";
        break;
    case kWorkerAppBase + 0x203:
        line(WorkerLineWithReason("Search failed", text), 2);
        o.end = true;
        break;
    case kWorkerAppBase + 0x204:
        line("Search aborted", 1);
        o.end = true;
        break;
    case kWorkerAppBase + 0x205:
        o.progress = percent;
        o.progressText = plat::Format("Searching: %d%%", percent);
        break;
    default:
        o.handled = false;
        break;
    }
    return o;
}

} // namespace app
