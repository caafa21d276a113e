#include "app/ui/Quorbit2000App.h"

#include "app/AppVersion.h"
#include "app/BusModels.h"
#include "app/CrashHandler.h"
#include "app/DocTypeInfo.h"
#include "app/FileDialogFilters.h"
#include "app/FileTypeRegistration.h"
#include "app/HelpManual.h"
#include "app/Profile.h"
#include "app/SettingsResetRule.h"
#include "comm/QbWinDriver.h"
#include "app/SingleInstance.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/Bitmaps.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/InstanceRequestServer.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PlaceholderDoc.h"
#include "checker/protocol/ui/CBatDocument.h"
#include "checker/protocol/ui/CBatView.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserView.h"
#include "exerciser/ui/CExerciserDebugDoc.h"
#include "exerciser/ui/CExerciserDebugView.h"
#include "exerciser/ui/CExerciserDocument.h"
#include "panes/notepad/ui/CNotepadDoc.h"
#include "panes/notepad/ui/CNotepadView.h"
#include "app/ui/FileNewPropSheet.h"
#include "app/ui/FrameServices.h"
#include "app/ui/SetupDocType.h"
#include "app/ui/WorkSpaceInterface.h"
#include "grid/ErrorBeep.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "resources/StringTable.h"
#include "search/CSearchEdgeSetup.h"
#include "setup/ui/CSequencerPromptBox.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "trace/TraceCacheFiles.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <csignal>

namespace {

// "&1 name" with the name cut to the display length of the list.
QString RecentFileText(int index, const std::string& path) {
    QString name = QString::fromStdString(plat::FileNameOf(path));
    constexpr int kDisplayLength = 30;
    if (name.size() > kDisplayLength) name = name.left(kDisplayLength - 3) + QStringLiteral("...");
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index).arg(name);
}

// The sequencer's conversion warnings as message boxes.
CSequencerPromptBox& SequencerPromptBox() {
    static CSequencerPromptBox prompt;
    return prompt;
}

// The shared controls' refused-input beep goes to the application's options.
void AppErrorBeepHook(int kind) {
    if (CQuorbit2000App* app = CQuorbit2000App::Get()) app->ErrorBeep(kind);
}

} // namespace

CQuorbit2000App::CQuorbit2000App() : frameServices_(std::make_unique<CFrameServices>()) {
    RegisterCommands();
    grid::SetErrorBeepHook(&AppErrorBeepHook);
    ISequencerPrompt::Install(&SequencerPromptBox());
    appbase::SetFrameServices(frameServices_.get());
    // The trace views' edge searches build their patterns with the search model.
    CTraceView::SetEdgeSearchSetupMaker([] { return std::make_unique<CSearchEdgeSetup>(); });
}

CQuorbit2000App::~CQuorbit2000App() {
    if (grid::GetErrorBeepHook() == &AppErrorBeepHook) grid::SetErrorBeepHook(nullptr);
    ISequencerPrompt::Install(nullptr);
    CTraceView::SetEdgeSearchSetupMaker({});
    uikit::SetFileDialogChosenHook({});
    instanceServer_.reset();
    DestroyMainWindow();
    if (&appbase::FrameServices() == frameServices_.get()) appbase::SetFrameServices(nullptr);
}

CQuorbit2000App* CQuorbit2000App::Get() { return dynamic_cast<CQuorbit2000App*>(uikit::WinApp::Instance()); }

CMainFrame* CQuorbit2000App::GetMainFrame() const { return static_cast<CMainFrame*>(MainWindow()); }

uikit::DocTemplate* CQuorbit2000App::GetDocTemplate(unsigned resourceId) const {
    if (resourceId < res::kFirstDocType || resourceId > res::kLastDocType) return nullptr;
    return FindTemplate(resourceId);
}

void CQuorbit2000App::RegisterCommands() {
    OnCommand(res::ID_APP_ABOUT, [this] {
        CAboutDlg dialog(MainWindow());
        dialog.exec();
    });
    OnCommand(res::ID_FILE_NEW, [] {});   // a start without a file opens no empty document
    OnCommand(res::ID_FILE_NEW_SHEET, [this] { ShowFileNewSheet(*this, -1); });
    OnCommand(res::ID_FILE_OPEN, [this] { PromptOpenFile(0, 0); });
    OnCommand(res::ID_FILE_SAVE_ALL, [this] { OnSaveAll(); });
    OnUpdate(res::ID_FILE_SAVE_ALL, [this](uikit::CmdUI& ui) { ui.Enable(IsSaveAllEnabled()); });
    OnCommand(res::ID_APP_EXIT, [this] {
        if (MainWindow()) MainWindow()->close();
    });
    OnUpdate(res::ID_FILE_MRU_FILE1, [this](uikit::CmdUI& ui) { ui.Enable(!recentFiles_.Files().empty()); });
    using Tab = CHelpWindow::Tab;
    OnCommand(res::ID_HELP_INDEX_FW, [this] { ShowHelp(static_cast<int>(Tab::Contents), false); });
    OnCommand(res::ID_HELP_FINDER, [this] { ShowHelp(static_cast<int>(Tab::Contents), false); });
    OnCommand(res::ID_HELP_INDEX, [this] { ShowHelp(static_cast<int>(Tab::Index), false); });
    OnCommand(res::ID_HELP_SEARCH, [this] { ShowHelp(static_cast<int>(Tab::Search), false); });
    // The help key and the toolbar's help button: the page of the active window.
    OnCommand(res::ID_HELP, [this] { ShowHelp(static_cast<int>(Tab::Contents), true); });
    OnCommand(res::ID_CONTEXT_HELP, [this] { ShowHelp(static_cast<int>(Tab::Contents), true); });
    OnCommand(res::ID_DEFAULT_HELP, [this] { ShowHelp(static_cast<int>(Tab::Contents), false); });
}

// ---- Help ---------------------------------------------------------------------

std::string CQuorbit2000App::ActiveWindowHelpPage() const {
    // The focused window or pane first, then the active document's window.
    const QWidget* focus = QApplication::focusWidget();
    if (std::string page = HelpPageOfWidget(focus ? focus : QApplication::activeWindow()); !page.empty()) return page;
    CMainFrame* frame = GetMainFrame();
    uikit::Document* doc = frame ? frame->ActiveDocument() : nullptr;
    uikit::DocTemplate* type = doc ? doc->GetDocTemplate() : nullptr;
    return type ? app::CHelpManual::PageForDocumentType(static_cast<int>(type->Id())) : std::string();
}

bool CQuorbit2000App::ShowHelp(int tab, bool activeWindowPage) {
    std::string page = activeWindowPage ? ActiveWindowHelpPage() : std::string();
    if (page.empty()) page = app::CHelpManual::StartPageOf(GetHelpFile());
    return ShowHelpPage(page, tab);
}

bool CQuorbit2000App::ShowHelpPage(const std::string& page, int tab) {
    if (!helpWindow_) helpWindow_ = new CHelpWindow(MainWindow());
    if (!helpWindow_->LoadManual(GetHelpFolder())) return false;
    const auto shown = static_cast<CHelpWindow::Tab>(tab);
    if (shown == CHelpWindow::Tab::Search) helpWindow_->SearchEdit()->clear();   // an empty query, not run
    return helpWindow_->ShowPage(page, shown);
}

// ---- Start-up ----------------------------------------------------------------

void CQuorbit2000App::InstallCrashHandler() { app::SetCrashReportVersion(app::kProgramVersion); }

bool CQuorbit2000App::InitInstance() {
    InstallCrashHandler();
    QApplication::setWindowIcon(bitmaps::ProgramIcon());   // the main frame, its child windows and dialogs
    // A file chosen in any file dialog: the next dialog, and File New's
    // location, start in its folder.
    uikit::SetFileDialogChosenHook([this](const std::string& path) { SetDocumentsFolder(plat::FolderOf(path)); });
    // Sockets: a peer that goes away must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    commandLine_ = std::make_unique<app::CQuorbitCommandLineInfo>(*this);
    commandLine_->ParseCommandLine(Arguments());
    const bool embedded = commandLine_->m_bRunEmbedded || commandLine_->m_bRunAutomated;

    if (GetFileExtensionRegistration()) {
        // This start only registers the file types.
        const bool ok = RegisterFileTypes();
        SetExitCode(ok ? 0 : 1);
        return false;
    }
    if (embedded) {
        plat::Log(plat::LogLevel::Warning, "Embedding and automation servers are not available on this system");
        SetExitCode(0);
        return false;
    }
    if (commandLine_->m_nShellCommand == app::CCommandLineInfo::AppUnregister) {
        app::CFileTypeRegistration::Unregister();
        SetExitCode(0);
        return false;
    }
    if (commandLine_->m_nShellCommand == app::CCommandLineInfo::AppRegister) {
        SetExitCode(RegisterFileTypes() ? 0 : 1);
        return false;
    }

    // One running copy: a second start hands its files over and ends,
    // before it reads or writes any setting (the settings are the running
    // copy's).
    instance_ = std::make_unique<app::CSingleInstance>();
    switch (instance_->Start()) {
    case app::CSingleInstance::Role::Secondary:
        if (instance_->SendFiles(commandLine_->m_fileNames)) {
            SetExitCode(0);
            return false;
        }
        plat::Log(plat::LogLevel::Warning, "The running copy did not answer; starting anyway");
        instance_.reset();
        break;
    case app::CSingleInstance::Role::Primary:
        instanceServer_ = std::make_unique<CInstanceRequestServer>(
            *instance_, [this](const std::vector<std::string>& files) { OnInstanceRequest(files); });
        break;
    case app::CSingleInstance::Role::Failed:
        instance_.reset();
        break;
    }

    // Settings of another program version are reset; this version is
    // written at once, so that a crash in this session keeps the settings.
    // A file the store cannot use is left alone and reported once the
    // window is up.
    plat::SettingsStore& store = plat::SettingsStore::User();
    const plat::SettingsProblem settingsProblem = store.LoadProblem();
    using ProblemKind = plat::SettingsProblem::Kind;
    if (settingsProblem.kind == ProblemKind::None || settingsProblem.kind == ProblemKind::Damaged) {
        app::CSettingsResetRule::Apply(store);
        app::CSettingsResetRule::WriteVersion(store, false);
    }
    ownsSettings_ = true;   // from here on the exit writes the version and the recent files

    const std::string programFolder = plat::ProgramFolder();
    if (programFolder.empty()) return false;
    SetProgramFolder(programFolder);

    app::CProfile profile;
    recentFiles_ = app::CRecentFileList(static_cast<int>(profile.GetInt("CustomizeMiscellaneous", "RecentFiles", 8)));
    recentFiles_.Load(profile);

    // The bus models are there before any document or connection needs one.
    app::RegisterBusModels();
    // Trace cache files go to the temporary folder; those of ended programs go away.
    tracefiles::PrepareTempFolder(GetTempFolder());

    CreateDocTemplates();

    auto* frame = new CMainFrame(*this);
    SetMainWindow(frame);
    if (!frame->Create()) {
        DestroyMainWindow();
        SetExitCode(1);
        return false;
    }
    frame->setAcceptDrops(true);
    frame->CommandAction(res::ID_HELP)->setShortcut(QKeySequence(Qt::Key_F1));
    frame->CommandAction(res::ID_CONTEXT_HELP)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    InstallHelpKey(frame, frame,
                   [this](const std::string& page) { ShowHelpPage(page, static_cast<int>(CHelpWindow::Tab::Contents)); });
    if (QAction* recent = frame->CommandAction(res::ID_FILE_MRU_FILE1))
        for (QObject* owner : recent->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                QObject::connect(menu, &QMenu::aboutToShow, [this] { UpdateRecentFileMenu(); });

    // Desktop file types, rewritten only when they changed.
    RegisterFileTypes();
    // No firewall exception is needed: the program's sockets are on the loopback interface.
    plat::Log(plat::LogLevel::Debug, "Firewall exception: nothing to do on this system");

    frame->SetupFrame();

    // A file of the command line that cannot be opened has said why in its
    // box; the program starts as usual without it.
    if (commandLine_->m_nShellCommand == app::CCommandLineInfo::FileOpen)
        for (const std::string& file : commandLine_->m_fileNames) OpenFile(file);
    frame->show();
    UpdateRecentFileMenu();
    if (settingsProblem.kind != ProblemKind::None) {
        plat::Log(plat::LogLevel::Error, settingsProblem.text);
        frame->AddStatusLog(2, settingsProblem.text);
        uikit::MessageBox(settingsProblem.text, {}, uikit::MB_ICONWARNING, frame);
    }
    CQbWinDriver::InitializeLibrary();   // its result is ignored
    if (commandLine_->m_nShellCommand != app::CCommandLineInfo::FileDDE) ShowTipAtStartup();
    return true;
}

int CQuorbit2000App::ExitInstance() {
    // A start that only registered file types or handed its files over
    // leaves the settings (the running copy's) alone.
    if (ownsSettings_) app::CSettingsResetRule::WriteVersion(plat::SettingsStore::User(), GetResetAtNextStart() != 0);
    pendingRecentFiles_.reset();
    CQbWinDriver::FreeLibrary();
    if (commandLine_ && ownsSettings_) {
        app::CProfile profile;
        recentFiles_.Save(profile);
    }
    instanceServer_.reset();
    instance_.reset();
    pchk::CBatView::SetHelpTopicViewer({});
    return uikit::WinApp::ExitInstance();
}

void CQuorbit2000App::CreateDocTemplates() {
    pchk::CBatView::SetHelpTopicViewer([this](int topic, int helpBus) { return ShowHelpTopic(topic, helpBus); });
    auto placeholderDoc = [] { return std::make_unique<CPlaceholderDoc>(); };
    auto placeholderView = [](uikit::Document* doc) -> uikit::View* { return new CPlaceholderView(doc); };
    for (res::Id id = res::kFirstDocType; id <= res::kLastDocType; ++id) {
        if (id == res::IDR_SETUP) {
            AddDocTemplate(MakeSetupDocTemplate());
            continue;
        }
        if (id == res::IDR_STATISTICS_SETUP) {
            AddDocTemplate(std::make_unique<uikit::DocTemplate>(
                id, [] { return std::make_unique<CStatisticsSetupDoc>(); },
                [](uikit::Document* doc) -> uikit::View* { return new CStatisticsSetupView(doc); }));
            continue;
        }
        if (id == res::IDR_STATISTICS_CHART) {
            AddDocTemplate(std::make_unique<uikit::DocTemplate>(
                id, [] { return std::make_unique<CStatisticsDoc>(); },
                [](uikit::Document* doc) -> uikit::View* { return new CStatisticsView(doc); }));
            continue;
        }
        if (id == res::IDR_PROTOCOL_CHECKER) {
            AddDocTemplate(std::make_unique<uikit::DocTemplate>(
                id, [] { return std::make_unique<pchk::CBatDocument>(); },
                [](uikit::Document* doc) -> uikit::View* { return new pchk::CBatView(doc); }));
            continue;
        }
        if (id == res::IDR_NOTEPAD) {
            AddDocTemplate(std::make_unique<uikit::DocTemplate>(
                id, [] { return std::make_unique<CNotepadDoc>(); },
                [](uikit::Document* doc) -> uikit::View* { return new CNotepadView(doc); }));
            continue;
        }
        if (id == res::IDR_TRACE) {
            AddDocTemplate(std::make_unique<uikit::DocTemplate>(
                id, [] { return std::make_unique<CTraceDoc>(); },
                [](uikit::Document* doc) -> uikit::View* { return new CTraceView(doc); }));
            continue;
        }
        if (id == res::IDR_EXERCISER) {
            AddDocTemplate(std::make_unique<uikit::DocTemplate>(
                id, [] { return std::make_unique<CExerciserDocument>(); },
                [](uikit::Document* doc) -> uikit::View* { return new CExerciserView(doc); },
                [](uikit::Document* d, uikit::DocTemplate* t) -> uikit::MdiChildFrame* { return new CExerciserFrame(d, t); }));
            continue;
        }
        if (id == res::IDR_EXERCISER_DEBUG) {
            AddDocTemplate(std::make_unique<uikit::DocTemplate>(
                id, [] { return std::make_unique<CExerciserDebugDoc>(); },
                [](uikit::Document* doc) -> uikit::View* { return new CExerciserDebugView(doc); }));
            continue;
        }
        if (id == res::IDR_SERIAL_TRACE) {
            AddDocTemplate(CSerialTraceDoc::MakeTemplate(
                [](uikit::Document* d, uikit::DocTemplate* t) -> uikit::MdiChildFrame* { return new CChildFrame(d, t); }));
            continue;
        }
        uikit::DocTemplate::FrameFactory frame;
        AddDocTemplate(std::make_unique<uikit::DocTemplate>(id, placeholderDoc, placeholderView, frame));
        placeholderTypes_.push_back(id);
    }
}

bool CQuorbit2000App::IsPlaceholderType(unsigned resourceId) const {
    return std::find(placeholderTypes_.begin(), placeholderTypes_.end(), resourceId) != placeholderTypes_.end();
}

bool CQuorbit2000App::RegisterFileTypes() {
    app::CFileTypeRegistration::Result r = app::CFileTypeRegistration::Register(app::ProgramDocTypes(), plat::ProgramPath());
    return r.ok;
}

void CQuorbit2000App::OnInstanceRequest(const std::vector<std::string>& files) {
    for (const std::string& f : files) OpenFile(f);
    if (MainWindow()) {
        if (MainWindow()->isMinimized()) MainWindow()->showNormal();
        MainWindow()->raise();
        MainWindow()->activateWindow();
    }
}

// ---- Files -------------------------------------------------------------------

bool CQuorbit2000App::OpenFile(const std::string& path) {
    const std::string ext = plat::ToLower(plat::ExtensionOf(path));
    if (ext == ".wsp") {
        SetWorkspaceFileName(path);
        if (CMainFrame* frame = GetMainFrame())
            if (IWorkSpace* ws = frame->GetWorkSpace()) {
                ws->CloseWorkspace();
                ws->SetFileName(path, true);
                ws->LoadWorkspace(true, false);
            }
        return true;
    }
    if (ext == ".bsd") {
        if (CMainFrame* frame = GetMainFrame()) frame->OpenScanFile(path);
        return true;
    }
    return OpenDocumentFile(path) != nullptr;
}

uikit::Document* CQuorbit2000App::OpenDocumentFile(const std::string& path) {
    uikit::Document* doc = uikit::WinApp::OpenDocumentFile(path);
    if (!doc) recentFiles_.Remove(path);
    return doc;
}

bool CQuorbit2000App::DoPromptFileName(std::string& fileName, unsigned titleId, bool open, uikit::DocTemplate* t) {
    return DoPromptFileName(fileName, titleId, kHideReadOnly | (open ? kFileMustExist : kPathMustExist), open,
                            t ? t->Id() : 0, 0);
}

bool CQuorbit2000App::DoPromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool open,
                                       unsigned docType, unsigned secondDocType) {
    std::vector<app::DocTypeInfo> types;
    for (const auto& t : DocTemplates()) types.push_back(app::DocTypeFromStrings(t->Id()));
    const app::CFileDialogFilters filters = app::CFileDialogFilters::Build(types, docType, secondDocType);

    uikit::FileDialogRequest request;
    request.title = std::string(res::LoadString(titleId));
    request.folder = GetDocumentsFolder(true);
    request.fileName = fileName;
    for (const app::FileFilter& f : filters.Filters()) request.filters.push_back({f.name, f.pattern});
    request.filterIndex = filters.InitialIndex(GetFileDialogFilterIndex());
    request.defaultExtension = filters.DefaultExtension();
    // A save dialog keeps the extension of the name it proposes (a notepad
    // proposes ".txt"), also for a name the user types without one.
    if (!open && docType != 0) {
        const std::string proposed = plat::FileNameOf(fileName);
        const std::size_t dot = proposed.rfind('.');
        if (dot != std::string::npos && dot + 1 < proposed.size()) request.defaultExtension = proposed.substr(dot + 1);
    }
    request.open = open;
    request.fileMustExist = (flags & kFileMustExist) != 0;
    request.pathMustExist = (flags & kPathMustExist) != 0;

    const uikit::FileDialogResult result = uikit::RunFileDialog(request, MainWindow());
    SetFileDialogFilterIndex(result.filterIndex);
    if (!result.accepted) return false;
    fileName = result.path;   // (the folder used last is remembered by every file dialog)
    return true;
}

void CQuorbit2000App::PromptOpenFile(unsigned docType, unsigned secondDocType) {
    std::string name;
    if (DoPromptFileName(name, res::IDS_OPENFILE, kHideReadOnly | kFileMustExist, true, docType, secondDocType))
        OpenFile(name);
}

void CQuorbit2000App::OnSaveAll() {
    for (const auto& t : DocTemplates())
        for (const auto& d : t->Documents())
            if (d->IsModified()) d->DoFileSave();
    if (CMainFrame* frame = GetMainFrame())
        if (IWorkSpace* ws = frame->GetWorkSpace()) ws->SaveWorkspace(false);
}

bool CQuorbit2000App::IsSaveAllEnabled() const {
    // Traces still being filled keep Save All off; the trace documents report that once they exist.
    return true;
}

// ---- Recent files and settings ---------------------------------------------------

void CQuorbit2000App::SetRecentFileCount(int count) {
    if (count <= 0) return;
    pendingRecentFiles_ = recentFiles_.Resized(count);
}

void CQuorbit2000App::AddToRecentFileList(const std::string& path) {
    recentFiles_.Add(path);
    if (pendingRecentFiles_) pendingRecentFiles_->Add(path);
}

void CQuorbit2000App::UpdateRecentFileMenu() {
    if (pendingRecentFiles_) {
        recentFiles_ = std::move(*pendingRecentFiles_);
        pendingRecentFiles_.reset();
    }
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    QAction* placeholder = frame->CommandAction(res::ID_FILE_MRU_FILE1);
    QMenu* menu = nullptr;
    for (QObject* owner : placeholder->associatedObjects())
        if ((menu = qobject_cast<QMenu*>(owner))) break;
    for (QAction* a : recentActions_) delete a;
    recentActions_.clear();
    const auto& files = recentFiles_.Files();
    placeholder->setVisible(files.empty());
    if (!menu) return;
    int index = 1;
    for (const std::string& path : files) {
        auto* action = new QAction(RecentFileText(index++, path), menu);
        action->setToolTip(QString::fromStdString(path));
        QObject::connect(action, &QAction::triggered, [this, path] { OpenFile(path); });
        menu->insertAction(placeholder, action);
        recentActions_.push_back(action);
    }
}

void CQuorbit2000App::ErrorBeep(int kind) const {
    if (ShouldBeep(kind)) QApplication::beep();
}

void CQuorbit2000App::SetResetAtNextStart(int flag) { app::CAppSettings::SetResetAtNextStart(flag, plat::SettingsStore::User()); }
