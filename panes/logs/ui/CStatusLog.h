#pragma once
// The status log bar: the "Log" page of time-stamped coloured lines
// (optionally written to "status.log") and the "Current Status" page, with
// the bar's context menu (Copy, Clear history, Move Window to Top When
// Updated, Options...). Its settings live in the "StatusLog" section.

#include "panes/logs/CurrentStatus.h"
#include "panes/logs/LogServices.h"

#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;
namespace uikit { class DockingMenuItems; }
class QTabWidget;
class CLogBarLines;
class CStatusLogCurrent;
namespace grid { class CHistoryCtrl; }

class CStatusLog : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "status.log";

    CStatusLog(logs::LogBarServices services, QWidget* parent = nullptr);
    ~CStatusLog() override;

    // One Log line: kind 1 blue, 2 red, any other the normal colour.
    void AddMessage(int kind, const std::string& text);
    bool GetMoveToTop() const;

    // To the Current Status page.
    void SetCurrentStatus(int index, int state, const std::string& text);
    void SetModuleIndicator(int index, unsigned bitmapId);
    void SetDmaState(int channel, int state);
    void SetInterruptLines(const std::array<std::uint32_t, 4>& lines);
    void SetInterruptLevels(const std::array<std::uint32_t, 7>& levels);
    void SetPcMemoryTarget(const WdSystemMemory_T& memory);
    void SetTargetBars(const logs::TargetBarList& list);
    void SetTargetWindows(const logs::TargetWindows& windows);
    void SetMemorySlave(const logs::MemorySlave& slave);

    // Commands of the context menu.
    void OnCopy();
    void OnClearHistory();
    void OnMoveToTop();
    void OnOptions();

    // The context menu as it is shown now (enabled states and checks updated).
    QMenu* ContextMenu();
    QAction* CopyAction() const { return copy_; }
    QAction* ClearAction() const { return clear_; }
    QAction* MoveToTopAction() const { return moveToTop_; }
    QAction* OptionsAction() const { return options_; }
    uikit::DockingMenuItems& Docking() const { return *docking_; }

    QTabWidget* Tabs() const { return tabs_; }
    grid::CHistoryCtrl* LogPage() const { return list_; }
    CStatusLogCurrent* CurrentPage() const { return current_; }
    CLogBarLines& Lines() const { return *lines_; }
    // The log folder (with its trailing '/') after a change in the options.
    void SetLogFolder(const std::string& folder);

    // All Log lines, one "\n" between two; the last line and its kind (by colour).
    QString toPlainText() const;
    QString LastLine(int* kind = nullptr) const;

private:
    void ShowContextMenu(const QPoint& globalPos);
    void UpdateActions();

    logs::LogBarServices services_;
    QTabWidget* tabs_ = nullptr;
    grid::CHistoryCtrl* list_ = nullptr;
    CStatusLogCurrent* current_ = nullptr;
    std::unique_ptr<CLogBarLines> lines_;
    QMenu* menu_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* clear_ = nullptr;
    QAction* moveToTop_ = nullptr;
    QAction* options_ = nullptr;
    uikit::DockingMenuItems* docking_ = nullptr;
};
