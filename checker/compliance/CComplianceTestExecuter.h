#pragma once
// The compliance test executer: runs the selected tests of a compliance
// script against the device under test (the IUT), one statement at a time.
// A statement never blocks: it starts its work and returns; whoever finishes
// the work (the statement, a device reply, the main frame, the timer or the
// user) posts the next step to the owner, which hands it back here. GUI
// thread only.

#include "checker/compliance/ComplianceScript.h"
#include "checker/compliance/IComplianceHost.h"
#include "comm/HwInfo.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMessage;
namespace compliance {
struct CompCheckReport;
}
class CSetup;
class CQBTrace;
class ITraceSender;

namespace compliance {

class CComplianceTestExecuter {
public:
    explicit CComplianceTestExecuter(IComplianceHost& host);
    virtual ~CComplianceTestExecuter();
    CComplianceTestExecuter(const CComplianceTestExecuter&) = delete;
    CComplianceTestExecuter& operator=(const CComplianceTestExecuter&) = delete;

    // ---- Run control (the sheet)
    // Runs the tests at these item indices against the device straight away,
    // without the notice, the report or the preparation of the device (the
    // debugger's and the tests' entry).
    void StartTests(const CompCheckDeviceInfo& device, int specRevision, const std::vector<int>& selectedTests);
    // A whole run: the device is prepared (pre-initialisation) before the
    // tests at these item indices run.
    // The tests are those the sheet has selected.
    void StartRun(const CompCheckDeviceInfo& device, int specRevision, const CompCheckRunSettings& settings);
    // The notice shown before a run (flowing or tabbed layout).
    static std::string BuildRunNotice(int busMode, int specRevision, bool flowing);
    // The name of a run's trace file in the report folder.
    std::string TraceFileName() const;
    // The frame reports the trace loaded: it is saved under TraceFileName;
    // non-zero when the save started (its end posts the next step).
    int SaveTrace();
    // One state of the preparation before the first test.
    void TestRunPreInitialization(int state);
    void StopRun();
    bool IsRunning() const { return running_; }
    bool IsInitializing() const { return preInitializing_; }
    void OnBoardInfoChanged(const HwInfo_T& record);
    // The instrument's own configuration address, requester ID and bus position.
    void InitializeBoard(std::uint32_t configAddress, std::uint32_t requesterId, std::uint64_t busPosition);

    // ---- Messages handed back by the sheet
    void OnEndOfTest();          // 0x820E
    void OnNextStep();           // 0x820F
    void ExecuteStatement(int index);   // 0x8210
    // A device reply offered by the sheet: 1 when consumed (then deleted).
    int OnDeviceMessage(CMessage* reply);
    // 1 the analyzer triggered, 2 the protocol checker reported violations.
    void OnTriggered(int kind);
    void OnTraceEmpty();
    // The frame reports a complete or halted trace; it is read through sender.
    bool OpenTrace(ITraceSender* sender);

    // ---- Offered to the statement handlers
    void PostNextStep();
    void PostEndOfTest();
    void FailTest(const std::string& text);
    void QuitTest(int answer);
    std::string SubstituteAttributes(const std::string& text) const;
    void RunStatement(int index);

    // ---- Device-command operations
    // A new message for an exerciser command line, or null with the reason
    // in GetLastError().
    std::unique_ptr<CMessage> BuildExerciserMessage(const std::string& line);
    bool GetBusCommand(const std::string& command, const std::string& space, int& busCommand,
                       std::uint64_t& address) const;
    bool CheckParameterCount(unsigned count, unsigned minimum, unsigned maximum);
    // False, with nothing sent, for a rule outside the rule set.
    bool RunProtocolChecker(const std::string& rules);
    void HaltProtocolChecker();
    void RestoreConfigSpace();
    // Sends the exerciser options saved at board initialisation back.
    void RestoreExerciserOptions();
    bool BuildAnalyzerDownloadImage(std::vector<std::uint8_t>& image);
    int SetSetupFieldValue(int subSetup, int pattern, const std::string& fieldName, const std::string& value);
    const std::string& GetLastError() const { return lastError_; }

    // ---- Exerciser statements: the command builders (operands upper-cased)
    std::unique_ptr<CMessage> BuildCompareMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildReadDwordMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildReadDwordAbsMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildWriteDwordMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildWriteDwordAbsMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildReadBlockMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildWriteBlockMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildLocalReadMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildLocalWriteBlockMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildTargetMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildOptMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildOptxMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildBarMessage(const std::string& operands);
    std::unique_ptr<CMessage> BuildGetExerInfoMessage(const std::string& operands);

    // ---- Exerciser replies (the reply stays the caller's)
    void OnCompareReply(const CMessage& reply);
    void OnReadDwordReply(const CMessage& reply);
    void OnWriteDwordReply(const CMessage& reply);
    void OnReadBlockReply(const CMessage& reply);
    void ExerciserReadConfigSpaceReply(const CMessage& reply);
    void OnWriteBlockReply(const CMessage& reply);
    void OnTargetReply(const CMessage& reply);
    void OnBarReply(const CMessage& reply);
    void OnOptReply(const CMessage& reply);
    void OnOptxReply(const CMessage& reply);
    void OnExerInfoReply(const CMessage& reply);
    void OnPciReset();
    void ReportExerciserStatus(std::uint32_t status, const std::string& errorText);
    void ExecuteEnableExpRomDecoder(const std::string& operand);
    void DisableDevicesNotUnderTest(bool restart);

    // ---- The script debugger
    void ShowDebugger();
    void HideDebugger();
    DebuggerSnapshot MakeDebuggerSnapshot() const;

    // ---- Statement handlers of the analyzer, protocol checker and jumps
    void ExecuteCmdAna(const std::string& text);
    void ExecuteCmdPchk(const std::string& text);
    void ExecuteCmdExer(const std::string& text);
    void DefineAnalyzerEvent(const std::string& text);
    void AddSequencerLine(const std::string& text);
    void RunAnalyzer(const std::string& text);
    void HaltAnalyzer(const std::string& text);
    void ExecuteGoto(const std::string& text);
    void ResetAnalyzerSetup();

    // ---- Inspection (the debugger and tests)
    // The value of an attribute as a condition reads it; false when the
    // name is none.
    bool GetAttribute(std::string_view name, std::uint64_t& value) const;
    std::uint64_t GetVariable(int code) const { return vars_[static_cast<std::size_t>(code - kCount)]; }
    void SetVariable(int code, std::uint64_t value) { vars_[static_cast<std::size_t>(code - kCount)] = value; }
    int GetStatementIndex() const { return statement_; }
    const CCompTestItem& GetCurrentTest() const { return test_; }
    const std::string& GetPassText() const { return passText_; }
    const std::string& GetFailText() const { return failText_; }
    CSetup* GetAnalyzerSetup() const { return setup_.get(); }
    const std::vector<std::string>& GetSequencerLines() const { return sequencerLines_; }
    int GetSubSetupSelector() const { return subSetup_; }
    int GetSequencerRunValue() const { return runValue_; }
    bool IsAnalyzerRunning() const { return analyzerRunning_; }
    bool IsWaitPending() const { return waitTimer_ != 0; }
    CQBTrace* GetTrace() const { return trace_.get(); }
    void SetConfigSpaceSaved(const std::vector<std::uint8_t>& bytes);
    // The instrument's exerciser information request is open (board initialisation).
    void SetExerInfoRequestOpen(bool open) { exerInfoOpen_ = open; }
    bool IsExerInfoRequestOpen() const { return exerInfoOpen_; }
    // The BARs pre-initialisation chose for 32-bit and 64-bit memory addresses (-1 none).
    void SetMemoryBarChoices(int bar32, int bar64) { memBar32_ = bar32; memBar64_ = bar64; }
    bool IsAddressSwitchPending() const { return barSwitchPending_; }
    bool IsDevicePassUnderWay() const { return devicePass_; }
    const std::vector<std::uint8_t>& GetMemoryBlock() const { return memoryBlock_; }
    const std::vector<std::uint8_t>& GetConfigSpace() const { return configSpace_; }
    // The exerciser option blocks (the 514 and 564 payloads), current and saved.
    using OptionBlock = std::array<std::uint8_t, 32>;
    using ExtOptionBlock = std::array<std::uint8_t, 46>;
    const OptionBlock& GetOptions() const { return options_; }
    const OptionBlock& GetSavedOptions() const { return savedOptions_; }
    const ExtOptionBlock& GetExtOptions() const { return extOptions_; }
    const ExtOptionBlock& GetSavedExtOptions() const { return savedExtOptions_; }
    // Pre-initialisation, as far as the replies drive it: its state and error.
    void SetPreInitializing(bool on, int state = 0) { preInitializing_ = on; preInitState_ = state; }
    int GetPreInitState() const { return preInitState_; }
    const std::string& GetPreInitError() const { return preInitError_; }
    IComplianceDebugger* GetDebugger() const { return debugger_.get(); }
    // The device record as pre-initialisation placed it.
    const CompCheckDeviceInfo& GetDevice() const { return iut_; }
    int GetChosenIoBar() const { return ioBar_; }
    int GetChosenMemoryBar() const { return memBar32_; }
    int GetChosenMemory64Bar() const { return memBar64_; }

    // The value text of an "event" pair with the script values put in.
    std::string EventValueText(const std::string& value) const;
    // A condition as IF evaluates it; false when an operand is not recognised.
    bool EvaluateCondition(const std::string& left, const std::string& op, const std::string& right,
                           bool& result);

    // ---- The run's report folder
    // The run's folder under folder: "PCI" or "PCIX", then the local date and
    // time of now; the folder itself when it cannot be made.
    void MakeRunFolder(const std::string& folder, std::int64_t now);
    const std::string& GetReportFolder() const { return reportFolder_; }
    // Empties folder of old log files (to the trash), after asking about
    // files that are not the checker's; false when nothing was removed.
    bool DeleteLogFiles(const std::string& folder);
    bool ConfirmLogFolderCleanup(const std::string& folder);

    // ---- The check functions of the check list (1 or 0 as the condition reads them)
    int CheckConfigHeader();
    int CheckVendorId();
    int CheckClassCode();
    int CheckCapabilityList();
    int CheckCommandRegister();
    int CheckStatusRegister();
    // The value of a FUNC_* name; false when the name is none.
    bool RunCheckFunction(std::string_view name, std::uint64_t& value);
    // The run's report record (null when none).
    CompCheckReport* GetReport() const { return report_.get(); }
    void SetReport(std::unique_ptr<CompCheckReport> report);
    void SetSpecRevision(int revision) { specRevision_ = revision; }
    // The IUT's roles as pre-initialisation left them (the debugger and tests).
    void SetIutFlags(bool io, bool memory, bool master)
    {
        iutIoEnabled_ = io;
        iutMemEnabled_ = memory;
        iutMaster_ = master;
    }

private:
    int BusMode() const { return hw_.busType; }
    void StartTest(int index);
    void ClearTestState();
    void ExecuteIf(const std::string& operand);
    void SkipPast(int from, bool elseEnds);
    void ExecuteAssignment(int code, const std::string& operand);
    void ExecuteWaitEvent(const std::string& operand);
    void OnWaitTimeout(std::uint64_t generation);
    void CancelWait();
    void AddResultText(const std::string& operand, bool pass);
    void ShowIutRequest(const std::string& operand);
    void ResetPrompt();
    void OnResetWaitOver(std::uint64_t generation);
    void ExecuteSetDevFunc(const std::string& operand);
    void ExecuteSetAddressWidth(bool use64);
    void Send(std::uint16_t command, const void* payload, std::uint32_t length);
    bool SelectSubSetup(const std::vector<std::string>& tokens, const std::string& operand);
    bool ReadAssignmentValue(const std::string& text, std::uint64_t& value) const;
    // An exerciser operand: one of the attribute names listed, or a number.
    bool ReadExerOperand(const std::string& token, std::initializer_list<const char*> names, std::uint64_t& value);
    bool ReadSpace(const std::string& command, const std::string& token, int& busCommand, std::uint64_t& base);
    std::unique_ptr<CMessage> NewExerMessage(std::uint16_t command, const std::vector<std::uint8_t>& payload) const;
    std::unique_ptr<CMessage> BuildReadDword(const std::string& operands, bool absolute);
    std::unique_ptr<CMessage> BuildWriteDword(const std::string& operands, bool absolute);
    // A reply's status and, for status 10 or a reply too short for its kind,
    // the error text; false when the reply is too short (it fails as status 10).
    bool ReadReplyStatus(const CMessage& reply, std::uint32_t minimumLength, std::uint32_t& status,
                         std::string& errorText) const;
    // The common end of an exerciser reply: pre-initialisation or the script.
    void FinishExerReply(std::uint32_t status, const std::string& errorText, const char* failure);
    void AdvancePreInit();
    void PreInitFailed(const std::string& text);
    void RunPreInitState(int state) { TestRunPreInitialization(state); }
    void PreInitError(const std::string& text);
    void PreInitFailurePath();
    void PreInitNext(int state);
    int StateAfterBars(int done) const;
    void DecideAdBusWidth();
    void CheckEnableBits();
    void PlaceIoBars();
    void PlaceMemoryBars();
    void PlaceMemory64Bars();
    void ExpansionRomState(int state);
    void InstrumentWindows(int state);
    void FinishPreInitialization();
    std::uint64_t WindowSize() const { return BusMode() == 1 ? 0x2000 : 0x800000; }
    void StopWithError(const std::string& failure);
    void EndTestWith(int kind, const std::string& comment);
    bool IsTargetRole(std::uint32_t command) const;
    bool InitializeReport();
    void WriteReportAtEnd();
    bool ScanLogFolder(const std::string& folder, int& entries, std::vector<std::string>& foreign);
    // Modal prompts: posts arriving while one is open are held until it closes.
    template <typename F> auto Modal(F&& show);
    bool HoldWhileModal(unsigned message, int wParam);

    IComplianceHost& host_;
    HwInfo_T hw_{};

    // Run control.
    bool running_ = false;
    bool preInitializing_ = false;
    int preInitState_ = 0;
    std::vector<int> selectedTests_;
    int testIndex_ = -1;
    CCompTestItem test_;
    int statement_ = -1;
    bool endOfTestPending_ = false;
    int failed_ = 0;
    int passed_ = 0;
    int notApplicable_ = 0;
    int analyzerRun_ = 0;
    bool resetExpected_ = false;
    bool resetSeen_ = false;
    std::uint64_t resetTimer_ = 0;
    std::uint64_t resetGeneration_ = 0;   // which started timer a firing belongs to
    std::uint64_t waitGeneration_ = 0;
    int modalDepth_ = 0;
    bool inStatement_ = false;
    std::vector<std::pair<unsigned, int>> held_;

    // Device under test and instrument.
    CompCheckDeviceInfo iut_;
    int specRevision_ = 0;
    std::string hardwareInfo_[2];   // the frame's hardware texts at the run's start, for its traces
    std::uint32_t configAddress_ = 0;
    bool use64BitAddress_ = false;
    std::uint64_t iutMemBase_ = 0xA0000000u;
    std::uint64_t iutMemSize_ = 0;
    std::uint64_t iutMemBase64_ = 0x100000000ull;
    std::uint64_t iutMemSize64_ = 0;
    std::uint64_t iutIoBase_ = 0x80000000u;
    std::uint64_t iutIoSize_ = 0;
    std::uint64_t iutRomBase_ = 0xA0000000u;
    std::uint64_t iutRomSize_ = 0;
    std::uint32_t iutConfigSize_ = 256;
    bool iutIoEnabled_ = false;
    bool iutMemEnabled_ = false;
    bool iutRomEnabled_ = false;
    bool iutMaster_ = false;
    std::uint32_t iutMasterCycleCap_ = 0;
    bool systemBus64_ = false;
    std::uint64_t halvarexIoBase_ = 0xA0000000u;
    std::uint64_t halvarexMemBase_ = 0xA0000000u;
    std::uint64_t halvarexMemBase64_ = 0x100000000ull;
    std::uint32_t halvarexConfigAddress_ = 0;
    std::uint32_t halvarexRequesterId_ = 0;
    std::uint32_t halvarexBusNo_ = 0;
    std::uint32_t halvarexDeviceNo_ = 0;
    bool exerInfoOpen_ = false;
    bool boardInitRequest_ = false;   // the board initialisation's own get_exer_info
    int memBar32_ = -1;
    int memBar64_ = -1;
    bool barSwitchPending_ = false;
    int deviceCursor_ = 0;
    bool devicePass_ = false;
    std::string preInitError_;
    // Placement of the IUT's BARs and the instrument's windows.
    std::uint64_t placeIo_ = 0;
    std::uint64_t placeMem_ = 0;
    std::uint64_t placeMem64_ = 0;
    int barCursor_ = 0;
    int placedIo_ = 0;
    int placedMem_ = 0;
    int placedMem64_ = 0;
    int ioBar_ = -1;
    std::uint64_t ioBarSize_ = 0;
    std::uint64_t memBar32Size_ = 0;
    std::uint64_t memBar64Size_ = 0;
    bool upperPending_ = false;
    bool romDefined_ = false;
    bool iut64BitDevice_ = false;
    CompCheckRunSettings settings_;
    std::string reportFolder_;
    bool waitingForImage_ = false;   // the board loads the exerciser image of the bus mode
    OptionBlock options_{};
    OptionBlock savedOptions_{};
    ExtOptionBlock extOptions_{};
    ExtOptionBlock savedExtOptions_{};
    std::vector<std::uint8_t> memoryBlock_;

    // Script state of a test.
    std::array<std::uint64_t, 8> vars_{};   // COUNT, VALUE1..5, ADDR_OFFSET, MASK
    std::uint32_t exerResult_ = 0;
    std::uint32_t exerCmdStatus_ = 0;
    std::uint32_t waitEventResult_ = 0;
    bool anaTriggered_ = false;
    bool pchkTriggered_ = false;
    bool traceEmpty_ = false;
    bool iutDialogOk_ = false;
    bool lastSplitComp_ = false;
    std::string passText_;
    std::string failText_;
    std::string iutTitle_;
    std::vector<std::string> iutLines_;
    unsigned waitTimeout_ = 0;
    int waitEvent_ = 0;
    std::uint64_t waitTimer_ = 0;
    std::vector<std::uint8_t> configSpace_;
    bool configSpaceSaved_ = false;
    std::string lastError_;
    std::string commandOperand_;   // the CMD_ANA operand being executed

    // Analyzer.
    std::unique_ptr<CSetup> setup_;
    std::vector<std::string> sequencerLines_;
    int subSetup_ = 0;
    int eventCounter_ = 0;
    int sequencerIndex_ = 0;
    int runValue_ = 50;
    bool analyzerRunning_ = false;
    std::unique_ptr<ITraceSender> traceSender_;
    std::unique_ptr<CQBTrace> trace_;
    std::unique_ptr<IComplianceDebugger> debugger_;
    std::unique_ptr<CompCheckReport> report_;
};

} // namespace compliance
