/*
 * Builds the sheet's pages and buttons and joins them to the frame's services and the test
 * executer. The run itself lives in the executer; the sheet holds the device list, the selected
 * index and the connection and closing flags, from which UpdateButtons works out the button
 * states. Calls come in the order constructor, Initialize, OnInitDialog, because the last one uses
 * the pages and bus values that Initialize set. Frame events go straight to the executer, and the
 * steps it posts return later through the Qt event queue. The cancel button first stops a run and
 * otherwise closes, and done saves both profile pages on the way out.
 */
#include "checker/compliance/ui/CComplianceTestPropSheet.h"

#include "appbase/FrameServices.h"
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceCatalogue.h"
#include "checker/compliance/ComplianceSetupFile.h"
#include "checker/compliance/ui/CComplianceCheckerDebugger.h"
#include "checker/compliance/ui/CComplianceTestCmdSetup.h"
#include "checker/compliance/ui/CComplianceTestOptionsPropPg.h"
#include "checker/compliance/ui/CComplianceTestSettingsPropPg.h"
#include "checker/compliance/ui/CComplianceTestSetupPropPg.h"
#include "comm/Message.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "trace/TraceRunLink.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace compliance {

namespace {
// These indices must follow the order of the AddPage calls in Initialize; if one side changes
// alone, ActivatePage shows the wrong page.
constexpr int kSetupPage = 0;
constexpr int kSettingsPage = 1;
constexpr int kTranscriptPage = 2;
} // namespace

CComplianceTestPropSheet::CComplianceTestPropSheet(const QString& caption, QWidget* parent)
    : uikit::PropertySheet(caption, parent)
{
    setObjectName(QStringLiteral("ComplianceTestPropSheet"));
    appbase::IFrameServices& fs = appbase::FrameServices();
    transcript_ = new CComplianceTestOptionsPropPg(this);
    setup_ = new CComplianceTestSetupPropPg(*this);
    // The settings page loads its profile in its own constructor and calls IsPcix on this
    // half-built sheet. That works because IsPcix reads only the frame services and no member set
    // further down.
    settings_ = new CComplianceTestSettingsPropPg(*this);
    auto makeButton = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Qt makes push buttons in a dialog auto-default, so Enter in an edit field could press
        // one of them, for example start a run.
        b->setAutoDefault(false);
        return b;
    };
    run_ = makeButton("Run", "Run");
    load_ = makeButton("Load", "Load");
    save_ = makeButton("Save", "Save");
    debugEnabled_ = fs.AreDebugCommandsEnabled();
    // Without debug rights debug_ stays null, which is why the loops and connects that touch it
    // test the pointer first.
    if (debugEnabled_)
        debug_ = makeButton("Debug", "Debug");
    executer_ = std::make_unique<CComplianceTestExecuter>(*this);
    // State 1 is the connected state, as in OnConnectionChanged, which keeps this flag current
    // afterwards.
    connected_ = fs.GetConnectionState() == 1;
    if (plat::SettingsStore* store = fs.GetProfileStore())
        SetStateKey(*store, fs.GetProfileSectionKey("ComplianceTestPropertySheet"));
    connect(run_, &QPushButton::clicked, this, &CComplianceTestPropSheet::OnRun);
    connect(load_, &QPushButton::clicked, this, &CComplianceTestPropSheet::OnLoad);
    connect(save_, &QPushButton::clicked, this, &CComplianceTestPropSheet::OnSave);
    if (debug_)
        connect(debug_, &QPushButton::clicked, this, &CComplianceTestPropSheet::OnDebug);
    resize(640, 600);
}

CComplianceTestPropSheet::~CComplianceTestPropSheet()
{
    appbase::IFrameServices& fs = appbase::FrameServices();
    // The slot is emptied only if this sheet still holds it, so a consumer that has replaced it
    // stays registered.
    if (fs.GetDataConsumer(8) == this)
        fs.SetDataConsumer(8, nullptr);
    // Timers go first so that no callback can reach the executer while it is torn down. The
    // executer goes before the trace sender, whose pointer it was given in OpenTrace. Left to the
    // member order, traceSender_ is declared last and would be destroyed first.
    for (auto& [token, timer] : timers_)
        delete timer;
    timers_.clear();
    executer_.reset();
    traceSender_.reset();
}

// Bus type 1 counts as PCI-X. The answer is read afresh on each call and picks the settings page's
// profile section, the IUT dialog's variant and the bus type passed when setup files are read or
// written.
bool CComplianceTestPropSheet::IsPcix() const { return appbase::FrameServices().GetHwInfo().busType == 1; }

void CComplianceTestPropSheet::Initialize(const std::vector<CompCheckDeviceInfo>& devices,
                                          const std::array<std::uint32_t, 8>& busWords, std::uint64_t busPosition)
{
    // Pages are added on the first call only; a later call replaces the devices and bus values and
    // keeps the pages.
    if (PageCount() == 0) {
        AddPage(setup_);
        AddPage(settings_);
        AddPage(transcript_);
    }
    devices_ = devices;
    // The first device is preselected. An empty list gives -1, which keeps Run disabled in
    // UpdateButtons.
    selectedDevice_ = devices_.empty() ? -1 : 0;
    busWords_ = busWords;
    busPosition_ = busPosition;
}

void CComplianceTestPropSheet::OnInitDialog()
{
    appbase::FrameServices().SetDataConsumer(8, this);
    if (executer_)
        executer_->InitializeBoard(busWords_[6], busWords_[7], busPosition_);
    // Save where OK stood, then Load, Run and Debug further left.
    QPushButton* ok = OkButton();
    // OK is hidden but stays in its layout, because its position there is what locates the button
    // row below.
    ok->hide();
    if (auto* row = [this, ok]() -> QHBoxLayout* {
            for (int i = 0; i < layout()->count(); ++i)
                if (auto* l = qobject_cast<QHBoxLayout*>(layout()->itemAt(i)->layout()); l && l->indexOf(ok) >= 0)
                    return l;
            return nullptr;
        }()) {
        // Each insert moves the next position one to the right and pushes OK along. With OK at
        // index 1, Debug, Run, Load and Save land at 1, 2, 3 and 4 and OK ends at 5; without
        // Debug, Run takes 1. If no row holds OK, nothing is inserted.
        int at = row->indexOf(ok);
        for (QPushButton* b : {debug_, run_, load_, save_})
            if (b) {
                b->setMinimumSize(ok->sizeHint());
                row->insertWidget(at++, b);
            }
    }
    setup_->FillDevices();
    ReloadTests();
    CancelButton()->setText(QStringLiteral("Close"));
    UpdateButtons();
    // Going through the pages backwards makes each one active once and leaves Setup showing.
    SetActivePage(kTranscriptPage);
    SetActivePage(kSettingsPage);
    SetActivePage(kSetupPage);
}

// ---- Services

bool CComplianceTestPropSheet::GetDeviceInfo(int index, CompCheckDeviceInfo& device)
{
    // An index of -1, meaning no device, or one past the end gives false and leaves the caller's
    // record untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= devices_.size())
        return false;
    device = devices_[static_cast<std::size_t>(index)];
    return true;
}

std::string CComplianceTestPropSheet::FormatDeviceEntry(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= devices_.size())
        return {};
    const CompCheckDeviceInfo& d = devices_[static_cast<std::size_t>(index)];
    // With address 0x800, vendor 0x1234 named V and device 0x5678 named D the entry reads "0x800,
    // Vendor: 0x1234 V, Device: 0x5678, D " including the trailing space.
    return plat::Format("0x%X,  Vendor: 0x%X %s, Device: 0x%X, %s ", d.configAddress, d.vendorId, d.vendorName.c_str(),
                        d.deviceId, d.deviceName.c_str());
}

void CComplianceTestPropSheet::SetSelectedDevice(int index)
{
    // The index is stored unchecked: a negative one disables Run, and GetDeviceInfo checks the
    // upper bound when the device is needed. The button update can also move the keyboard focus.
    selectedDevice_ = index;
    UpdateButtons();
}

std::vector<int> CComplianceTestPropSheet::GetSelectedTestIndices() { return setup_->GetSelectedTestIndices(); }

std::vector<int> CComplianceTestPropSheet::GetAllTestIndices()
{
    // The setup page has to bring its selection up to date first; if it can't, the caller gets an
    // empty list.
    if (!setup_->UpdateSelection())
        return {};
    return setup_->GetAllTestIndices();
}

bool CComplianceTestPropSheet::GetTestItem(int index, CCompTestItem& item)
{
    const auto& items = setup_->Items();
    // Only rows of type 3 are handed out as tests; a valid index of another row type is refused
    // just like one out of range.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size() || items[static_cast<std::size_t>(index)].Type != 3)
        return false;
    item = items[static_cast<std::size_t>(index)];
    return true;
}

bool CComplianceTestPropSheet::GetRepeat() { return setup_->GetRepeat(); }

std::string CComplianceTestPropSheet::GetTestDescription(const std::string& testId)
{
    // The text depends on the run revision chosen on the Setup page, so the same test id can give
    // another description after the revision changes.
    const int index = FindCatalogueIndex(testId);
    if (index < 0)
        return {};
    return CleanDescription(ChecklistText(index, setup_->GetRunRevision()));
}

std::string CComplianceTestPropSheet::GetTestTitle(const std::string& testId)
{
    // An unknown id is caught here so that ShortenTitle isn't run on the empty description it
    // would get.
    if (FindCatalogueIndex(testId) < 0)
        return {};
    return ShortenTitle(GetTestDescription(testId));
}

int CComplianceTestPropSheet::FindTestIndex(const std::string& testId) { return FindCatalogueIndex(testId); }

void CComplianceTestPropSheet::AddResult(int kind, const std::string& text, const std::string& testName)
{
    // Lines that arrive while the sheet is hidden are dropped, not kept for later.
    if (isVisible())
        transcript_->AddResult(kind, text, testName, closing_);
}

void CComplianceTestPropSheet::ReloadTests()
{
    const bool ok = setup_->ReloadTests();
    if (ok) {
        // The stored profile replaces the values on the Settings page, unsaved edits included.
        // LoadSetupFile therefore calls the setup page's ReloadTests directly instead of this
        // method.
        settings_->LoadProfile();
        settings_->UpdateForDevice(true);
    }
    // This switches all the buttons as a group; UpdateButtons must follow, since it turns Run off
    // again when, say, the connection is missing.
    EnableRunControls(ok);
    UpdateButtons();
}

void CComplianceTestPropSheet::ClearTests()
{
    setup_->ClearTests();
    EnableRunControls(false);
    UpdateButtons();
}

void CComplianceTestPropSheet::EnableRunControls(bool enable)
{
    for (QPushButton* b : {run_, load_, save_, debug_})
        if (b)
            b->setEnabled(enable);
    // Turning the controls off also hides the debugger, so ClearTests and a failed reload don't
    // leave it open.
    if (debugEnabled_ && !enable && executer_)
        executer_->HideDebugger();
}

void CComplianceTestPropSheet::UpdateButtons()
{
    // Once done has begun to close the sheet, the buttons and the focus are left alone.
    if (closing_)
        return;
    const bool running = IsRunning();
    // Run needs loaded tests, a connection, a selected device and no run in progress. During a run
    // with tests loaded, Run, Load and Save are off, Debug stays on and the cancel button reads
    // Stop.
    const bool canRun = executer_ && setup_->IsTestsLoaded() && connected_ && selectedDevice_ >= 0 && !running;
    run_->setEnabled(canRun);
    // Load and Save work on the loaded tests, never during a run.
    load_->setEnabled(setup_->IsTestsLoaded() && !running);
    save_->setEnabled(setup_->IsTestsLoaded() && !running);
    if (debug_)
        debug_->setEnabled(setup_->IsTestsLoaded());
    // A disabled button can't take the focus, so when Run is off the focus goes to the cancel
    // button, which is the one that stops a run.
    if (isVisible()) {
        if (canRun)
            run_->setFocus();
        else
            CancelButton()->setFocus();
    }
    CancelButton()->setText(running ? QStringLiteral("Stop") : QStringLiteral("Close"));
}

bool CComplianceTestPropSheet::IsRunning() const { return executer_ && executer_->IsRunning(); }

// ---- The executer's host

void CComplianceTestPropSheet::PostMessage(unsigned message, int wParam)
{
    // Queuing lets the executer's current call return before its next step starts, instead of
    // nesting the steps. With the sheet as context object, Qt drops calls still queued when the
    // sheet is destroyed. The parameter matters only to kMsgExecuteStatement.
    QMetaObject::invokeMethod(
        this,
        [this, message, wParam] {
            if (!executer_)
                return;
            if (message == kMsgEndOfTest)
                executer_->OnEndOfTest();
            else if (message == kMsgNextStep)
                executer_->OnNextStep();
            else if (message == kMsgExecuteStatement)
                executer_->ExecuteStatement(wParam);
        },
        Qt::QueuedConnection);
}

int CComplianceTestPropSheet::MessageBox(const std::string& text, const std::string& caption, int style, int icon)
{
    return uikit::MessageBox(text, caption, static_cast<unsigned>(style) | static_cast<unsigned>(icon), this);
}

IutAnswer CComplianceTestPropSheet::ShowIutDialog(const IutRequest& request)
{
    CComplianceTestCmdSetup dialog(request, IsPcix(), this);
    const int result = dialog.DoModal();
    // A result of 1 is OK; for other results the dialog's stop flag tells ending the run from a
    // plain cancel.
    if (result == 1)
        return IutAnswer::Ok;
    return dialog.IsStopped() ? IutAnswer::Stop : IutAnswer::Cancel;
}

std::uint64_t CComplianceTestPropSheet::StartOneShotTimer(unsigned ms, std::function<void()> fire)
{
    // Tokens count up from 1 and aren't reused, so a late cancel with an old token can't hit a
    // newer timer.
    const std::uint64_t token = ++lastTimer_;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // Qt's default coarse timer may be off by about five percent of the interval.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, token, fire = std::move(fire)] {
        // The entry is removed before the callback runs, so the callback may start a new timer or
        // cancel its own token without touching this one. The timer is still emitting its signal
        // here, so it must be deleted later and not at once.
        if (auto it = timers_.find(token); it != timers_.end()) {
            it->second->deleteLater();
            timers_.erase(it);
        }
        fire();
    });
    timers_[token] = timer;
    timer->start(static_cast<int>(ms));
    return token;
}

void CComplianceTestPropSheet::CancelOneShotTimer(std::uint64_t token)
{
    // A token that has already fired or been cancelled is no longer in the map, and the call does
    // nothing.
    if (auto it = timers_.find(token); it != timers_.end()) {
        it->second->stop();
        it->second->deleteLater();
        timers_.erase(it);
    }
}

void CComplianceTestPropSheet::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void CComplianceTestPropSheet::OpenReport(const std::string& path)
{
    const bool written = plat::FileExists(path);
    // With this environment variable set an existing report is left unopened without a message; a
    // missing report still gives the warning.
    if (written && qEnvironmentVariableIsSet("QB_NO_DESKTOP_OPEN"))
        return;
    if (!written || !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))))
        MessageBox(plat::Format("Unable to open the HTML test report %s", path.c_str()), "Compliance Checker", kBoxOk,
                   kIconWarning);
}

std::unique_ptr<IComplianceDebugger> CComplianceTestPropSheet::CreateDebugger()
{
    return std::make_unique<CComplianceCheckerDebugger>(*this);
}

// ---- The main frame's calls

void CComplianceTestPropSheet::OnTriggered(int kind)
{
    if (executer_)
        executer_->OnTriggered(kind);
}

void CComplianceTestPropSheet::OnTraceCompleted(CCommDispatcher* dispatcher)
{
    if (!executer_)
        return;
    // The old sender lives until the executer's old trace is gone.
    auto old = std::move(traceSender_);
    traceSender_ = std::make_unique<CDispatcherTraceSender>(dispatcher);
    executer_->OpenTrace(traceSender_.get());
}

void CComplianceTestPropSheet::OnTraceLoaded()
{
    // A run with a report folder saves the trace; the save's end posts the
    // next step. Otherwise the step follows at once.
    if (executer_ && !executer_->SaveTrace())
        PostMessage(kMsgNextStep, 0);
}

void CComplianceTestPropSheet::OnTraceEmpty()
{
    if (executer_)
        executer_->OnTraceEmpty();
}

void CComplianceTestPropSheet::OnBoardInfoChanged(const HwInfo_T& record)
{
    if (executer_)
        executer_->OnBoardInfoChanged(record);
}

void CComplianceTestPropSheet::OnConnectionChanged(int state)
{
    // While closing, done handles the stop of the run itself, so a lost connection must not report
    // a second failure.
    if (closing_)
        return;
    if (state == 1) {
        connected_ = true;
    } else {
        connected_ = false;
        if (IsRunning()) {
            // The phase is asked before StopRun, while the run still has it. A loss during
            // initialization becomes a transcript line; a later one fails the current test.
            const bool initializing = executer_->IsInitializing();
            executer_->StopRun();
            if (initializing)
                AddResult(kResultError, "Compliance Checker Initialization failed: Connection to Halvarex lost!", "");
            else
                executer_->FailTest("Connection to Halvarex lost!");
        }
    }
    UpdateButtons();
}

bool CComplianceTestPropSheet::OnDeviceMessage(CMessage* message)
{
    return executer_ && executer_->OnDeviceMessage(message) != 0;
}

// ---- Buttons

void CComplianceTestPropSheet::ActivatePage(int index) { SetActivePage(index); }

void CComplianceTestPropSheet::OnRun()
{
    if (!executer_)
        return;
    ActivatePage(kSetupPage);
    ActivatePage(kTranscriptPage);
    // Both pages are saved before the device is checked, so the user's choices are kept even if no
    // run can start.
    setup_->SaveProfile();
    settings_->SaveProfile();
    CompCheckDeviceInfo device;
    if (!GetDeviceInfo(selectedDevice_, device))
        return;
    const CompCheckRunSettings settings = settings_->FillRunSettings();
    executer_->StartRun(device, setup_->GetRunRevision(), settings);
    // The refresh has to come after StartRun, because it reads IsRunning to turn Close into Stop.
    UpdateButtons();
}

void CComplianceTestPropSheet::OnDebug()
{
    if (executer_)
        executer_->ShowDebugger();
}

void CComplianceTestPropSheet::reject()
{
    if (!executer_ || closing_) {
        done(QDialog::Rejected);
        return;
    }
    // The first press in a run only stops it and leaves the sheet open with its transcript; the
    // next press, with no run left, closes it.
    if (IsRunning()) {
        const bool initializing = executer_->IsInitializing();
        executer_->StopRun();
        if (!initializing)
            executer_->FailTest("Terminated");
        AddResult(kResultError, "Compliance Checker terminated by user!", "");
        UpdateButtons();
        return;
    }
    done(QDialog::Rejected);
}

void CComplianceTestPropSheet::done(int result)
{
    // However the sheet is closed, the pages keep their values and the
    // board gets its exerciser options back.
    if (executer_ && !closing_) {
        // The run is stopped before the exerciser options are restored, so no test is still using
        // them. Setting closing_ before the saves makes UpdateButtons idle and lets a second call
        // to done skip this block.
        if (IsRunning())
            executer_->StopRun();
        closing_ = true;
        setup_->SaveProfile();
        settings_->SaveProfile();
        executer_->RestoreExerciserOptions();
        executer_->HideDebugger();
    }
    uikit::PropertySheet::done(result);
}

void CComplianceTestPropSheet::closeEvent(QCloseEvent* event)
{
    // The window's close button takes the same path as the cancel button, so during a run it stops
    // the run and the window stays open.
    event->ignore();
    reject();
}

namespace {

std::vector<uikit::FileDialogFilter> SetupFileFilters()
{
    return {{"Compliance Checker Setup Files (*.ccs)", "*.ccs"}, {"All Files (*.*)", "*.*"}};
}

} // namespace

// The setup file the user chooses in the Load or Save dialog (the pages'
// values taken first); empty when cancelled.
std::string CComplianceTestPropSheet::ChooseSetupFile(bool open)
{
    // The current page is remembered so that the user is back on it when the file dialog opens.
    const int before = GetActiveIndex();
    ActivatePage(kSettingsPage);
    ActivatePage(before);
    uikit::FileDialogRequest request;
    request.title = open ? "Load Compliance Checker Setup" : "Save Compliance Checker Setup";
    request.filters = SetupFileFilters();
    request.defaultExtension = "ccs";
    request.open = open;
    // Load accepts only an existing file, while Save may name a new one.
    request.fileMustExist = open;
    request.pathMustExist = true;
    request.folder = appbase::FrameServices().GetComplianceFolder(false);
    const uikit::FileDialogResult chosen = uikit::RunFileDialog(request, this);
    if (!chosen.accepted)
        return {};
    appbase::FrameServices().SetComplianceFolder("");
    return chosen.path;
}

void CComplianceTestPropSheet::OnLoad()
{
    if (const std::string path = ChooseSetupFile(true); !path.empty())
        LoadSetupFile(path);
}

void CComplianceTestPropSheet::OnSave()
{
    if (const std::string path = ChooseSetupFile(false); !path.empty())
        SaveSetupFile(path);
}

bool CComplianceTestPropSheet::LoadSetupFile(const std::string& path)
{
    if (!setup_->IsTestsLoaded())
        return false;
    const auto bytes = plat::ReadFileBytes(path, kMaxSetupFileSize);
    if (!bytes) {
        MessageBox(plat::Format("Unable to open Compliance Checker Setup file: %s", path.c_str()), "", kBoxOk,
                   kIconWarning);
        return false;
    }
    SetupFileContent content;
    std::string error;
    // Neither page is touched until the file has been read successfully. An empty file counts as
    // success and changes nothing; a refused one shows the reader's own message.
    switch (ReadSetupFile(*bytes, IsPcix(), setup_->Items().size(), content, error)) {
    case SetupFileRead::Empty: return true;
    case SetupFileRead::Refused: MessageBox(error, "", kBoxOk, kIconWarning); return false;
    case SetupFileRead::Read: break;
    }
    setup_->ApplyBlock(content.setup);
    // The test list is rebuilt from the setup values just applied. The sheet's own ReloadTests
    // would also load the stored profile into the Settings page, so the file's settings are
    // applied separately afterwards. If the rebuild fails, the values stay applied and the run
    // controls go off.
    const bool ok = setup_->ReloadTests();
    settings_->ApplyBlock(content.settings);
    EnableRunControls(ok);
    UpdateButtons();
    return true;
}

bool CComplianceTestPropSheet::SaveSetupFile(const std::string& path)
{
    if (!setup_->IsTestsLoaded())
        return false;
    SetupFileContent content;
    content.setup = setup_->MakeBlock();
    content.settings = settings_->MakeBlock();
    // The whole file is built in memory first, so a single write call touches the path.
    // LoadSetupFile passes the bus type to the reader in the same way.
    const std::vector<std::uint8_t> bytes = WriteSetupFile(content, IsPcix());
    if (!plat::WriteFileAtomic(path, bytes.data(), bytes.size())) {
        MessageBox(plat::Format("Unable to write Compliance Checker Setup file: %s", path.c_str()), "", kBoxOk,
                   kIconWarning);
        return false;
    }
    return true;
}

} // namespace compliance
