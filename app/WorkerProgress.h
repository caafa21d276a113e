#pragma once
// What the main frame makes of the progress messages of its worker threads
// (firmware upload, trace load and save, trace search and compare): the
// status bar progress, the status log line, the message box and the few
// actions that follow. A pure function of the message, so that the frame
// only carries it out.

#include "comm/HwInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace app {

inline constexpr std::uint32_t kMsgUploadProgress = 0x800F;
inline constexpr std::uint32_t kMsgUploadDone = 0x8010;
inline constexpr std::uint32_t kMsgUploadFailed = 0x8011;
inline constexpr std::uint32_t kMsgUploadAborted = 0x8012;

struct WorkerMessageFacts {
    HwInfo_T board = MakeInitialHwInfo();
    bool closing = false;               // the frame is closing
    bool complianceSheetOpen = false;
    std::string linkEnded;              // why the link to the board ended; "" while it stands
};

struct WorkerMessageOutcome {
    bool handled = false;
    std::optional<int> progress;        // show the progress with this percent and progressText
    std::string progressText;
    bool end = false;                   // hide the progress
    std::string logText;                // status log line (empty: none)
    int logKind = 0;
    bool currentStatus = false;         // the log line also goes to the analyzer line of Current Status
    std::string box;                    // an OK box without icon (empty: none)
    std::string warningBox;             // a warning box with warningCaption (empty: none)
    std::string warningCaption;
    bool closeTraceWindows = false;     // close the trace windows without asking
    bool closeUnlessToolDialogs = false;   // the same, unless a trace tool dialog was running
    bool notifySheetLoaded = false;     // tell an open compliance sheet
    bool notifySheetEmpty = false;
    bool postSheetDone = false;         // post WM_APP+0x20F to an open compliance sheet
    bool postClose = false;             // post WM_CLOSE to the frame
    std::string openPath;               // open this saved file ...
    unsigned openTemplate = 0;          // ... as a document of this template
};

// message: the message number; text: the heap text that came with it (or null).
WorkerMessageOutcome DescribeWorkerMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                           const std::string* text, const WorkerMessageFacts& facts);

// A save that failed for want of disk space says so in this form; the
// frame shows it in a box (the save's worker never shows one).
inline constexpr const char* kSaveDiskSpacePrefix = "Not enough disk space on ";
inline constexpr const char* kSaveErrorCaption = "Trace Save Error";

// The firmware upload progress text of a destination (none: nothing is shown).
std::optional<std::string> FirmwareUploadText(int destination, int percent, const HwInfo_T& board);
// The reason text of a firmware programming failure code.
std::string FirmwareFailureReason(std::uint32_t code);

} // namespace app
