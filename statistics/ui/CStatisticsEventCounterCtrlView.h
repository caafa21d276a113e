#pragma once
// The counter page view, the middle pane of a statistics setup tab: the
// counter pages of one sub-setup, one tab per page under the counter grid,
// the tab's index being the page's. The user ticks the counters to count,
// names them and opens the equation editor on them; the page commands
// (insert, rename, delete, options) go to the setup window. Prints the
// selected page's counters.

#include "uikit/CommandTarget.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>

class CStatisticsEventCounter;
class CStatisticsEventCounterGrid;
class CStatisticsEventPatternInterface;
class CStatisticsSetupDoc;
class CStatisticsSetupInterface;
class CStatisticsSetupView;
class QMenu;
class QPagedPaintDevice;
class QPrinter;
class QTabBar;
namespace uikit { class GridEllipsisType; }

class CStatisticsEventCounterCtrlView : public QWidget, public uikit::CommandTarget {
    Q_OBJECT
public:
    static constexpr int kGridId = 2345;
    static constexpr int kTabWidth = 200;
    static constexpr unsigned kCmdSelectAll = 34166;
    static constexpr unsigned kCmdSelectNone = 34167;
    static constexpr unsigned kCmdInsertCounterPage = 34148;
    static constexpr unsigned kCmdRenameCounterPage = 34149;
    static constexpr unsigned kCmdDeleteCounterPage = 34150;
    static constexpr unsigned kCmdOptions = 34079;
    static constexpr unsigned kCmdCustomize = 34138;
    // The area of a right click.
    enum : int { kAreaCell = 0, kAreaSideHeading = 1, kAreaTopHeading = 2, kAreaCorner = 3 };

    CStatisticsEventCounterCtrlView(CStatisticsSetupDoc* doc, QWidget* parent = nullptr);
    ~CStatisticsEventCounterCtrlView() override;

    // Shows sub-setup index's pages and selects page.
    void SetSubSetup(int index, int page);
    // Tabs again from the model's pages; selects page (the last page for
    // one at or past the end).
    void RebuildSheets(int page);
    // The selected page's cells again; with fit (or on a page not fitted
    // yet) the columns fit their contents.
    void FillGrid(bool fit);
    int GetSelectedPage() const;
    int GetSubSetupIndex() const { return sub_; }
    // The Statistics Setup page's font and grid lines; with relayout the
    // columns fit again.
    void ApplyGridSettings(bool relayout);
    void ShowPopupMenu(const QPoint& point, int area);
    int GetLastMenuArea() const { return menuArea_; }

    void OnSelectAll();
    void OnSelectNone();
    // The Use box of counter row changed to on: the counter is enabled when
    // its page's events allow, else the user may edit its equation. The
    // result is the box's state.
    bool OnUseChanged(int row, bool on);
    // The equation editor on counter row; true after OK.
    bool EditCounter(int row, bool enable);
    // The end of a name edit of counter row.
    void SetCounterName(int row, const std::string& name);

    // The selected page of the sub-setup shown; null without.
    CStatisticsEventCounter* SelectedPage() const;
    CStatisticsSetupDoc* GetDocument() const { return doc_; }
    CStatisticsSetupView* FindSetupView() const;
    CStatisticsEventCounterGrid* GetGrid() const { return grid_; }
    QTabBar* GetTabBar() const { return tabs_; }
    bool IsPageFitted(int page) const { return fitted_.count(page) != 0; }

    // The header line of a printed page and the footer of page.
    std::string PrintHeading() const;
    static std::string PrintFooter(int page);
    // Prints the selected page's counters onto device; the pages printed.
    int Print(QPagedPaintDevice& device);
    // File > Print: the print dialog, then the selected page's counters.
    void OnFilePrint();
    // Tests: answers the print dialog (true prints to the printer as set).
    using PrintDialogResponder = std::function<bool(QPrinter& printer)>;
    static void SetPrintDialogResponder(PrintDialogResponder responder);
    // The print dialog (or the responder); true when the user prints.
    static bool RunPrintDialog(QPrinter& printer, QWidget* parent);

    // Tests: receives the popup menu in place of its being run.
    using MenuHook = std::function<void(QMenu& menu)>;
    static void SetMenuHook(MenuHook hook);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitColumns();

    CStatisticsSetupDoc* doc_;
    CStatisticsSetupInterface* setup_ = nullptr;
    CStatisticsEventPatternInterface* events_ = nullptr;
    CStatisticsEventCounterGrid* grid_;
    QTabBar* tabs_;
    std::unique_ptr<uikit::GridEllipsisType> ellipsis_;
    int sub_ = 0;
    int menuArea_ = kAreaCell;
    bool fitPending_ = true;
    std::set<int> fitted_;
};
