#pragma once
// The application object of Quorbit5: start-up and shut-down around the
// event loop, the program's folders and run-time settings, the ten document
// types, the file dialog and the file commands.

#include "app/AppSettings.h"
#include "app/QuorbitCommandLineInfo.h"
#include "app/RecentFileList.h"
#include "uikit/WinApp.h"

#include <QPointer>

#include <memory>
#include <optional>

class CFrameServices;
class CMainFrame;
class QAction;
class CInstanceRequestServer;
class CHelpWindow;
namespace app { class CSingleInstance; }

class CQuorbit2000App : public uikit::WinApp, public app::CAppSettings {
public:
    // File dialog flags.
    enum : unsigned { kHideReadOnly = 0x4, kPathMustExist = 0x800, kFileMustExist = 0x1000 };

    CQuorbit2000App();
    ~CQuorbit2000App() override;

    static CQuorbit2000App* Get();

    bool InitInstance() override;
    int ExitInstance() override;

    CMainFrame* GetMainFrame() const;
    uikit::DocTemplate* GetDocTemplate(unsigned resourceId) const;
    // A document type whose documents are still empty placeholders.
    bool IsPlaceholderType(unsigned resourceId) const;

    // Opens a file by its extension ("wsp" workspace, "bsd" bus scan, else a
    // document type); true for success.
    bool OpenFile(const std::string& path);
    uikit::Document* OpenDocumentFile(const std::string& path) override;

    // The program's file dialog; true when a file was chosen (then in fileName).
    bool DoPromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool open, unsigned docType,
                          unsigned secondDocType);
    bool DoPromptFileName(std::string& fileName, unsigned titleId, bool open, uikit::DocTemplate* docTemplate) override;
    void PromptOpenFile(unsigned docType, unsigned secondDocType);

    // Recent files: the list, a resize waiting for the next menu update.
    void SetRecentFileCount(int count);
    void AddToRecentFileList(const std::string& path) override;
    const app::CRecentFileList& RecentFiles() const { return recentFiles_; }
    bool HasPendingRecentFiles() const { return pendingRecentFiles_.has_value(); }
    void UpdateRecentFileMenu();

    void ErrorBeep(int kind) const;
    void OnSaveAll();
    bool IsSaveAllEnabled() const;

    void SetResetAtNextStart(int flag);

    // The document type last chosen on the File New sheet's Files page in
    // this run (130, the analyzer setup, until then).
    unsigned GetLastNewDocType() const { return lastNewDocType_; }
    void SetLastNewDocType(unsigned id) { lastNewDocType_ = id; }

    // Help: the manual of the help folder in the help window, on a tab. The
    // page stands for the current help file; the active window's page for
    // the help key. False (after a message) when the manual or page is missing.
    bool ShowHelp(int tab, bool activeWindowPage);
    // The manual's page (a file name, "#anchor" allowed) on the tab.
    bool ShowHelpPage(const std::string& page, int tab);
    // A help topic of the protocol checker's checks: the help folder's page
    // of the topic id in the help window, the help file switched to that bus
    // for it and back to the board's after; false when there is no page
    // (BatHelpTopic.cpp).
    bool ShowHelpTopic(int topic, int helpBus);
    // The manual's page about the active document window, "" without one.
    std::string ActiveWindowHelpPage() const;
    const app::CQuorbitCommandLineInfo* CommandLine() const { return commandLine_.get(); }

    // The crash handler is installed by main before the application object;
    // here it only learns the version.
    void InstallCrashHandler();
    // The tip of the day, when its "StartUp" setting says so (MainFrameTips.cpp).
    void ShowTipAtStartup();

private:
    bool ownsSettings_ = false;   // this start read and wrote the settings (not a hand-over)
    void CreateDocTemplates();
    void RegisterCommands();
    bool RegisterFileTypes();
    void OnInstanceRequest(const std::vector<std::string>& files);

    std::unique_ptr<app::CQuorbitCommandLineInfo> commandLine_;
    std::vector<unsigned> placeholderTypes_;
    app::CRecentFileList recentFiles_{8};
    std::optional<app::CRecentFileList> pendingRecentFiles_;
    std::unique_ptr<app::CSingleInstance> instance_;
    std::unique_ptr<CInstanceRequestServer> instanceServer_;
    std::vector<QAction*> recentActions_;
    std::unique_ptr<CFrameServices> frameServices_;   // registered for the document windows
    QPointer<CHelpWindow> helpWindow_;                // one for the program, a window of the main frame
    unsigned lastNewDocType_ = 130;
};
