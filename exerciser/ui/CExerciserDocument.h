#pragma once
// The document of the exerciser window type: it owns the exerciser
// document (CExerciserDoc) and gives it the windows it needs, forwarding
// its writers to the output log, its fill-ins to the command input pane,
// its posted commands to queued calls and its wait timer to a QTimer. The
// exerciser frame attaches its panes as it builds them.

#include "appbase/ui/QuorbitDocument.h"
#include "exerciser/ExerciserDoc.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class CExerciserCommandInputFormView;

class CExerciserDocument : public CQuorbitDocument,
                           private IExerciserOutput,
                           private IExerciserPane,
                           private IExerciserPrompts,
                           private IExerciserWindows {
public:
    CExerciserDocument();
    ~CExerciserDocument() override;

    CExerciserDoc& Core() { return *core_; }
    const CExerciserDoc& Core() const { return *core_; }
    // The document found in consumer slot 1 (the core), as this document.
    static CExerciserDocument* FromCore(const CExerciserDoc* core);

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    bool SaveModified() override { return true; }   // nothing to save

    // The frame's panes.
    void SetCommandInputView(CExerciserCommandInputFormView* pane);
    CExerciserCommandInputFormView* GetCommandInputView() const;
    void SetOutput(IExerciserOutput* output) { output_ = output; }
    IExerciserOutput* GetOutput() const { return output_; }
    // The window that owns the dialogs and the timers' parent.
    void SetWindow(QWidget* window) { window_ = window; }
    // Whether the wait timer runs (tests).
    bool IsWaitTimerActive() const { return waitTimer_.isActive(); }

    // Another window reads the output writers through the document.
    IExerciserOutput& Writers() { return *this; }

private:
    // IExerciserOutput
    void WriteCommand(const std::string& text) override;
    void WriteText(const std::string& text) override;
    void WriteStatus(const std::string& text) override;
    void WriteError(const std::string& text) override;
    void AppendText(const std::string& text) override;
    // IExerciserPane
    void SetAddress(std::uint64_t address) override;
    void SetValue(std::uint64_t value) override;
    void SetConfigAddress(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t reg) override;
    // IExerciserPrompts
    bool AskYesNo(const std::string& title, const std::string& text) override;
    void ShowError(const std::string& title, const std::string& text) override;
    void Beep() override;
    std::optional<std::string> OpenFile(const ExerciserFileDialog& dialog) override;
    std::optional<std::string> SaveFile(const ExerciserFileDialog& dialog) override;
    // IExerciserWindows
    void PostCommandDone() override;
    bool PostRunNextScriptLine() override;
    void SetTitle(const std::string& title) override;
    bool StartTimer(unsigned id, std::uint32_t milliseconds) override;
    void KillTimer(unsigned id) override;

    std::optional<std::string> RunDialog(const ExerciserFileDialog& dialog, bool open);

    QObject relay_;   // queued calls land here, and die with the document
    QTimer waitTimer_;
    bool commandDonePosted_ = false;
    IExerciserOutput* output_ = nullptr;
    QPointer<CExerciserCommandInputFormView> pane_;
    QPointer<QWidget> window_;
    std::unique_ptr<CExerciserDoc> core_;
};
