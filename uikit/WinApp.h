#pragma once
// The application object: the program's document templates, its main
// window and the start-up and shut-down around the Qt event loop.
//
//   Run = Start (arguments, message pump, InitInstance)
//         + the event loop while InitInstance succeeded
//         + Finish (main window destroyed, ExitInstance).

#include "uikit/CommandTarget.h"

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace uikit {

class DocTemplate;
class Document;
class MdiFrame;
class MessagePump;

class WinApp : public CommandTarget {
public:
    WinApp();
    ~WinApp() override;
    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    static WinApp* Instance();

    int Run(int& argc, char** argv);
    bool Start(int& argc, char** argv);   // false: InitInstance failed
    int Finish();
    // SIGTERM and SIGINT end the program without a question: open dialogs
    // are closed, questions answered "No" (unsaved changes are not saved),
    // then the main window is closed; the event loop ends within seconds.
    static void InstallTerminationHandler();
    static void EndOnTerminationSignal();

    virtual bool InitInstance() = 0;
    virtual int ExitInstance();
    void SetExitCode(int code) { exitCode_ = code; }
    int ExitCode() const { return exitCode_; }

    // Program arguments after the program name.
    const std::vector<std::string>& Arguments() const { return arguments_; }
    void SetArguments(std::vector<std::string> args) { arguments_ = std::move(args); }

    MdiFrame* MainWindow() const { return mainWindow_; }
    void SetMainWindow(MdiFrame* frame) { mainWindow_ = frame; }
    void DestroyMainWindow();
    MessagePump* Pump() const { return pump_.get(); }

    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    const std::vector<std::unique_ptr<DocTemplate>>& DocTemplates() const { return templates_; }
    DocTemplate* FindTemplate(unsigned id) const;

    // Opens a file through the template of its extension; nullptr on failure.
    virtual Document* OpenDocumentFile(const std::string& path);
    // Asks for a file name; true when the user chose one (then in fileName).
    virtual bool DoPromptFileName(std::string& fileName, unsigned titleId, bool open, DocTemplate* docTemplate);
    virtual void AddToRecentFileList(const std::string& path) {}

    // Asks each modified document; false when the user cancelled.
    bool SaveAllModified();
    void CloseAllDocuments();

private:
    std::unique_ptr<QApplication> ownApplication_;
    std::unique_ptr<MessagePump> pump_;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::vector<std::string> arguments_;
    MdiFrame* mainWindow_ = nullptr;
    int exitCode_ = 0;
};

} // namespace uikit
