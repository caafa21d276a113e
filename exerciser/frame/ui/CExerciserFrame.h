#pragma once
// The window of the exerciser: the command input pane over the output log,
// with the exerciser's status bar below. Every menu command, dialog and
// status-bar double click becomes a command line of the exerciser command
// language that the pane executes, so the parser checks it, the log echoes
// it and a recorded script keeps it. The main frame finds the window
// (GetExerciserFrame) and runs its commands and rules when another window
// is active.

#include "exerciser/ExerciserStateBlock.h"
#include "exerciser/frame/ExerciserFrameRules.h"
#include "exerciser/frame/ExerciserStatusPanes.h"
#include "exerciser/ui/ExerciserPaneOwner.h"
#include "uikit/MdiChildFrame.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>

class CCommandExecuterDlg;
class CExerciserCommandInputFormView;
class CExerciserFramePages;
class CTargetDlg;
class CTargetE2Dlg;
class CTargetHostExerDlg;
class CExerciserDocument;
class CExerciserOutputWnd;
class QMenu;
class QLabel;
class QSplitter;
class QTimer;
namespace uikit { class StatusBar; }

class CExerciserFrame : public uikit::MdiChildFrame, public IExerciserPaneOwner {
    Q_OBJECT
public:
    static constexpr int kBlinkTimerId = 549;
    static constexpr int kBlinkPeriodMs = 500;

    CExerciserFrame(uikit::Document* document, uikit::DocTemplate* docTemplate);
    ~CExerciserFrame() override;

    bool CreateClient(const uikit::DocTemplate::ViewFactory& makeView) override;

    // Services.
    bool ExecuteCommandLine(const std::string& line);
    void SendStepCommand(std::uint32_t code, const std::string& text);
    void GetExerciserStatus(ExerciserStatus_T& status) const;
    void ApplyOutputSettings(bool redraw);
    exer::ExerciserFrameState FrameState() const;
    exer::ExerciserMode Mode() const;
    // The parent of the window's dialogs (the main window).
    QWidget* DialogParent();

    // IExerciserPaneOwner
    void SetExerciserStatus(const ExerciserPaneStatus& status) override;
    void SetActivityIndicator(int state) override;
    void UpdateIndicators(const ExerciserStatus_T& status) override;

    // Indicators.
    void SetDmaIndicator(int channel, std::uint32_t state);
    void SetInterruptIndicators(const std::array<std::uint32_t, 4>& lines);
    void SetVmeInterruptIndicators(const std::array<std::uint32_t, 7>& levels, std::uint8_t extra);
    void SetMemoryTarget(const exer::TargetWindow& memory, const exer::TargetWindow& io, std::uint32_t v1,
                         std::uint32_t v2);
    void UpdateTargetPanes(const std::array<exer::BarRecord, 6>& bars, bool memory, bool io);
    void SetVmeMemoryTarget(const exer::TargetWindow& memory, bool a64, bool a32, bool a24, bool a16);
    void OnStatusPaneDoubleClick(unsigned paneId);
    // One tick of the execute LED's blink timer.
    void OnBlinkTimer();

    // Parts.
    CExerciserCommandInputFormView* Pane() const;
    CExerciserOutputWnd* Output() const { return output_; }
    uikit::StatusBar* GetStatusBar() const { return statusBar_; }
    QSplitter* Splitter() const { return splitter_; }
    // The note shown while the exerciser is a simulator's PCI or PCI-X bus.
    QLabel* SimulatedBusBanner() const { return simulatedBus_; }
    CExerciserDocument* Doc() const;
    bool IsBlinking() const;
    unsigned ExecuteBitmap() const { return led_.Bitmap(); }
    int ActivityState() const { return led_.State(); }
    int BlinkTimerStarts() const { return blinkStarts_; }
    // The last bitmap set on a pane (0 none).
    unsigned PaneBitmap(unsigned paneId) const;
    // The context menu (resource 178's "PopupExerciser").
    QMenu* MakeContextMenu();
    // The master, local and interrupt windows and the retrain dialog.
    CExerciserFramePages* Pages() const { return pages_.get(); }

    // The command list executer (null until first shown) and the open
    // target dialogs (CExerciserFrameCommandList.cpp).
    CCommandExecuterDlg* CommandExecuter() const;
    void CreateCommandExecuter(bool show);
    void DestroyCommandExecuter();
    CTargetDlg* OpenTargetDialog() const;
    CTargetE2Dlg* OpenTargetE2Dialog() const;
    CTargetHostExerDlg* OpenTargetHostDialog() const;

    // Remembered dialog values.
    const std::string& LastComment() const { return comment_; }
    std::uint32_t LastWait() const { return wait_; }
    std::uint32_t LastLoop() const { return loop_; }
    std::uint32_t LastRunLoop() const { return runLoop_; }

signals:
    // A line the frame's commands, dialogs or panes handed to the pane.
    void lineExecuted(const QString& line);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetupStatusBar();
    void SetupCommands();
    void SetupPageCommands();   // CExerciserFramePages.cpp
    void ShowLed(unsigned paneId, unsigned bitmap);
    int PaneIndex(unsigned paneId) const;
    void OnComment();
    void OnWait();
    void OnLoop();
    void OnRunLoop();
    void OnDmaAbort();
    void OnOptions();
    void SetupCommandListCommands();
    void UpdateCommandListWindows(const ExerciserPaneStatus& status);
    void UpdateSimulatedBusBanner();
    void ShowScriptKeyHints();
    void OnTarget();
    void CloseTargetDialogs();
    void OnCommandExecuter();

    // The pane's document is the frame's while both live (the view is told
    // when the document goes; the frame is not).
    QPointer<CExerciserCommandInputFormView> pane_;
    CExerciserOutputWnd* output_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLabel* simulatedBus_ = nullptr;
    uikit::StatusBar* statusBar_ = nullptr;
    QTimer* blink_ = nullptr;
    exer::CExecuteLed led_;
    int blinkStarts_ = 0;
    std::array<unsigned, 40> paneBitmaps_{};   // by pane index
    std::string memoryPaneText_;
    bool shownOnce_ = false;

    std::string comment_;
    std::uint32_t wait_ = 0;
    std::uint32_t loop_ = 1;
    std::uint32_t runLoop_ = 1;
    int silent_ = 0;
    QPointer<QMenu> contextMenu_;
    std::unique_ptr<CExerciserFramePages> pages_;
    QPointer<CCommandExecuterDlg> executer_;
    QPointer<CTargetDlg> targetDlg_;
    QPointer<CTargetE2Dlg> targetE2Dlg_;
    QPointer<CTargetHostExerDlg> targetHostDlg_;
};
