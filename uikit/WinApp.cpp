#include "uikit/WinApp.h"

#include "platform/Files.h"
#include "platform/MessageBus.h"
#include "resources/StringTable.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/MessagePump.h"
#include "uikit/ModalDialog.h"
#include "platform/Log.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace uikit {

namespace {
WinApp* g_instance = nullptr;
int g_signalFds[2] = {-1, -1};
bool g_ending = false;   // a termination signal came

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalFds[1], &byte, 1);
}
} // namespace

// A termination signal (a logout, a service stop) ends the program without
// waiting for anyone: every question is answered "No" (nothing unsaved is
// saved), dialogs and file dialogs are cancelled, the open ones closed, and
// the main window closed; whatever still holds the program is left after
// three seconds.
void WinApp::EndOnTerminationSignal() {
    if (g_ending) return;
    g_ending = true;
    plat::Log(plat::LogLevel::Warning,
              "Termination signal: the program ends without questions; unsaved changes are not saved");
    SetMessageBoxResponder([](const MessageBoxRequest& r) {
        const unsigned buttons = r.type & 0xF;
        if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) return int(IDNO);
        return buttons == MB_OKCANCEL ? int(IDCANCEL) : int(IDOK);
    });
    SetModalResponder([](QDialog&) -> std::optional<int> { return QDialog::Rejected; });
    SetFileDialogResponder([](const FileDialogRequest&) { return FileDialogResult{}; });
    const auto step = [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Its own loop returns; the code that ran it goes on and
            // meets the answers above.
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
            return;
        }
        if (g_instance && g_instance->MainWindow() && g_instance->MainWindow()->isVisible()) {
            g_instance->MainWindow()->close();
            return;
        }
        QCoreApplication::exit(0);
    };
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, step);
    timer->start(100);
    QTimer::singleShot(3000, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    step();
}

void WinApp::InstallTerminationHandler() {
    if (g_signalFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) return;
    ::fcntl(g_signalFds[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(g_signalFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        [[maybe_unused]] ssize_t n = ::read(g_signalFds[0], buffer, sizeof buffer);
        EndOnTerminationSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

WinApp::WinApp() { g_instance = this; }

WinApp::~WinApp() {
    DestroyMainWindow();
    templates_.clear();
    pump_.reset();
    if (g_instance == this) g_instance = nullptr;
}

WinApp* WinApp::Instance() { return g_instance; }

bool WinApp::Start(int& argc, char** argv) {
    if (!QCoreApplication::instance()) ownApplication_ = std::make_unique<QApplication>(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    arguments_ = std::move(args);
    if (!pump_) pump_ = std::make_unique<MessagePump>(plat::MessageBus::Main());
    exitCode_ = 0;
    return InitInstance();
}

int WinApp::Finish() {
    DestroyMainWindow();
    return ExitInstance();
}

int WinApp::Run(int& argc, char** argv) {
    // The termination signals are taken before the start-up, whose
    // questions (the tip of the day, a file's error box) are modal too.
    if (!QCoreApplication::instance()) ownApplication_ = std::make_unique<QApplication>(argc, argv);
    InstallTerminationHandler();
    if (Start(argc, argv)) exitCode_ = QApplication::exec();
    return Finish();
}

int WinApp::ExitInstance() { return exitCode_; }

void WinApp::DestroyMainWindow() {
    CloseAllDocuments();
    // Forgotten before it goes: views destroyed with it must not reach a
    // frame that is half destroyed.
    MdiFrame* window = mainWindow_;
    mainWindow_ = nullptr;
    delete window;
}

void WinApp::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) { templates_.push_back(std::move(docTemplate)); }

DocTemplate* WinApp::FindTemplate(unsigned id) const {
    for (const auto& t : templates_)
        if (t->Id() == id) return t.get();
    return nullptr;
}

Document* WinApp::OpenDocumentFile(const std::string& path) {
    // A document already open is activated, not opened twice.
    for (const auto& t : templates_)
        for (const auto& d : t->Documents())
            if (!d->GetPathName().empty() && d->GetPathName() == path) return d.get();
    for (const auto& t : templates_)
        if (t->MatchesExtension(path)) return t->OpenDocumentFile(path);
    MessageBox("Cannot open " + path + ":\nthe type of this file is unknown.", {}, MB_ICONERROR);
    return nullptr;
}

bool WinApp::DoPromptFileName(std::string& fileName, unsigned titleId, bool open, DocTemplate* docTemplate) {
    FileDialogRequest request;
    request.title = std::string(res::LoadString(titleId));
    request.fileName = fileName;
    request.open = open;
    if (docTemplate) {
        std::string pattern(1, '*');
        pattern += docTemplate->GetDocString(res::DocString::FilterExt);
        request.filters.push_back({docTemplate->GetDocString(res::DocString::FilterName), std::move(pattern)});
    }
    request.filters.push_back({std::string(res::LoadString(res::IDS_ALLFILTER)), "*.*"});
    FileDialogResult result = RunFileDialog(request, mainWindow_);
    if (result.accepted) fileName = result.path;
    return result.accepted;
}

bool WinApp::SaveAllModified() {
    for (const auto& t : templates_)
        for (const auto& d : t->Documents())
            if (!d->SaveModified()) return false;
    return true;
}

void WinApp::CloseAllDocuments() {
    for (const auto& t : templates_) t->CloseAllDocuments();
}

} // namespace uikit
