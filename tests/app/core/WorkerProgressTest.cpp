// What the main frame makes of its workers' messages: status text, log
// kind, progress and box; the firmware upload texts by destination and
// product type; the failure reasons.
#include "app/WorkerProgress.h"

#include "resources/ResourceIds.h"
#include "support/BoardRecord.h"
#include "trace/TraceMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct WorkerMessageRow {
    const char* name;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    const char* text;          // the heap text that came with it (null: none)
    int progress;              // -1: none
    const char* progressText;
    bool end;
    const char* log;
    int kind;
    bool currentStatus;
    const char* box;
};

const WorkerMessageRow kWorkerMessageRows[] = {
    {"LoadStart", WM_TRACE_LOAD_PROGRESS, 0, 0, nullptr, 0, "Loading trace: 0%", false, "Loading trace...", 0, true, ""},
    {"LoadHalf", WM_TRACE_LOAD_PROGRESS, 50, 0, nullptr, 50, "Loading trace: 50%", false, "", 0, false, ""},
    {"Loaded", WM_TRACE_LOADED, 0, 0, nullptr, -1, "", true, "Trace loaded", 0, true, ""},
    {"Empty", WM_TRACE_EMPTY, 0, 0, nullptr, -1, "", true, "Trace empty", 0, true, ""},
    {"LoadFailedWithReason", WM_TRACE_LOAD_FAILED, 0, 0, "disk full", -1, "", true, "Trace load failed: disk full", 2, true, ""},
    {"LoadFailedBare", WM_TRACE_LOAD_FAILED, 0, 1, nullptr, -1, "", true, "Trace load failed", 2, true, ""},
    {"LoadAborted", WM_TRACE_LOAD_ABORTED, 0, 0, nullptr, -1, "", true, "Trace load aborted", 1, true, ""},
    {"SavedTo", WM_TRACE_SAVE_DONE, 0, 0, "/x/a.trc", -1, "", true, "Trace saved to /x/a.trc", 0, true, ""},
    {"Saved", WM_TRACE_SAVE_DONE, 0, 0, nullptr, -1, "", true, "Trace saved", 0, true, ""},
    {"SaveFailed", WM_TRACE_SAVE_FAILED, 0, 0, "No space left on device", -1, "", true,
     "Trace save failed: No space left on device", 2, true, ""},
    {"SaveAborted", WM_TRACE_SAVE_ABORTED, 0, 0, nullptr, -1, "", true, "Trace save aborted", 1, true, ""},
    {"Saving", WM_TRACE_SAVE_PROGRESS, 7, 0, nullptr, 7, "Saving trace: 7%", false, "", 0, false, ""},
    {"FindNoMatch", WM_TRACE_SEARCH_RESULT, 0, 0, nullptr, -1, "", true, "", 0, false, "No match found!"},
    {"FindMatch", WM_TRACE_SEARCH_RESULT, 0, 12, nullptr, -1, "", true, "", 0, false, ""},
    {"SearchOneMatch", WM_TRACE_SEARCH_DONE, 0, 1, nullptr, -1, "", true, "Search completed with 1 match", 0, true, ""},
    {"SearchNoMatch", WM_TRACE_SEARCH_DONE, 0, 0, nullptr, -1, "", true, "Search completed with 0 matches", 0, true,
     "No match found!"},
    {"SearchMatches", WM_TRACE_SEARCH_DONE, 0, 5, nullptr, -1, "", true, "Search completed with 5 matches", 0, true, ""},
    {"NoEdge", WM_TRACE_EDGE_RESULT, 0, 0, nullptr, -1, "", true, "", 0, false, "No edge found!"},
    {"NoDifference", WM_TRACE_COMPARE_RESULT, 0, 0, nullptr, -1, "", true, "", 0, false, "No differences found!"},
    {"Difference", WM_TRACE_COMPARE_RESULT, 0, 3, nullptr, -1, "", true, "", 0, false, ""},
    {"SearchFailed", WM_TRACE_SEARCH_FAILED, 0, 0, "file cut", -1, "", true, "Search failed: file cut", 2, true, ""},
    {"SearchAborted", WM_TRACE_SEARCH_ABORTED, 0, 0, nullptr, -1, "", true, "Search aborted", 1, true, ""},
    {"Searching", WM_TRACE_SEARCH_PROGRESS, 42, 0, nullptr, 42, "Searching: 42%", false, "", 0, false, ""},
    {"UpgradeDone", app::kMsgUploadDone, 0, 0, nullptr, -1, "", true, "Firmware Upgrade Done", 0, false, ""},
    {"UpgradeFailedCode3", app::kMsgUploadFailed, 2, 3, nullptr, -1, "", true,
     "Firmware Upgrade Failed (Programming error: 0x3)", 2, false, ""},
    {"UpgradeFailedTimeout", app::kMsgUploadFailed, 2, 1, nullptr, -1, "", true, "Firmware Upgrade Failed (Timeout)", 2,
     false, ""},
    {"UpgradeFailedUpload", app::kMsgUploadFailed, 1, 0, nullptr, -1, "", true, "Firmware Upgrade Failed (Upload error)",
     2, false, ""},
    {"UpgradeAborted", app::kMsgUploadAborted, 0, 0, nullptr, -1, "", true, "Firmware Upgrade Aborted", 2, false, ""},
};

class WorkerMessages : public ::testing::TestWithParam<WorkerMessageRow> {};

TEST_P(WorkerMessages, Outcome) {
    const WorkerMessageRow& r = GetParam();
    // The text travels on the heap, as the workers send it.
    std::unique_ptr<std::string> text = r.text ? std::make_unique<std::string>(r.text) : nullptr;
    const app::WorkerMessageOutcome o = app::DescribeWorkerMessage(r.message, r.wParam, r.lParam, text.get(), {});
    EXPECT_TRUE(o.handled);
    EXPECT_EQ(o.progress.value_or(-1), r.progress);
    EXPECT_EQ(o.progressText, r.progressText);
    EXPECT_EQ(o.end, r.end);
    EXPECT_EQ(o.logText, r.log);
    EXPECT_EQ(o.logKind, r.kind);
    EXPECT_EQ(o.currentStatus, r.currentStatus);
    EXPECT_EQ(o.box, r.box);
}

INSTANTIATE_TEST_SUITE_P(Table, WorkerMessages, ::testing::ValuesIn(kWorkerMessageRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkerMessages, TraceWindowsAndOtherMessages) {
    EXPECT_TRUE(app::DescribeWorkerMessage(WM_TRACE_EMPTY, 0, 0, nullptr, {}).closeTraceWindows);
    EXPECT_TRUE(app::DescribeWorkerMessage(WM_TRACE_LOAD_FAILED, 0, 0, nullptr, {}).closeUnlessToolDialogs);
    EXPECT_FALSE(app::DescribeWorkerMessage(WM_TRACE_LOAD_FAILED, 0, 1, nullptr, {}).closeUnlessToolDialogs);
    EXPECT_FALSE(app::DescribeWorkerMessage(WM_TRACE_READY, 0, 0, nullptr, {}).handled);
    EXPECT_FALSE(app::DescribeWorkerMessage(0x8013, 0, 0, nullptr, {}).handled);
}

// A load that ends because the link to the board ended says why; a reason
// of the load's own comes first.
TEST(WorkerMessages, ALoadEndedWithTheLinkSaysWhy) {
    app::WorkerMessageFacts facts;
    facts.linkEnded = "the link to the board was lost";
    EXPECT_EQ(app::DescribeWorkerMessage(WM_TRACE_LOAD_ABORTED, 0, 0, nullptr, facts).logText,
              "Trace load aborted: the link to the board was lost");
    EXPECT_EQ(app::DescribeWorkerMessage(WM_TRACE_LOAD_FAILED, 0, 0, nullptr, facts).logText,
              "Trace load failed: the link to the board was lost");
    const std::string empty;
    EXPECT_EQ(app::DescribeWorkerMessage(WM_TRACE_LOAD_FAILED, 0, 0, &empty, facts).logText,
              "Trace load failed: the link to the board was lost");
    const std::string own = "disk full";
    EXPECT_EQ(app::DescribeWorkerMessage(WM_TRACE_LOAD_FAILED, 0, 0, &own, facts).logText, "Trace load failed: disk full");
}

TEST(WorkerMessages, DiskSpaceFailureGetsTheFramesBox) {
    const std::string full = "Not enough disk space on /t to save trace in file /t/a.trc.\n9 KB needed but only 8 KB available.\n";
    app::WorkerMessageOutcome o = app::DescribeWorkerMessage(WM_TRACE_SAVE_FAILED, 0, 0, &full, {});
    EXPECT_EQ(o.warningBox, full);
    EXPECT_EQ(o.warningCaption, "Trace Save Error");
    EXPECT_EQ(o.logText, "Trace save failed: " + full);
    const std::string other = "Destination file is read only!";
    EXPECT_TRUE(app::DescribeWorkerMessage(WM_TRACE_SAVE_FAILED, 0, 0, &other, {}).warningBox.empty());
}

// A save that ran and failed (lParam 1: the disk filled, the link went) is
// told in a box that says the file on disk was not touched; a refused save
// (lParam 0) has shown its own box.
TEST(WorkerMessages, FailedSaveGetsABoxRefusedSaveNone) {
    const std::string reason = "No space left on device";
    app::WorkerMessageOutcome o = app::DescribeWorkerMessage(WM_TRACE_SAVE_FAILED, 0, 1, &reason, {});
    EXPECT_EQ(o.logText, "Trace save failed: No space left on device");
    EXPECT_EQ(o.logKind, 2);
    EXPECT_EQ(o.warningBox, "Trace save failed: No space left on device.\nThe trace file on disk is unchanged.");
    EXPECT_EQ(o.warningCaption, "Trace Save Error");
    o = app::DescribeWorkerMessage(WM_TRACE_SAVE_FAILED, 0, 1, nullptr, {});
    EXPECT_EQ(o.warningBox, "Trace save failed.\nThe trace file on disk is unchanged.");
    EXPECT_TRUE(app::DescribeWorkerMessage(WM_TRACE_SAVE_FAILED, 0, 0, &reason, {}).warningBox.empty());
}

TEST(WorkerMessages, SaveDoneOpensTheFileUnlessBit31OrClosing) {
    const std::string name = "/t/a.trc";
    app::WorkerMessageFacts facts;
    app::WorkerMessageOutcome o = app::DescribeWorkerMessage(WM_TRACE_SAVE_DONE, 1, 0, &name, facts);
    EXPECT_EQ(o.openPath, name);
    EXPECT_EQ(o.openTemplate, res::IDR_TRACE);
    o = app::DescribeWorkerMessage(WM_TRACE_SAVE_DONE, 3, 0, &name, facts);
    EXPECT_EQ(o.openTemplate, res::IDR_SERIAL_TRACE);
    EXPECT_TRUE(app::DescribeWorkerMessage(WM_TRACE_SAVE_DONE, 0, 0, &name, facts).openPath.empty());
    EXPECT_TRUE(app::DescribeWorkerMessage(WM_TRACE_SAVE_DONE, 0x80000001u, 0, &name, facts).openPath.empty());
    EXPECT_TRUE(app::DescribeWorkerMessage(WM_TRACE_SAVE_DONE, 1, 0, nullptr, facts).openPath.empty());
    facts.closing = true;
    o = app::DescribeWorkerMessage(WM_TRACE_SAVE_DONE, 1, 0, &name, facts);
    EXPECT_TRUE(o.openPath.empty());
    EXPECT_TRUE(o.postClose);
    EXPECT_TRUE(app::DescribeWorkerMessage(WM_TRACE_SAVE_ABORTED, 0, 0, nullptr, facts).postClose);
    EXPECT_FALSE(app::DescribeWorkerMessage(WM_TRACE_SAVE_FAILED, 0, 0, nullptr, facts).postClose);
    facts.closing = false;
    facts.complianceSheetOpen = true;
    o = app::DescribeWorkerMessage(WM_TRACE_SAVE_DONE, 1, 0, &name, facts);
    EXPECT_TRUE(o.openPath.empty());
    EXPECT_TRUE(o.postSheetDone);
}

HwInfo_T UploadBoardOf(int productType, std::uint32_t capabilities = 0, std::uint8_t switchA = 0) {
    HwInfo_T b = qbtest::BoardRecord({.product = productType, .capabilities = capabilities});
    b.switchBankA = switchA;
    return b;
}

struct UploadTextRow {
    const char* name;
    int destination;
    int productType;
    std::uint32_t capabilities;
    std::uint8_t switchA;
    const char* text;   // "" : nothing shown
};

const UploadTextRow kUploadTextRows[] = {
    {"Bootloader", 1, 0, 0, 0, "Uploading Bootloader: 9%"},
    {"Main", 0, 0, 0, 0, "Uploading Main: 9%"},
    {"AnalyzerTwoImages", 9, 0, 0, 0, "Uploading Analyzer (2): 9%"},
    {"AnalyzerOneImage", 8, 2, 0, 0, "Uploading Analyzer: 9%"},
    {"ExerciserPci", 2, 0, 0, 0, "Uploading Exerciser (1): 9%"},
    {"ExerciserVmeUsable", 2, 3, 0, 0, "Uploading Exerciser: 9%"},
    {"PldVme", 13, 3, 0, 0, "Uploading PLD (2): 9%"},
    {"PldVmeSwitchSet", 12, 3, 0, 1, "Uploading PLD: 9%"},
    {"SpartanXmc", 12, 6, 0, 0, "Uploading Spartan: 9%"},
    {"Destination10", 10, 0, 0, 0, ""},
    {"Destination11", 11, 0, 0, 0, ""},
};

class UploadTexts : public ::testing::TestWithParam<UploadTextRow> {};

TEST_P(UploadTexts, ByDestinationAndProductType) {
    const UploadTextRow& r = GetParam();
    const HwInfo_T board = UploadBoardOf(r.productType, r.capabilities, r.switchA);
    EXPECT_EQ(app::FirmwareUploadText(r.destination, 9, board).value_or(""), r.text);
    app::WorkerMessageFacts facts;
    facts.board = board;
    const app::WorkerMessageOutcome o = app::DescribeWorkerMessage(app::kMsgUploadProgress, static_cast<std::uintptr_t>(r.destination), 9, nullptr, facts);
    EXPECT_EQ(o.progressText, r.text);
    EXPECT_EQ(o.progress.has_value(), std::string(r.text) != "");
}

INSTANTIATE_TEST_SUITE_P(Table, UploadTexts, ::testing::ValuesIn(kUploadTextRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UploadTexts, FailureReasons) {
    EXPECT_EQ(app::FirmwareFailureReason(0x4000), "(Boot Switch error)");
    EXPECT_EQ(app::FirmwareFailureReason(0x100000), "(XSVF data overflow)");
    EXPECT_EQ(app::FirmwareFailureReason(3), "(Programming error: 0x3)");
    EXPECT_EQ(app::FirmwareFailureReason(0), "(Programming error: 0x0)");
}

} // namespace
