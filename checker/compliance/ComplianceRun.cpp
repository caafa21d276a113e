// A whole compliance run: the notice, the report record and folder, the
// state of the run reset, and the preparation before the first test; the
// traces a test leaves, and a bus mode that changes under the sheet.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceReport.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceCache.h"
#include "platform/Text.h"

#include <ctime>

namespace compliance {

// Produces one text in two layouts. The flowing one joins the pieces as they are; the other puts
// each piece on its own line, with tabs after the item numbers and before continuation lines.
std::string CComplianceTestExecuter::BuildRunNotice(int busMode, int specRevision, bool flowing)
{
    // The revision counts only outside bus mode 1, and values other than 1 and 2 fall back to the
    // 2.2 wording.
    const char* first = busMode == 1 ? "1. The Compliance checker will do the tests in accordance with PCI-X Spec. 1.0b.\n\n"
                        : specRevision == 1
                            ? "1. The Compliance checker will do the tests in accordance with PCI Spec. 2.3.\n\n"
                        : specRevision == 2
                            ? "1. The Compliance checker will do the tests in accordance with PCI Spec. 3.0.\n\n"
                            : "1. The Compliance checker will do the tests in accordance with PCI Spec. 2.2.\n\n";
    // The blank at the end of a piece carries meaning: it says that the sentence goes on in the
    // next piece. Without it the flowing layout would run two words together and the other layout
    // would lose a line break.
    static const char* const kPieces[] = {
        "2. TRELAX recommends performing the tests in a system where there are no ",
        "other active PCI/PCI-X devices or memory regions enabled. This is due to that ",
        "different tests may fail if other active devices respond to tests aimed ",
        "at the IUT. This should preferably be a passive backplane.\n\n",
        "3. There must be NO other traffic on the bus while performing these tests. ",
        "This will cause the tests to fail.\n\n",
        "4. Some tests will set the IUT BARs to various IO and memory addresses. ",
        "If any of these addresses cause a conflict in your system for example ",
        "with system memory, please contact TRELAX.\n\n",
        "5. The Compliance checker will test only one PCI/PCI-X function at a time. ",
        "The other functions will be disabled during the test.\n\n",
        "6. The Compliance Checker will scan the bus and display all PCI/PCI-X Functions. ",
        "All devices and functions other than IUT will be disabled by the test ",
        "when the test is executed.\n\n"};
    std::string notice = "Please note the following when using the Compliance Checker:\n\n";
    bool previousOpen = false;   // the piece before ended with a blank
    auto add = [&](std::string piece) {
        // A piece such as "2. a b " becomes "2.", a tab, "a b" and a line break, and the piece
        // after it then starts with a tab.
        if (!flowing) {
            if (piece.size() > 2 && piece[0] >= '1' && piece[0] <= '9' && piece[1] == '.' && piece[2] == ' ')
                piece[2] = '\t';
            else if (previousOpen)
                piece.insert(piece.begin(), '\t');
            previousOpen = !piece.empty() && piece.back() == ' ';
            if (previousOpen)
                piece.back() = '\n';
        }
        notice += piece;
    };
    add(first);
    for (const char* piece : kPieces)
        add(piece);
    notice += "\n";
    notice += "Press Ok to start the test";
    return notice;
}

// Relies on iut_ being set already. The record is built aside and stored only if each test found
// its place. The old one is dropped first, so after a failure report_ is null and WriteReportAtEnd
// returns at once.
bool CComplianceTestExecuter::InitializeReport()
{
    report_.reset();
    auto report = std::make_unique<CompCheckReport>();
    report->vendor = plat::Format("0x%X %s", iut_.vendorId, iut_.vendorName.c_str());
    report->device = plat::Format("0x%X %s", iut_.deviceId, iut_.deviceName.c_str());
    report->functionNo = iut_.functionNo;
    bool whole = true;
    for (int index : host_.GetAllTestIndices()) {
        CCompTestItem item;
        const bool taken = host_.GetTestItem(index, item);
        if (taken && item.Type != 3)
            continue;   // a header of the tree
        // Results are filed under the index looked up by name, which need not be the index the
        // host lists the item under.
        const int at = taken ? host_.FindTestIndex(item.Name) : -1;
        if (at < 0) {
            whole = false;
            continue;
        }
        // The record has a preset size; a larger index makes it grow so that the write below stays
        // in range.
        if (report->tests.size() <= static_cast<std::size_t>(at))
            report->tests.resize(static_cast<std::size_t>(at) + 1);
        report->tests[static_cast<std::size_t>(at)].InScope = item.Implemented == 1;
        report->tests[static_cast<std::size_t>(at)].Run = item.Selected != 0;
    }
    if (!whole)
        return false;
    report_ = std::move(report);
    return true;
}

// A call during a run is ignored. The run state is reset only after the user accepts the notice,
// so a cancel leaves the earlier counters and folder as they were, though settings_ and iut_
// already hold the new values.
void CComplianceTestExecuter::StartRun(const CompCheckDeviceInfo& device, int specRevision,
                                       const CompCheckRunSettings& settings)
{
    if (running_)
        return;
    settings_ = settings;
    // Done before MakeRunFolder, so the cleanup can't remove the folder of the run about to start.
    // The result isn't used: a declined cleanup doesn't stop the run.
    if (settings.removeOldLogFiles)
        DeleteLogFiles(settings.reportFolder);
    const std::vector<int> selected = host_.GetSelectedTestIndices();
    if (selected.empty()) {
        host_.AddResult(kResultInfo, "No tests selected!", "");
        StopRun();
        return;
    }
    iut_ = device;
    if (host_.MessageBox(BuildRunNotice(BusMode(), specRevision, host_.UseFlowingNotice()), "Compliance Checker",
                         kBoxOkCancel, kIconInformation) != kAnswerOk)
        return;
    if (!InitializeReport()) {
        host_.AddResult(kResultError, "Error initializing test report.", "");
        host_.AddResult(kResultError, "No test report will be generated!.", "");
    }
    specRevision_ = specRevision;
    selectedTests_ = selected;
    hardwareInfo_[0] = appbase::FrameServices().FormatHardwareInfo(0);
    hardwareInfo_[1] = appbase::FrameServices().FormatHardwareInfo(1);
    ClearTestState();
    running_ = true;
    // A negative index marks the preparation before the first test, which TraceFileName turns into
    // the "Init" name.
    testIndex_ = -1;
    failed_ = passed_ = notApplicable_ = 0;
    use64BitAddress_ = false;
    memBar32_ = memBar64_ = ioBar_ = -1;
    ioBarSize_ = memBar32Size_ = memBar64Size_ = 0;
    configSpace_.clear();
    configSpaceSaved_ = false;
    barSwitchPending_ = false;
    upperPending_ = false;
    sequencerLines_.clear();
    analyzerRunning_ = false;
    // barKinds is a set of bits: bit 0 enables I/O, and either of bits 1 and 2 enables memory. A
    // value of 5 turns both on, a value of 4 memory alone.
    iutIoEnabled_ = (device.barKinds & 1) != 0;
    iutMemEnabled_ = (device.barKinds & 6) != 0;
    romDefined_ = device.expansionRomSize != 0;
    iutRomEnabled_ = false;
    configAddress_ = device.configAddress;
    iutMaster_ = settings.iutCanMaster;
    // Without mastering the capability is forced to 0, whatever the settings hold.
    iutMasterCycleCap_ = settings.iutCanMaster ? settings.masterCycleCapability : 0;
    iut64BitDevice_ = settings.iut64BitDevice;
    placeIo_ = settings.ioStart;
    placeMem_ = settings.memoryStart;
    placeMem64_ = settings.memory64Start;
    barCursor_ = placedIo_ = placedMem_ = placedMem64_ = 0;
    preInitializing_ = true;
    preInitState_ = 0;
    // The clearing matters because reportFolder_ may still name the folder of the run before.
    if (settings.reportFolder.empty())
        reportFolder_.clear();
    else
        MakeRunFolder(settings.reportFolder, static_cast<std::int64_t>(std::time(nullptr)));
    host_.UpdateButtons();
    host_.AddResult(kResultInfo, "", "");
    host_.AddResult(kResultInfo, "Compliance Checker Initialization...", "");
    // Comes last, once the flags, addresses and report folder it may rely on are in place.
    TestRunPreInitialization(0);
}

void CComplianceTestExecuter::WriteReportAtEnd()
{
    if (!report_)
        return;
    const std::string path = reportFolder_ + "CompTestResult.htm";
    host_.AddResult(kResultInfo, plat::Format("Compliance Check list will be generated in: %s", path.c_str()), "");
    // Copied here because StartRun sets iutMaster_ only after InitializeReport has built the
    // record.
    report_->IsInitiator = iutMaster_;
    // Without a report folder (none set) no file is written.
    if (!reportFolder_.empty())
        WriteHtmlReport(path, *report_, BusMode() == 1, specRevision_, static_cast<std::int64_t>(std::time(nullptr)));
    // Dropping the record makes a second call for the same run do nothing.
    report_.reset();
    // The report is shown last: the box of a report that cannot be opened
    // runs other events while the run is already over.
    if (settings_.showHtmlReport)
        host_.OpenReport(path);
}

// For a test named T, analyzer runs 0 and 1 give ComplianceTestT.trc and run 2 gives
// ComplianceTestT_2.trc, so a repeated run doesn't overwrite the first trace.
std::string CComplianceTestExecuter::TraceFileName() const
{
    if (testIndex_ < 0)
        return plat::Format("%sComplianceTest%s.trc", reportFolder_.c_str(), "Init");
    if (analyzerRun_ < 2)
        return plat::Format("%sComplianceTest%s.trc", reportFolder_.c_str(), test_.Name.c_str());
    return plat::Format("%sComplianceTest%s_%d.trc", reportFolder_.c_str(), test_.Name.c_str(), analyzerRun_);
}

// Returns 1 if a trace was saved, and 0 if there is none, it is empty or saving failed.
int CComplianceTestExecuter::SaveTrace()
{
    CTraceInfo info;
    if (!trace_ || !trace_->GetTraceInfo(info))
        return 0;
    const std::uint32_t count = info[CTraceInfo::kSampleCount];
    const std::uint32_t first = info[CTraceInfo::kFirstSavedLine];
    // With a count of 0 the last line computed below would lie before the first, or wrap if the
    // first is 0. A first line of 100 and a count of 50 give 100 to 149.
    if (count == 0)
        return 0;
    return trace_->SaveAs(TraceFileName(), first, first + count - 1, true, 0, nullptr) ? 1 : 0;
}

// With an unchanged bus mode this only stores the record and, if an image was awaited, reloads the
// tests once it matches. A changed mode stops a run in progress, clears the tests, and then either
// reloads them or asks for the matching image first.
void CComplianceTestExecuter::OnBoardInfoChanged(const HwInfo_T& record)
{
    const int mode = record.busType;
    // Only modes 0 and 1 expect a certain identity; other modes count as matching.
    auto imageMatches = [&] {
        return mode == 1 ? record.carrierImageIdentity == 5 : mode == 0 ? record.carrierImageIdentity == 3 : true;
    };
    if (mode == hw_.busType) {
        hw_ = record;
        if (waitingForImage_ && imageMatches()) {
            waitingForImage_ = false;
            host_.ReloadTests();
        }
        return;
    }
    waitingForImage_ = false;
    host_.SetCaption(mode != 0 ? "PCI-X Compliance Checker" : "PCI Compliance Checker");
    if (running_) {
        const char* name = mode == 0 ? "PCI" : mode == 1 ? "PCI-X" : "Uknown";
        // If the new mode is neither PCI nor PCI-X, the old name has to come from hw_, which still
        // holds the previous record.
        const char* old = mode == 0 ? "PCI-X" : mode == 1 ? "PCI" : (hw_.busType == 0 ? "PCI" : "PCI-X");
        FailTest(plat::Format("Bus mode changed to %s", name));
        host_.AddResult(kResultError,
                        plat::Format("%s Compliance Checker stopped since bus mode changed to %s!", old, name), "");
        StopRun();
    }
    // Stored only after the run has stopped, so FailTest and StopRun still find the old record in
    // hw_. It must be stored before the wait below, since the record that ends the wait is
    // recognised by its equal bus type.
    hw_ = record;
    host_.ClearTests();
    if (mode != 0 && mode != 1)
        return;
    const bool hostExerciser = (record.capabilityFlags & (kHwCapSimulator | kHwCapHostExerciser)) != 0;
    // A board with the simulator or host exerciser capability needs no particular image and
    // reloads at once. Otherwise the tests stay cleared until a later record of the same mode
    // brings the expected identity.
    if (!hostExerciser && !imageMatches()) {
        const std::uint32_t image = mode == 1 ? 2 : 0;
        Send(HOST_CMD_CONTROL_28, &image, sizeof image);
        Send(HOST_CMD_GET_BOARD_INFO, nullptr, 0);
        waitingForImage_ = true;
    } else {
        host_.ReloadTests();
    }
}

} // namespace compliance
