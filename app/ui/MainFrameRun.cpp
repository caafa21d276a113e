// The main frame's Run, Halt and Show commands: the setup to run, its
// checks against the bus, the free space and a running statistics, the
// download and start messages, the stop messages, the trace document that
// takes the upload, and the update rules of the three toolbars.
#include "app/ui/MainFrame.h"
#include "app/ui/BusyFlag.h"
#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "exerciser/ExerciserDoc.h"

#include "appbase/ui/CEventUsageWarningDlg.h"

#include "app/RunCommandRules.h"
#include "app/ui/Quorbit2000App.h"
#include "app/ui/RunAllDlg.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "model/CAddrMnemonic.h"
#include "setup/analyzer/CSetup.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsSetup.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/CmdUI.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/View.h"
#include "uikit/WindowSize.h"

#include <algorithm>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <sys/statvfs.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char* kRunAnalyzerCaption = "Run Analyzer";
constexpr const char* kRunStatisticsCaption = "Run Statistics";

// Free bytes for ordinary users on the folder's file system, or nullopt when statvfs fails, for
// example because the folder does not exist.
std::optional<std::uint64_t> RunFolderFreeSpace(const std::string& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts blocks of f_frsize bytes. The cast comes before the multiplication so that
    // the product is formed in 64 bits: 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes,
    // more than 32 bits hold.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// Every trace document of the analyzer and the serial trace templates.
std::vector<uikit::Document*> RunTraceDocuments(CQuorbit2000App& app) {
    // The list holds borrowed pointers, analyzer traces first and serial traces after them. The
    // templates own the documents, so a pointer goes stale once its document closes; callers that
    // ask the user something must fetch the list again or hold a DocumentGuard.
    std::vector<uikit::Document*> docs;
    for (res::Id id : {res::IDR_TRACE, res::IDR_SERIAL_TRACE})
        if (uikit::DocTemplate* t = app.GetDocTemplate(id))
            for (const auto& d : t->Documents())
                if (dynamic_cast<CTraceDoc*>(d.get()) || dynamic_cast<CSerialTraceDoc*>(d.get()))
                    docs.push_back(d.get());
    return docs;
}

// The trace documents of the instrument's runs: the current traces, never
// opened from a file (a trace saved under a name is the file's window).
std::vector<uikit::Document*> CurrentTraceDocuments(CQuorbit2000App& app) {
    std::vector<uikit::Document*> docs;
    for (uikit::Document* doc : RunTraceDocuments(app))
        if (doc->GetPathName().empty()) docs.push_back(doc);
    return docs;
}

// Compares addresses and does not touch the document, so it may be asked about a pointer whose
// document might already be gone.
bool IsOpenTraceDocument(CQuorbit2000App& app, const uikit::Document* doc) {
    for (uikit::Document* d : RunTraceDocuments(app))
        if (d == doc) return true;
    return false;
}

// The whole upload is there: closing the window loses it unless it was saved.
bool RunTraceComplete(uikit::Document* doc) {
    // A trace still loading is not complete, and a document of any other type answers false;
    // CloseTraceWindowsForDevice closes such documents without a question.
    if (auto* trace = dynamic_cast<CTraceDoc*>(doc)) return trace->GetTrace().IsValid() && trace->GetTrace().IsComplete();
    if (auto* serial = dynamic_cast<CSerialTraceDoc*>(doc))
        return serial->GetTrace().IsValid() && serial->GetTrace().IsComplete();
    return false;
}

// The trace of a trace document of either kind is valid (its worker runs).
bool RunTraceValid(uikit::Document* doc) {
    if (auto* trace = dynamic_cast<CTraceDoc*>(doc)) return trace->GetTrace().IsValid();
    if (auto* serial = dynamic_cast<CSerialTraceDoc*>(doc)) return serial->GetTrace().IsValid();
    return false;
}

// The document's upload was started and has not had its reply 301 yet.
bool RunTraceWaiting(uikit::Document* doc) {
    if (auto* trace = dynamic_cast<CTraceDoc*>(doc)) return trace->IsDownloadWaiting();
    if (auto* serial = dynamic_cast<CSerialTraceDoc*>(doc)) return serial->IsDownloadWaiting();
    return false;
}

} // namespace

void CMainFrame::RegisterRunCommands() {
    struct Entry {
        res::Id id;
        void (CMainFrame::*handler)();
    };
    // One table feeds both registrations below, so a new run, halt or show command needs just a
    // line here, plus a rule in EvaluateRunCommand for its enabled state.
    static constexpr Entry kEntries[] = {
        {res::ID_RUN_ALL, &CMainFrame::OnRunAll},
        {res::ID_RUN_ANALYZER, &CMainFrame::OnRunAnalyzer},
        {res::ID_RUN_STATISTICS, &CMainFrame::OnRunStatistics},
        {res::ID_RUN_PROTOCOL_CHECKER, &CMainFrame::OnRunProtocolChecker},
        {res::ID_HALT_ALL, &CMainFrame::OnHaltAll},
        {res::ID_HALT_ANALYZER, &CMainFrame::OnHaltAnalyzer},
        {res::ID_HALT_STATISTICS, &CMainFrame::OnHaltStatistics},
        {res::ID_HALT_PROTOCOL_CHECKER, &CMainFrame::OnHaltProtocolChecker},
        {res::ID_SHOW_ALL, &CMainFrame::OnShowAll},
        {res::ID_SHOW_TRACE, &CMainFrame::OnShowTrace},
        {res::ID_SHOW_STATISTICS, &CMainFrame::OnShowStatistics},
    };
    for (const Entry& e : kEntries) {
        // The member pointer is copied into the lambda, because e is a reference that ends with
        // the loop while the command stays registered.
        OnCommand(e.id, [this, handler = e.handler] { (this->*handler)(); });
        OnUpdate(e.id, [this](uikit::CmdUI& ui) {
            // Run All alone hands over a writable pointer to its stored statistics choice, so
            // evaluating the button's state can change what the Run All dialog offers next. The
            // other commands pass null.
            int* statisticsChoice = ui.id == res::ID_RUN_ALL ? &runAllChoices_[1] : nullptr;
            const app::CommandState state = app::EvaluateRunCommand(ui.id, GetRunCommandContext(), statisticsChoice);
            ui.Enable(state.enabled, state.reason);
        });
    }
}

// Takes a fresh snapshot of the states the command rules look at. The button updates and the
// handlers both start from it, so a handler decides on the state at the click and not on that of
// the last update.
app::RunCommandContext CMainFrame::GetRunCommandContext() const {
    app::RunCommandContext c;
    c.connected = connectionState_ == 1;
    c.hostExerciser = (hwInfo_.capabilityFlags & kHwCapHostExerciser) != 0;
    c.analyzer = analyzerState_;
    c.statistics = statisticsState_;
    c.checker = protocolCheckerState_;
    c.serialTraceShown = false;
    // A serial trace counts as shown when it has a view, has no path and its trace is valid. A
    // trace opened from a file does not count.
    if (uikit::DocTemplate* t = app_.GetDocTemplate(res::IDR_SERIAL_TRACE))
        for (const auto& d : t->Documents())
            if (!d->Views().empty() && d->GetPathName().empty() && RunTraceValid(d.get())) c.serialTraceShown = true;
    // The slot may be empty or hold a document of another type; the cast gives null in both cases
    // and the chart then counts as not live.
    const auto* live = dynamic_cast<const CStatisticsDoc*>(GetDataConsumer(CStatisticsDoc::kConsumerSlot));
    c.liveChartShown = live && live->IsLive();
    c.runEnabledStatisticsView = GetRunStatisticsSetup() != nullptr;
    c.exerciserEnabled = IsExerciserEnabled(1);
    c.productType = hwInfo_.productType;
    // Whether a document is open is read from consumer slot 1, the script flags from the exerciser
    // document. Without that document the flags keep the defaults of the context.
    c.script.documentOpen = GetDataConsumer(1) != nullptr;
    if (const CExerciserDoc* doc = GetExerciserDoc()) {
        c.script.recording = doc->IsRecordingScript();
        c.script.running = doc->IsScriptRunning();
        c.script.verifying = doc->IsVerifyingScript();
        c.script.loaded = doc->IsScriptLoaded();
        c.script.commandRunning = !doc->IsReady();
    }
    return c;
}

void CMainFrame::GetRunSelectors(int& sub, int& sequencer, int& third) const {
    sub = runSub_;
    sequencer = runSequencer_;
    third = runThird_;
}

// Gives out the frame's own copy, null until a setup was run or a trace shown. A later run assigns
// into the same object, so a caller that must keep the contents has to copy them.
const CSetup* CMainFrame::GetLastRunSetup(int& sub, int& sequencer, int& events) const {
    GetRunSelectors(sub, sequencer, events);
    return runSetup_.get();
}

// Saves the last run setup through a temporary setup document with a hidden window, since writing
// it goes through the document and its view. Returns false when there is no run setup, no setup
// template or no document, or when the save fails.
bool CMainFrame::SaveLastRunSetup(const std::string& path) {
    int sub = 0, sequencer = 0, events = 0;
    const CSetup* setup = GetLastRunSetup(sub, sequencer, events);
    uikit::DocTemplate* setups = app_.GetDocTemplate(res::IDR_SETUP);
    if (!setup || !setups) return false;
    auto* doc = dynamic_cast<CSetupDoc*>(setups->OpenDocumentFile({}, false));
    if (!doc) return false;
    doc->SetPathName(path, false);
    // Set before the frame exists so that the views already find the right setup at their initial
    // update; it is set again afterwards, when there is a view to take the selectors.
    doc->SetSetup(*setup, sub, sequencer, events);
    // A hidden frame: its views get their first update but it is never shown.
    if (uikit::MdiChildFrame* frame = setups->CreateNewFrame(doc)) {
        frame->hide();
        // The initial update goes to the views that sit in the new hidden frame, not to others the
        // document might have.
        for (uikit::View* v : doc->Views())
            if (uikit::MdiChildFrame::FrameOf(v) == frame) v->OnInitialUpdate();
        doc->SetSetup(*setup, sub, sequencer, events);   // now that the view exists
    }
    const bool saved = doc->DoSave(path);   // a temporary file renamed over the path
    // After a failed save the path must not pass for this run's setup, so a file left there from
    // an earlier save is removed as well.
    if (!saved && plat::FileExists(path)) plat::RemoveFile(path);
    doc->OnCloseDocument();   // the frame goes with the document
    return saved;
}

void CMainFrame::GetRunStatisticsSelectors(int& sub, int& page) const {
    sub = runStatisticsSub_;
    page = runStatisticsPage_;
}

// These three note the meter's stamp at the moment of the call, so they have to be called when the
// event happens. StampCapture hands the stored values to the trace document later.
void CMainFrame::StampCaptureStop() { stopStamp_ = meter_.GetStamp(); }
void CMainFrame::StampCaptureStart() { startStamp_ = meter_.GetStamp(); }
void CMainFrame::StampCaptureTrigger() { triggerStamp_ = meter_.GetStamp(); }

// ---- Choosing and downloading the setup ---------------------------------------

CSetupView* CMainFrame::ChooseRunSetupView() {
    // By the workspace's trace run type: the active or marked setup, or the user's choice.
    if (workSpace_)
        return dynamic_cast<CSetupView*>(ChooseRunView(workspace::kFolderAnalyzerSetup, workSpace_->GetTraceRunType()));
    // Without a workspace there are no run types to go by; the active window's active view is
    // taken if it is a setup view, otherwise there is nothing to run.
    if (uikit::MdiChildFrame* child = ActiveChildFrame())
        if (auto* view = dynamic_cast<CSetupView*>(child->GetActiveView())) return view;
    return nullptr;
}

// Chooses, checks and downloads the analyzer setup. Returns 1 once the setup was sent and 0 when
// there is none or a check refuses it. It neither sends the run command nor changes
// analyzerState_: OnRunAnalyzer and OnRunAll do that, so that Run All can start several modules
// with one command.
int CMainFrame::RunAnalyzer() {
    CSetupView* view = ChooseRunSetupView();
    CSetupDoc* doc = view ? view->GetSetupDoc() : nullptr;
    if (!doc) return 0;
    // The run works on a copy, so edits made in the setup window afterwards do not change what a
    // later Show attaches to the trace. Later runs assign into the existing object, which keeps
    // its address and with it the pointer GetLastRunSetup gave out.
    if (!runSetup_) runSetup_ = std::make_unique<CSetup>(doc->GetSetup());
    else *runSetup_ = doc->GetSetup();
    // The hardware texts are taken at the run and given to the trace document when it is opened,
    // so they describe the board as it was when the capture was started.
    hardwareText_[0] = FormatHardwareInfo(0);
    hardwareText_[1] = FormatHardwareInfo(1);

    const std::string tempFolder = app_.GetTempFolder();
    // A probe set on the frame takes precedence over the file system. An empty temp folder name is
    // looked up as /tmp. If the space cannot be found out, value_or(0) below makes the check work
    // with zero free bytes.
    const std::optional<std::uint64_t> freeBytes =
        freeSpaceProbe_ ? freeSpaceProbe_(tempFolder) : RunFolderFreeSpace(tempFolder.empty() ? "/tmp" : tempFolder);
    if (const auto box = app::CheckCaptureSpace(runSetup_->GetTraceSize(), freeBytes.value_or(0), app_.GetSystemTempFolder())) {
        uikit::MessageBox(*box, kRunAnalyzerCaption, uikit::MB_ICONWARNING, this);
        return 0;
    }
    // Checked on the copy made above, so the setup that is tested is the one that goes to the
    // board.
    if (!app::BusModeAgrees(hwInfo_.busType, runSetup_->GetBusType())) {
        uikit::MessageBox("The selected setup is not compatible with the current bus!", kRunAnalyzerCaption,
                          uikit::MB_ICONINFORMATION, this);
        return 0;
    }
    std::vector<std::uint8_t> image;
    std::string error;
    // An empty image stops the run even when the build reports success. The reason goes to the log
    // if there is one; no message box is shown here.
    if (!view->BuildDownloadImage(image, error) || image.empty()) {
        if (!error.empty()) plat::Log(plat::LogLevel::Warning, "No analyzer image: " + error);
        return 0;
    }
    int sub = 0, sequencer = 0, row = 0;
    // The selectors are stored before the event budget is worked out, because RunEventBudget reads
    // runSub_ and runSequencer_ and would otherwise judge the previous run's sequencer.
    view->GetActiveSequencer(sub, sequencer, row);
    runSub_ = sub;
    runSequencer_ = sequencer;
    runThird_ = row;
    CSequencer* runSequencer = runSetup_->GetSequencer(sub, sequencer);

    CModelDefinition* model = runSetup_->GetModelDefinition();
    const int maxEvents = model ? model->GetMaxEvents() : 0;
    const int sequencerEvents = runSequencer ? runSequencer->GetUsedEventCount() : 0;
    // States 0 and 1 mean that statistics are going: a start sets 0, and OnRunStatistics starts
    // from 2 alone. Then analyzer and statistics share the board and their combined needs are
    // checked.
    if (statisticsState_ == 0 || statisticsState_ == 1) {
        const app::EventBudget budget = RunEventBudget();
        if (const auto box = app::CheckAnalyzerBesideStatistics(budget)) {
            uikit::MessageBox(*box, kRunAnalyzerCaption, uikit::MB_ICONINFORMATION, this);
            return 0;
        }
    }
    // This warning just informs: the dialog's result is not looked at and the run goes on.
    // ShouldShow lets it be left out.
    if (app::NeedsEventUsageWarning(runSetup_->GetBusType(), maxEvents, sequencerEvents)) {
        CEventUsageWarningDlg warning(this);
        if (warning.ShouldShow()) warning.DoModal();
    }
    // The last step that can refuse comes after all other checks, so a rejected setup does not
    // cost the user the current trace windows. Cancel at a save question ends the run before
    // anything is sent.
    if (!CloseTraceWindows(true)) return 0;

    // The document takes the consumer slot before the command goes out, so it is already in place
    // when the board answers.
    SetDataConsumer(CSetupDoc::kConsumerSlot, doc);
    SendDeviceCommand(HOST_CMD_ANALYZER_SETUP, image.data(), static_cast<std::uint32_t>(image.size()));
    // Done after the download, so that a setup refused by one of the checks does not become the
    // default template of its bus.
    if (model) view->SaveTemplate(CSetupView::DefaultTemplatePath(app_.GetTemplatesFolder(true), model->GetBusName()));
    return 1;
}

// Gathers what analyzer and statistics need together, for the check made from either side. It
// reads the stored run copies and selectors, so both Run methods must update theirs before they
// call it.
app::EventBudget CMainFrame::RunEventBudget() const {
    app::EventBudget b;
    // Both setups must be known here. If one was never run from this frame, for instance because
    // the board was already counting at the connection, there is nothing to compare and the other
    // fields keep their defaults.
    b.otherStartedHere = runSetup_ && runStatisticsSetup_;
    if (!b.otherStartedHere) return b;
    b.busType = runSetup_->GetBusType();
    CModelDefinition* model = runSetup_->GetModelDefinition();
    b.maxEvents = model ? model->GetMaxEvents() : 0;
    CSequencer* sequencer = runSetup_->GetSequencer(runSub_, runSequencer_);
    b.sequencerEvents = sequencer ? sequencer->GetUsedEventCount() : 0;
    b.analyzerSubSetup = runSub_;
    b.analyzerFrequency = sequencer ? sequencer->GetTimingFrequency() : 0;
    b.statisticsSubSetup = runStatisticsSub_;
    // A missing subsetup, page or sequencer counts as zero, so a stale selector gives a small
    // budget instead of a null access.
    const CSubStatisticsSetup* sub = runStatisticsSetup_->GetSubSetup(runStatisticsSub_);
    b.statisticsFrequency = sub ? static_cast<int>(sub->GetTimingFrequencyIndex()) : 0;
    // The running counter page counts when one of its counters is enabled.
    CStatisticsEventCounter* page = runStatisticsSetup_->GetEventCounter(runStatisticsSub_, runStatisticsPage_);
    b.counterEnabled = false;
    // The test for page stands in the loop condition, so a missing page leaves counterEnabled
    // false.
    for (int k = 0; page && k < page->GetCounterCount(); ++k)
        if (const CStatisticsEventExpression* c = page->GetCounter(k); c && c->IsEnabled()) b.counterEnabled = true;
    b.statisticsEvents = page ? page->GetUsedEventCount() : 0;
    return b;
}

CStatisticsSetupView* CMainFrame::ChooseRunStatisticsView() {
    if (workSpace_)
        return dynamic_cast<CStatisticsSetupView*>(
            ChooseRunView(workspace::kFolderStatisticsSetup, workSpace_->GetStatisticsRunType()));
    if (uikit::MdiChildFrame* child = ActiveChildFrame())
        if (auto* view = dynamic_cast<CStatisticsSetupView*>(child->GetActiveView())) return view;
    return nullptr;
}

// The statistics counterpart of RunAnalyzer, with the same contract: 1 means the setup was sent,
// and the caller sends the run command and sets the state.
int CMainFrame::RunStatistics() {
    CStatisticsSetupView* view = ChooseRunStatisticsView();
    CStatisticsSetupDoc* doc = view ? view->GetSetupDoc() : nullptr;
    if (!doc) return 0;
    if (!runStatisticsSetup_) runStatisticsSetup_ = std::make_unique<CStatisticsSetup>(doc->GetSetup());
    else *runStatisticsSetup_ = doc->GetSetup();
    if (!app::BusModeAgrees(hwInfo_.busType, runStatisticsSetup_->GetBusType())) {
        uikit::MessageBox("The selected statistics setup is not compatible with the current bus!",
                          kRunStatisticsCaption, uikit::MB_ICONINFORMATION, this);
        return 0;
    }
    std::vector<std::uint8_t> block, header;
    // Fills both download blocks from the view. A refusal ends the run before the selectors, the
    // live chart or the consumer slot are touched.
    if (!view->CollectUsedEvents(block, header)) return 0;
    // Writes straight into the frame's selectors, which RunEventBudget just below and
    // OnShowStatistics later rely on.
    view->GetCurrentPage(runStatisticsSub_, runStatisticsPage_);
    // Analyzer states 1 and 2 are those of a running analyzer: OnRunAnalyzer does not start in
    // them and OnShowTrace halts them first.
    if (analyzerState_ == 1 || analyzerState_ == 2) {
        if (const auto box = app::CheckStatisticsBesideAnalyzer(RunEventBudget())) {
            uikit::MessageBox(*box, kRunStatisticsCaption, uikit::MB_ICONINFORMATION, this);
            return 0;
        }
    }
    // The old live chart is released before the new setup goes out, so counts of the new run do
    // not end up in a chart laid out for the previous one.
    CloseStatisticsWindows();
    SetDataConsumer(CStatisticsSetupDoc::kConsumerSlot, doc);
    // Two commands make up the download: the block of used events goes first, the setup header
    // second.
    SendDeviceCommand(HOST_CMD_STATISTICS_604, block.data(), static_cast<std::uint32_t>(block.size()));
    SendDeviceCommand(HOST_CMD_STATISTICS_SETUP, header.data(), static_cast<std::uint32_t>(header.size()));
    if (CModelDefinition* model = runStatisticsSetup_->GetModelDefinition())
        view->SaveSetupFile(stats::DefaultTemplatePath(app_.GetTemplatesFolder(true), model->GetBusName()));
    return 1;
}

namespace {
// The run and halt commands share this payload of two 32-bit words, the module mask followed by
// zero. Several modules go into one command by combining their bits.
void RunSendModuleMask(CMainFrame& frame, std::uint16_t command, std::uint32_t mask) {
    const std::uint32_t payload[2] = {mask, 0};
    frame.SendDeviceCommand(command, payload, sizeof payload);
}
} // namespace

void CMainFrame::OnRunAnalyzer() {
    const app::RunCommandContext c = GetRunCommandContext();
    if (!c.connected || c.hostExerciser) return;
    // Starting is possible from 0, 3 and 4; in 1 and 2 the analyzer is already running. The
    // handler checks this itself, since the state may have changed after the button was last
    // updated.
    if (analyzerState_ != 0 && analyzerState_ != 3 && analyzerState_ != 4) return;
    if (!RunAnalyzer()) return;
    RunSendModuleMask(*this, HOST_CMD_RUN, app::kMaskAnalyzer);
    // Set as soon as the command is sent, without waiting for the board, so a second click right
    // after is already turned away by the check above.
    analyzerState_ = 1;
}

void CMainFrame::OnRunStatistics() {
    const app::RunCommandContext c = GetRunCommandContext();
    if (!c.connected || c.hostExerciser || statisticsState_ != 2) return;
    if (!RunStatistics()) return;
    RunSendModuleMask(*this, HOST_CMD_RUN, app::kMaskStatistics);
    // State 0 here stands for started, unlike the analyzer, where 0 is the empty trace buffer and
    // 1 follows a start.
    statisticsState_ = 0;
}

void CMainFrame::OnRunProtocolChecker() {
    const app::RunCommandContext c = GetRunCommandContext();
    if (!c.connected || c.hostExerciser || protocolCheckerState_ != 2) return;
    if (!RunProtocolChecker()) return;
    RunSendModuleMask(*this, HOST_CMD_RUN, app::kMaskChecker);
    protocolCheckerState_ = 0;
}

// Each chosen module downloads its own setup first, then one run command starts those that
// succeeded. A module that is refused drops out without stopping the others.
void CMainFrame::OnRunAll() {
    const app::RunCommandContext c = GetRunCommandContext();
    if (!c.connected) {
        uikit::MessageBox(app::kNoHardwareText, kRunAnalyzerCaption, uikit::MB_ICONINFORMATION, this);
        return;
    }
    CRunAllDlg dialog(this);
    dialog.SetLines(app::MakeRunAllLines(c, runAllChoices_));
    if (dialog.DoModal() != uikit::IDOK) return;
    // The choices are kept after OK alone, so a cancelled dialog leaves those of the last run in
    // place for the next time.
    for (int i = 0; i < 4; ++i) runAllChoices_[i] = dialog.GetChoice(i);
    // If the analyzer is accepted and the statistics are refused, the mask holds just the analyzer
    // bit, plus the checker's if that was chosen and accepted.
    std::uint32_t mask = 0;
    if (runAllChoices_[CRunAllDlg::kAnalyzer] && RunAnalyzer()) {
        mask |= app::kMaskAnalyzer;
        // Set before the statistics are prepared, although nothing runs yet: RunStatistics looks
        // at this state to decide whether its events must fit beside the analyzer's. Setting it
        // after the run command would skip that check for a joint start.
        analyzerState_ = 1;
    }
    if (runAllChoices_[CRunAllDlg::kStatistics] && RunStatistics()) {
        mask |= app::kMaskStatistics;
        statisticsState_ = 0;
    }
    if (runAllChoices_[CRunAllDlg::kChecker] && RunProtocolChecker()) {
        mask |= app::kMaskChecker;
        protocolCheckerState_ = 0;
    }
    // With no module accepted the mask is 0 and no run command is sent.
    if (mask) RunSendModuleMask(*this, HOST_CMD_RUN, mask);
    // The script comes last, after the run command for the modules has gone out, so that its
    // traffic follows their start.
    if (runAllChoices_[CRunAllDlg::kScript] && GetExerciserDoc()) RunExerciserScript();
}

// ---- Halt -------------------------------------------------------------------------

bool CMainFrame::IsTraceDownloadWaiting() const {
    // A document without a view is passed over, as are traces that belong to a file.
    for (uikit::Document* doc : CurrentTraceDocuments(app_))
        if (!doc->Views().empty() && RunTraceWaiting(doc)) return true;
    return false;
}

void CMainFrame::OnHaltProtocolChecker() { RunSendModuleMask(*this, HOST_CMD_HALT, app::kMaskChecker); }

void CMainFrame::OnHaltStatistics() {
    const app::RunCommandContext c = GetRunCommandContext();
    // Halting statistics that are already halted would send a needless command. statisticsState_
    // is not changed here; the handler just sends the request.
    if (!c.connected || c.hostExerciser || statisticsState_ == 2) return;
    RunSendModuleMask(*this, HOST_CMD_HALT, app::kMaskStatistics);
}

void CMainFrame::OnHaltAnalyzer() {
    RunSendModuleMask(*this, HOST_CMD_HALT, app::kMaskAnalyzer);
    // A document still waiting for its upload is closed without a question, since it holds no data
    // yet. The call closes all current trace windows, not just the waiting one.
    if (IsTraceDownloadWaiting()) CloseTraceWindows(false);
}

void CMainFrame::OnHaltAll() {
    RunSendModuleMask(*this, HOST_CMD_HALT, app::kMaskAll);
    // The mask reaches the board's modules; a running exerciser script is stopped separately
    // through its document.
    if (const CExerciserDoc* doc = GetExerciserDoc(); doc && doc->IsScriptRunning()) HaltExerciserScript();
    if (IsTraceDownloadWaiting()) CloseTraceWindows(false);
}

// ---- Show -------------------------------------------------------------------------

// The stop, start and trigger times and meter stamps of the capture record.
template <class Trace>
void CMainFrame::StampCapture(Trace& trace) const {
    // The trace has its own words for these: the frame's stop is Full there and its start is Run.
    // Times and stamps must be paired the same way. One template serves both trace classes, which
    // need the same six setters.
    trace.SetFullTime(static_cast<std::time_t>(captureStop_));
    trace.SetRunTime(static_cast<std::time_t>(captureStart_));
    trace.SetTriggerTime(static_cast<std::time_t>(captureTrigger_));
    trace.SetFullStamp(stopStamp_.data());
    trace.SetRunStamp(startStamp_.data());
    trace.SetTriggerStamp(triggerStamp_.data());
}

// With onlyValid false, a window whose trace is not valid yet counts as well. Documents without a
// view never count.
bool CMainFrame::IsTraceShown(bool onlyValid) const {
    for (uikit::Document* doc : CurrentTraceDocuments(app_))
        if (!doc->Views().empty() && (!onlyValid || RunTraceValid(doc))) return true;
    return false;
}

// Closes the windows of the current traces and leaves those opened from files. With ask set, false
// means that a question was cancelled and nothing was closed.
bool CMainFrame::CloseTraceWindows(bool ask) {
    const std::vector<uikit::Document*> docs = CurrentTraceDocuments(app_);
    // All questions are asked before the first document closes, so a Cancel at the last of three
    // still keeps all three.
    if (ask)
        for (uikit::Document* doc : docs)
            if (!doc->SaveModified()) return false;
    // The list is fetched again because the questions may have changed it: a document closed
    // meanwhile, or one that now has a path, is no longer in it.
    for (uikit::Document* doc : CurrentTraceDocuments(app_)) doc->OnCloseDocument();
    return true;
}

// Opens the saved file in place of the current trace it came from, taking over that window's
// position. If the document can go on in the file itself, no second window is opened.
void CMainFrame::OpenSavedTrace(uikit::DocTemplate& docTemplate, const std::string& path) {
    // A range saved is a copy; the whole trace saved, its document goes on in the file.
    for (uikit::Document* doc : RunTraceDocuments(app_))
        if (auto* trace = dynamic_cast<CTraceDoc*>(doc); trace && trace->SavedAsPath() == path)
            if (trace->TakeSavedFile(path)) return;
    // Looks for the current trace, of either kind, that was last saved under this path. None is
    // found for a copy of something else, and then the file simply opens.
    uikit::Document* current = nullptr;
    for (uikit::Document* doc : CurrentTraceDocuments(app_)) {
        const CTraceDoc* trace = dynamic_cast<CTraceDoc*>(doc);
        const CSerialTraceDoc* serial = dynamic_cast<CSerialTraceDoc*>(doc);
        const std::string saved = trace ? trace->SavedAsPath() : serial ? serial->SavedAsPath() : std::string();
        if (!saved.empty() && saved == path) current = doc;
    }
    uikit::MdiChildFrame* old = nullptr;
    for (uikit::MdiChildFrame* child : ChildFrames())
        if (current && child->GetDocument() == current) old = child;
    // A minimised window's rectangle, or a sliver of a window (tiled among
    // many), is no place for a window: the file then opens where a new
    // window opens.
    const QRect oldPlace = old && !old->isMinimized() ? old->geometry() : QRect();
    const QSize smallest = uikit::SmallestWindow();
    // With a smallest window of 200 by 100, an old one 150 wide yields an empty QRect, and isValid
    // below leaves the new window where it opened. A minimised or missing window gives an empty
    // rectangle from the start.
    const QRect place = oldPlace.width() >= smallest.width() && oldPlace.height() >= smallest.height() ? oldPlace : QRect();
    const bool maximized = old && old->isMaximized();
    // Opening may ask (a file it cannot read): the current trace may go meanwhile.
    const uikit::DocumentGuard stillThere(current);
    uikit::Document* opened = docTemplate.OpenDocumentFile(path, true);
    // Past this point the current document exists and is still open, which the close at the end
    // depends on. Without one the opened file is left as it is.
    if (!opened || !stillThere) return;
    for (uikit::MdiChildFrame* child : ChildFrames())
        if (child->GetDocument() == opened) {
            // Maximising wins over the stored rectangle: applying a maximised window's geometry
            // would give an ordinary window of that size.
            if (maximized) child->showMaximized();
            else if (place.isValid()) child->setGeometry(place);
        }
    current->OnCloseDocument();   // saved: nothing to ask
}

// Queues the current traces for closing and walks the queue, asking about complete captures. The
// questions run nested event loops, so this method can be entered again; the inner call adds to
// the queue and returns, and the outer walk takes over its entries.
void CMainFrame::CloseTraceWindowsForDevice() {
    for (uikit::Document* doc : CurrentTraceDocuments(app_))
        if (std::none_of(deviceTraceCloses_.begin(), deviceTraceCloses_.end(),
                         [doc](const uikit::DocumentGuard& queued) { return queued.get() == doc; }))
            deviceTraceCloses_.emplace_back(doc);
    // Called again from inside a question (another connection event): the
    // walk that asks takes the windows just added.
    if (closingDeviceTraces_) return;
    // Marks the walk until the method returns, so that a nested call leaves at the test above
    // instead of asking a second question on top of the first.
    const BusyFlag walking(closingDeviceTraces_);
    // The walk goes by index and reads the size anew each time, because a nested call may append
    // to the vector and move its storage, which would break iterators. For the same reason the
    // guard below is a copy, not a reference.
    for (std::size_t i = 0; i < deviceTraceCloses_.size(); ++i) {
        const uikit::DocumentGuard guard = deviceTraceCloses_[i];
        uikit::Document* doc = guard.get();
        // Gone meanwhile, or saved to a file: no longer a current trace.
        if (!doc || !IsOpenTraceDocument(app_, doc) || !doc->GetPathName().empty()) continue;
        // An upload that broke off cannot be finished once the device is gone, so it is closed
        // without a question.
        if (!RunTraceComplete(doc)) {
            doc->OnCloseDocument();
            continue;
        }
        // A whole capture is asked about as unsaved changes: Yes saves it
        // (the window goes when the save is done), No lets it go, Cancel keeps it.
        const bool modified = doc->IsModified();
        // SaveModified asks about modified documents, and a fresh capture need not be marked as
        // one. The old flag is kept above so that it can be put back.
        doc->SetModifiedFlag(true);
        const bool close = doc->SaveModified();
        if (!guard || !IsOpenTraceDocument(app_, doc)) continue;   // closed during the question
        if (close) {
            doc->OnCloseDocument();
            continue;
        }
        // SaveModified gives false both for Cancel and for a Yes whose save is still running. The
        // trace's own saving state tells the two apart.
        const bool saving = [doc] {
            if (auto* trace = dynamic_cast<CTraceDoc*>(doc)) return trace->GetTrace().IsSaving();
            if (auto* serial = dynamic_cast<CSerialTraceDoc*>(doc)) return serial->GetTrace().IsSaving();
            return false;
        }();
        // After Cancel an unmodified capture goes from false over true back to false. While a save
        // is running the flag is left to it.
        if (!saving) doc->SetModifiedFlag(modified);
    }
    // Emptied after the whole walk, when entries added during the questions have been handled too;
    // clearing earlier would pull the queue away under the loop.
    deviceTraceCloses_.clear();
}

// Closes the tool dialogs of all open traces, those from files included, and tells whether there
// was one. OnWorkerMessage closes the trace windows just when there was none.
bool CMainFrame::CloseTraceToolDialogs() {
    bool open = false;
    for (uikit::Document* doc : RunTraceDocuments(app_)) {
        if (dynamic_cast<CSerialTraceDoc*>(doc)) {
            for (uikit::View* view : doc->Views())
                if (auto* serialView = dynamic_cast<CSerialTraceView*>(view)) {
                    // The calls are joined with |= and not ||, since || would skip the second
                    // close once the first had found a dialog.
                    open |= serialView->CloseTraceCheckDlg();
                    open |= serialView->CloseTraceCountDlg();
                }
            continue;
        }
        auto* trace = dynamic_cast<CTraceDoc*>(doc);
        // A parallel trace whose cache state is 0 is skipped, so its views are not asked for a
        // count dialog.
        if (!trace || trace->GetTrace().GetCacheState() == 0) continue;
        for (uikit::View* view : doc->Views())
            if (auto* traceView = dynamic_cast<CTraceView*>(view)) open |= traceView->CancelCountDialog();
    }
    return open;
}

void CMainFrame::OnShowTrace() {
    const app::RunCommandContext c = GetRunCommandContext();
    if (!c.connected || c.hostExerciser) return;
    // The destructor clears the pending query on every way out from here on, early returns
    // included. A new return below therefore needs no clearing of its own.
    struct QueryClear {
        CMainFrame* frame;
        ~QueryClear() { frame->SetAnalyzerQueryPending(0); }
    } clearQuery{this};

    // A valid current trace that has a window is not uploaded again: if minimised it is restored,
    // otherwise the status line says it is already shown. Either way the method ends here.
    for (uikit::Document* doc : CurrentTraceDocuments(app_)) {
        if (doc->Views().empty() || !RunTraceValid(doc)) continue;
        for (uikit::MdiChildFrame* child : ChildFrames()) {
            if (child->GetDocument() != doc) continue;
            if (child->isMinimized()) {
                child->showNormal();
                return;
            }
        }
        SetStatusText("Warning: Trace already shown", true);
        return;
    }
    if (analyzerState_ == 0) {
        SetStatusText("Warning: Trace buffer is empty");
        return;
    }
    // A running analyzer is halted before its trace is fetched, so Show also ends a capture in
    // progress.
    if (analyzerState_ == 1 || analyzerState_ == 2) RunSendModuleMask(*this, HOST_CMD_HALT, app::kMaskAnalyzer);
    // The board may hold a trace although nothing was run from this frame. A setup made for the
    // connected bus then stands in, with all selectors at 0, because the trace document needs one
    // attached.
    if (!runSetup_) {
        runSetup_ = std::make_unique<CSetup>();
        runSetup_->InitForBus(app::SetupBusTypeForBoard(hwInfo_.busType), hwInfo_.capabilityFlags);
        runSub_ = runSequencer_ = runThird_ = 0;
    }
    // Bus types from 100 up are shown in serial trace documents, lower ones in the parallel trace
    // window below.
    if (runSetup_->GetBusType() >= 100) {
        ShowSerialTrace();
        return;
    }
    uikit::DocTemplate* traces = app_.GetDocTemplate(res::IDR_TRACE);
    CTraceDoc* doc = traces ? CTraceDoc::OpenForDownload(*traces) : nullptr;
    if (!doc) return;
    // Setup, hardware texts and mnemonics are in place before the download starts, so the first
    // data to arrive already finds them.
    doc->AttachSetup(runSetup_.get(), static_cast<std::uint32_t>(runSub_), static_cast<std::uint32_t>(runSequencer_),
                     static_cast<std::uint32_t>(runThird_));
    doc->SetHwInfoTexts(hardwareText_[0], hardwareText_[1]);
    doc->GetTrace().SetAddrMnemonics(addrMnemonics_);
    doc->BeginTraceDownload(dispatcher_.get());
    StampCapture(doc->GetTrace());
}

// The serial counterpart of the steps at the end of OnShowTrace, in the same order. It uses
// runSetup_ without a test, so the caller must have made one.
void CMainFrame::ShowSerialTrace() {
    uikit::DocTemplate* traces = app_.GetDocTemplate(res::IDR_SERIAL_TRACE);
    CSerialTraceDoc* doc = traces ? CSerialTraceDoc::OpenForDownload(*traces) : nullptr;
    if (!doc) return;
    doc->AttachSetup(runSetup_.get(), static_cast<std::uint32_t>(runSub_), static_cast<std::uint32_t>(runSequencer_),
                     static_cast<std::uint32_t>(runThird_));
    doc->SetFileNames(hardwareText_[0], hardwareText_[1]);
    doc->GetTrace().SetAddrMnemonics(addrMnemonics_);
    doc->BeginTraceProcessing(dispatcher_.get());
    StampCapture(doc->GetTrace());
}

void CMainFrame::OnShowStatistics() {
    const app::RunCommandContext c = GetRunCommandContext();
    if (!c.connected || c.hostExerciser) return;
    if (auto* live = dynamic_cast<CStatisticsDoc*>(GetDataConsumer(CStatisticsDoc::kConsumerSlot));
        live && live->IsLive()) {
        SetStatusText("Warning: Statistics already shown", true);
        return;
    }
    if (statisticsState_ == 2) {
        SetStatusText("Warning: Cannot show when halted", true);
        return;
    }
    // The other states have no warning of their own and end here without a message.
    if (statisticsState_ != 0 && statisticsState_ != 1) return;
    const CStatisticsSetup* setup = GetRunStatisticsSetup();
    if (!setup) {
        SetStatusText("Warning: Cannot show when no statistics setup exists", true);
        return;
    }
    // The board may still count with a setup from an earlier session. This compares just the bus
    // types; a different setup for the same bus passes.
    if (!app::BusModeAgrees(hwInfo_.busType, setup->GetBusType())) {
        uikit::MessageBox("You have connected to a Halvarex where the running statistics\nis not compatible with the "
                          "current run statistics setup.\n\nCreate a run statistics compatible with the current bus "
                          "or open\nthe setup used when the sampling was started and try again.",
                          "Show Statistics", uikit::MB_ICONWARNING, this);
        return;
    }
    // The other windows make room: minimised, not activated.
    if (MdiArea()) {
        // Done before the chart document is opened, so that its own windows are not minimised
        // along with the rest.
        for (QMdiSubWindow* w : MdiArea()->subWindowList()) w->showMinimized();
    }
    uikit::DocTemplate* charts = app_.GetDocTemplate(res::IDR_STATISTICS_CHART);
    auto* doc = charts ? dynamic_cast<CStatisticsDoc*>(charts->OpenDocumentFile({})) : nullptr;
    if (!doc) return;
    // The document is made live and takes the consumer slot before its setup is filled in; a
    // document in the slot that is not live would not be found by the test at the top.
    doc->SetLive(true);
    SetDataConsumer(CStatisticsDoc::kConsumerSlot, doc);
    doc->SetStatisticsSetup(*setup, runStatisticsSub_, runStatisticsPage_);
    // One window per shown chart, bound from the last shown chart towards the first.
    std::vector<int> shown;
    // Collects the indexes of the chart definitions that exist and have their show flag set, in
    // ascending order. If there are none, the one window already opened stays without chart
    // settings.
    if (const CSubStatisticsSetup* sub = doc->Samples().GetSetup().GetSubSetup(runStatisticsSub_)) {
        const auto& defs = sub->GetChartDefinitions();
        for (std::size_t k = 0; k < defs.size(); ++k)
            if (defs[k] && defs[k]->GetShowFlag()) shown.push_back(static_cast<int>(k));
    }
    // Starts at 1 because opening the document already made the first window: three shown charts
    // need two more.
    for (std::size_t k = 1; k < shown.size(); ++k) {
        uikit::MdiChildFrame* frame = charts->CreateNewFrame(doc);
        if (!frame) break;
        frame->InitialUpdateFrame();
    }
    const auto& views = doc->Views();
    // With charts 0, 2 and 5 shown, the views in order get 5, 2 and 0. The test against the view
    // count matters when creating a frame failed and there are fewer views than charts.
    for (std::size_t k = 0; k < views.size() && k < shown.size(); ++k) {
        if (auto* view = dynamic_cast<CStatisticsView*>(views[k])) view->LoadChartSettings(shown[shown.size() - 1 - k]);
    }
    doc->UpdateAllViews();
    if (MdiArea()) MdiArea()->tileSubWindows();
}

// The chart windows stay open with what they hold: the document stops being live, is marked as
// modified so that closing it asks about saving, and gives up the consumer slot so that a new
// chart can take it.
void CMainFrame::CloseStatisticsWindows() {
    auto* live = dynamic_cast<CStatisticsDoc*>(GetDataConsumer(CStatisticsDoc::kConsumerSlot));
    if (!live) return;
    live->SetLive(false);
    live->SetModifiedFlag(true);
    SetDataConsumer(CStatisticsDoc::kConsumerSlot, nullptr);
}

void CMainFrame::OnShowAll() {
    // Statistics come first because showing them minimises the other windows. OnShowTrace runs
    // last, so it can restore a trace window minimised by that step or open a new one on top.
    OnShowStatistics();
    std::string reason;
    if (GetExerciserDoc() && CheckExerciserScriptCommand(34057, reason)) ShowExerciserScript();
    OnShowTrace();
}
