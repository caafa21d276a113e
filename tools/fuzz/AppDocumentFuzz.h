#pragma once
// The document-level open paths: the input is written as a file of the
// given extension and opened by the application as File > Open and the
// command line open it (CQuorbit2000App::OpenFile), into the windows and
// views the program makes, on Qt's offscreen platform. The views are
// painted, then every document and the workspace are closed again, so each
// input starts from the same program.
//
// One application runs for the whole process, in a private environment
// (HOME, XDG folders and the settings store in the fuzz folder). Message
// boxes are answered "No" (a close never saves), other dialogs cancelled.

#include "FuzzSupport.h"

#include "app/AppVersion.h"
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "panes/workspace/ui/WorkSpaceInterface.h"
#include "platform/SettingsStore.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>

// The system's font library keeps its font cache in blocks it never frees
// (loaded by the first text drawn): not a leak of the program's.
extern "C" __attribute__((used)) inline const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace qbfuzz {

namespace appdoc {

struct FuzzApplication {
    std::unique_ptr<QApplication> qt;
    std::unique_ptr<CQuorbit2000App> app;
};

inline void PumpOnce(int maxMs = 5)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline CQuorbit2000App& Application()
{
    static FuzzApplication* running = [] {
        QuietLog();
        // Qt's warnings (the offscreen platform's among them) are noise here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        auto* f = new FuzzApplication;
        const std::string root = TempFolder();
        for (const char* sub : {"home", "config", "data", "runtime"})
            ::mkdir((root + sub).c_str(), 0700);
        ::setenv("HOME", (root + "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root + "runtime").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        plat::SettingsStore::SetUserPathForTesting(root + "settings.reg");
        // Settings of this version, no tip of the day at the start.
        plat::SettingsStore& store = plat::SettingsStore::User();
        store.SetString(app::kSettingsRoot, "Version", app::kProgramVersion);
        store.SetDword(std::string(app::kSettingsRoot) + "\\Tip", "StartUp", 1);

        uikit::SetMessageBoxResponder([](const uikit::MessageBoxRequest&) { return uikit::IDNO; });
        uikit::SetModalResponder([](QDialog&) -> std::optional<int> { return QDialog::Rejected; });
        uikit::SetFileDialogResponder([](const uikit::FileDialogRequest&) { return uikit::FileDialogResult{}; });

        static int qtArgc = 1;
        static char qtName[] = "qb_fuzz";
        static char* qtArgv[] = {qtName, nullptr};
        if (!QCoreApplication::instance())
            f->qt = std::make_unique<QApplication>(qtArgc, qtArgv);
        static int appArgc = 1;
        static char* appArgv[] = {qtName, nullptr};
        f->app = std::make_unique<CQuorbit2000App>();
        if (!f->app->Start(appArgc, appArgv))
            std::abort();
        for (int i = 0; i < 20; ++i)
            PumpOnce();
        return f;
    }();
    return *running->app;
}

// Every trace document has finished loading (or failed).
inline bool TracesSettled(CQuorbit2000App& app)
{
    for (const auto& t : app.DocTemplates())
        for (const auto& d : t->Documents()) {
            if (auto* trace = dynamic_cast<CTraceDoc*>(d.get()))
                if (!trace->GetTrace().IsComplete() && !trace->GetTrace().IsFailed())
                    return false;
            if (auto* serial = dynamic_cast<CSerialTraceDoc*>(d.get()))
                if (!serial->GetTrace().IsComplete() && !serial->GetTrace().IsFailed())
                    return false;
        }
    return true;
}

} // namespace appdoc

// Opens the bytes as <name> (its extension chooses the document type).
inline int OpenAppDocument(const char* name, const std::uint8_t* data, std::size_t size)
{
    CQuorbit2000App& app = appdoc::Application();
    const std::string path = WriteTempFile(name, data, size);
    app.OpenFile(path);
    // The traces check their tables on a worker; their windows follow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do
        appdoc::PumpOnce();
    while (!appdoc::TracesSettled(app) && std::chrono::steady_clock::now() < deadline);
    for (int i = 0; i < 3; ++i)
        appdoc::PumpOnce();
    if (std::getenv("QB_FUZZ_DOC_DEBUG")) {
        int open = 0;
        for (const auto& t : app.DocTemplates())
            open += static_cast<int>(t->Documents().size());
        std::fprintf(stderr, "documents open: %d\n", open);
    }
    // Every window paints what it holds.
    if (CMainFrame* frame = app.GetMainFrame())
        (void)frame->grab();
    if (CMainFrame* frame = app.GetMainFrame())
        if (IWorkSpace* ws = frame->GetWorkSpace())
            ws->CloseWorkspace();
    app.CloseAllDocuments();
    for (int i = 0; i < 3; ++i)
        appdoc::PumpOnce();
    return 0;
}

} // namespace qbfuzz
