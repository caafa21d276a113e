/*
 * Presents the event counter pages of one sub-setup as a grid with a row of tabs beneath it, and
 * writes ticks, names and equations back to the model. The grid asks for its cells through
 * SelectedPage, so a change goes to the model first and a redraw then makes it visible. A new
 * sub-setup goes through RebuildSheets to FillGrid, and a tab change goes straight to FillGrid,
 * which sets rows, font and column widths. fitted_ holds the pages whose columns have been fitted,
 * while fitPending_ makes the next resize fit them again.
 */
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "platform/Text.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/model/CounterPageRules.h"
#include "statistics/ui/CEventExpressionEditDlg.h"
#include "statistics/ui/CStatisticsEventCounterGrid.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "uikit/GridEllipsisType.h"
#include "uikit/CommandMenu.h"
#include "uikit/GridPrint.h"
#include "uikit/MessageBox.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QTabBar>

namespace {

// The sheet tabs: each as wide as the view gives them.
class SheetTabBar : public QTabBar {
public:
    explicit SheetTabBar(QWidget* parent) : QTabBar(parent) {}

protected:
    // The height stays as the style computes it; only the width is replaced, so a long page name
    // does not widen its tab.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        size.setWidth(CStatisticsEventCounterCtrlView::kTabWidth);
        return size;
    }
};

// One hook shared by all views of the process, created on first use and empty until SetMenuHook
// fills it. An empty hook means the menu is really run.
CStatisticsEventCounterCtrlView::MenuHook& MenuHookRef()
{
    static CStatisticsEventCounterCtrlView::MenuHook hook;
    return hook;
}

CStatisticsEventCounterCtrlView::PrintDialogResponder& PrintResponderRef()
{
    static CStatisticsEventCounterCtrlView::PrintDialogResponder responder;
    return responder;
}

} // namespace

// Setting an empty function brings the real dialog back, since RunPrintDialog tests the responder
// before it calls it.
void CStatisticsEventCounterCtrlView::SetPrintDialogResponder(PrintDialogResponder responder)
{
    PrintResponderRef() = std::move(responder);
}

void CStatisticsEventCounterCtrlView::SetMenuHook(MenuHook hook) { MenuHookRef() = std::move(hook); }

// Without a document setup_ stays null, which the other methods take as a sub-setup with no pages.
// The grid and the tabs must both exist before the closing RebuildSheets, which uses them.
CStatisticsEventCounterCtrlView::CStatisticsEventCounterCtrlView(CStatisticsSetupDoc* doc, QWidget* parent)
    : QWidget(parent), doc_(doc)
{
    setObjectName(QStringLiteral("CounterPages"));
    if (doc_) {
        setup_ = doc_->GetSetupInterface();
        events_ = doc_->GetEventPatternInterface();
    }
    grid_ = new CStatisticsEventCounterGrid(this);
    grid_->setGeometry(0, 0, 50, 50);
    tabs_ = new SheetTabBar(this);
    tabs_->setObjectName(QStringLiteral("CounterPageTabs"));
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(false);
    fitPending_ = true;
    ellipsis_ = std::make_unique<uikit::GridEllipsisType>();
    // The grid gets the index under which the type was registered and later uses it to put the
    // button into equation cells. The type object itself stays owned by this view.
    grid_->SetEllipsisType(grid_->AddCellType(ellipsis_.get()));
    connect(tabs_, &QTabBar::currentChanged, this, [this](int) {
        if (grid_->IsEditing())
            grid_->setFocus();   // an open name edit ends on the page it began on
        // Passing false keeps the widths of a page visited before; a page shown for the first time
        // is still fitted, because it is not yet in fitted_.
        FillGrid(false);
    });

    OnCommand(kCmdSelectAll, [this] { OnSelectAll(); });
    OnCommand(kCmdSelectNone, [this] { OnSelectNone(); });
    // The page commands look up the setup window when they run, not here, and do nothing if it is
    // not found.
    OnCommand(kCmdInsertCounterPage, [this] {
        if (CStatisticsSetupView* v = FindSetupView())
            v->OnInsertCounterPage();
    });
    OnCommand(kCmdRenameCounterPage, [this] {
        if (CStatisticsSetupView* v = FindSetupView())
            v->OnRenameCounterPage();
    });
    OnCommand(kCmdDeleteCounterPage, [this] {
        if (CStatisticsSetupView* v = FindSetupView())
            v->OnDeleteCounterPage();
    });
    OnCommand(kCmdOptions, [this] {
        if (CStatisticsSetupView* v = FindSetupView())
            v->OnOptions();
    });
    OnCommand(kCmdCustomize, [] { appbase::FrameServices().ShowCustomizePage(2); });
    RebuildSheets(0);
}

// The tabs outlive the grid for a moment, so their signal is cut first: a late change of tab would
// otherwise call FillGrid with no grid. Leaving the grid to QWidget's destructor would be too
// late, as that deletes the children after the member ellipsis_ is gone.
CStatisticsEventCounterCtrlView::~CStatisticsEventCounterCtrlView()
{
    // The grid goes before the cell type it holds.
    tabs_->disconnect(this);
    delete grid_;
    grid_ = nullptr;
}

CStatisticsSetupView* CStatisticsEventCounterCtrlView::FindSetupView() const
{
    return CStatisticsSetupView::FindFromChild(const_cast<CStatisticsEventCounterCtrlView*>(this));
}

// sub_ has to be set before the rebuild, which reads the page count and names through it.
void CStatisticsEventCounterCtrlView::SetSubSetup(int index, int page)
{
    sub_ = index;
    RebuildSheets(page);
}

// Looked up afresh on each call instead of being kept, so that inserting or deleting pages leaves
// no stale pointer here. Callers must check for null.
CStatisticsEventCounter* CStatisticsEventCounterCtrlView::SelectedPage() const
{
    return setup_ ? setup_->GetEventCounter(sub_, GetSelectedPage()) : nullptr;
}

// QTabBar gives -1 when it has no tabs, hence the checks for a negative page before fitted_ is
// touched.
int CStatisticsEventCounterCtrlView::GetSelectedPage() const { return tabs_->currentIndex(); }

void CStatisticsEventCounterCtrlView::RebuildSheets(int page)
{
    // Painting is held back until FillGrid is done, so that the grid is not shown with the tabs of
    // one state and the cells of another.
    grid_->setUpdatesEnabled(false);
    {
        // Removing and adding tabs changes the current index several times. Unblocked, each change
        // would run FillGrid on a half-built set of tabs; instead it is called once below, after
        // the blocker's scope has ended.
        const QSignalBlocker block(tabs_);
        while (tabs_->count() > 0)
            tabs_->removeTab(tabs_->count() - 1);
        const int count = setup_ ? setup_->GetEventCounterCount(sub_) : 0;
        for (int i = 0; i < count; ++i) {
            const CStatisticsEventCounter* p = setup_->GetEventCounter(sub_, i);
            tabs_->addTab(QString::fromStdString(p ? p->GetName() : std::string()));
            tabs_->setTabData(i, i);
        }
        const int select = stats::PageToSelect(page, count);
        if (select >= 0)
            tabs_->setCurrentIndex(select);
        // The pages' columns fit again once each: names and places changed.
        fitted_.clear();
    }
    FillGrid(true);
    grid_->setUpdatesEnabled(true);
}

// The order matters: the settings come before the fit because the column widths depend on the
// font. fitPending_ is raised on each call, so the first resize after a page change fits the
// columns once more.
void CStatisticsEventCounterCtrlView::FillGrid(bool fit)
{
    fitPending_ = true;
    grid_->SetNumberCols(CStatisticsEventCounterGrid::kCols, false);
    const CStatisticsEventCounter* page = SelectedPage();
    // There are at least kRows rows. Those past the page's last counter have no counter behind
    // them and are drawn blank; a page with more counters than kRows gets one row for each.
    grid_->SetNumberRows(std::max(CStatisticsEventCounterGrid::kRows, page ? page->GetCounterCount() : 0), false);
    ApplyGridSettings(false);
    const int selected = GetSelectedPage();
    if (fit || !IsPageFitted(selected)) {
        FitColumns();
        if (selected >= 0)
            fitted_.insert(selected);
    }
    grid_->RedrawAll();
}

// A heading that is two pixels short gets two rounds of the loop and then stops being elided. Four
// rounds are the limit, so the loop ends even if a heading still does not fit.
void CStatisticsEventCounterCtrlView::FitColumns()
{
    grid_->BestFit(-1, CStatisticsEventCounterGrid::kCols - 1, CStatisticsEventCounterGrid::kRows);
    // The fit takes whole pixels of a text's advance, which may leave a
    // heading a fraction too narrow for its text: widen it by the pixels it
    // lacks, so that no heading is cut short.
    for (int col = 0; col < CStatisticsEventCounterGrid::kCols; ++col)
        for (int more = 0; more < 4 && grid_->HeadingElided(col, -1); ++more)
            grid_->SetColWidth(col, grid_->GetColWidth(col) + 1);
}

// FillGrid passes false because it does its own fitting afterwards. With true, as after a change
// of options, all pages lose their fitted mark and the one shown is fitted at once.
void CStatisticsEventCounterCtrlView::ApplyGridSettings(bool relayout)
{
    const appbase::StatisticsSetupOptions options = appbase::FrameServices().GetStatisticsSetupSettings();
    const QFont font = appbase::ToQFont(options.font);
    // Setting a font lays the widgets out again: only when it changed.
    if (grid_->font() != font || grid_->viewport()->font() != font) {
        grid_->setFont(font);
        grid_->viewport()->setFont(font);   // the headings are painted with it
    }
    grid_->SetShowGrid(options.grid != 0);
    // Rows follow the font: a font height of 16 gives rows of 20 pixels. Row -1, the heading, gets
    // the same height.
    const int height = QFontMetrics(font).height() + 4;
    grid_->SetDefRowHeight(height);
    grid_->SetTH_RowHeight(-1, height);
    if (relayout) {
        fitted_.clear();
        fitPending_ = true;
        // The size has not changed, so Qt would send no resize event. Calling the handler directly
        // with the current size runs the pending fit there.
        QResizeEvent event(size(), size());
        resizeEvent(&event);
        grid_->RedrawAll();
    }
}

void CStatisticsEventCounterCtrlView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int tabHeight = tabs_->sizeHint().height();
    // The tabs keep their own height at the bottom and the grid takes the rest: with a height of
    // 300 and tabs of 24, the grid gets 276 and the tabs start at 276. The lower limit of 0 covers
    // a view shorter than its tabs.
    grid_->setGeometry(0, 0, width(), std::max(0, height() - tabHeight));
    tabs_->setGeometry(0, std::max(0, height() - tabHeight), width(), tabHeight);
    if (fitPending_) {
        FitColumns();
        if (GetSelectedPage() >= 0)
            fitted_.insert(GetSelectedPage());
        fitPending_ = false;
    }
}

// Rows with no counter or no check box are turned away before the model is touched. For a tick,
// the result is true if the page accepted the counter at once, or if the user chose to edit it and
// the edit ended with it enabled.
bool CStatisticsEventCounterCtrlView::OnUseChanged(int row, bool on)
{
    CStatisticsEventCounter* page = SelectedPage();
    const CStatisticsEventExpression* counter = page ? page->GetCounter(row) : nullptr;
    if (!counter || stats::UseCellOf(counter) != stats::UseCell::CheckBox)
        return false;
    bool result = stats::SetCounterEnabled(*page, row, on);
    if (on && !result) {
        const int answer = uikit::MessageBox(stats::TooManyEventsQuestion(), "Error",
                                             uikit::MB_YESNO | uikit::MB_ICONERROR, window());
        if (answer == uikit::IDYES)
            result = EditCounter(row, true);
    }
    // The cell is drawn from the counter's own state, so after a refused tick the box goes back to
    // empty.
    grid_->RedrawRow(row);
    return on ? result : false;
}

// The dialog is given a copy of the page, and the page's own counter is assigned only after OK;
// Cancel returns before that. With enable the result also depends on whether the page then accepts
// the counter.
bool CStatisticsEventCounterCtrlView::EditCounter(int row, bool enable)
{
    CStatisticsEventCounter* page = SelectedPage();
    if (!page || !page->GetCounter(row))
        return false;
    // Enabling: the editor sees the counter enabled, so that its OK refuses
    // an equation that still needs more events than the page has.
    CStatisticsEventCounter working(*page);
    working.SetOwner(page->GetOwner());
    if (enable)
        working.GetCounter(row)->SetEnabled(true);
    CEventExpressionEditDlg dialog(window());
    dialog.SetCounter(working, row);
    if (dialog.DoModal() != uikit::IDOK)
        return false;
    CStatisticsEventExpression edited;
    dialog.GetExpression(edited);
    CStatisticsEventExpression* counter = page->GetCounter(row);
    // Compared before the counter is overwritten, while its old texts are still there to compare
    // with.
    const bool changed = edited.GetName() != counter->GetName() || edited.GetEquation() != counter->GetEquation() ||
                         edited.GetDescription() != counter->GetDescription();
    edited.SetName(dialog.name);
    // A plain edit must not change whether the counter is counted, so the flag is carried over
    // from the page.
    if (!enable)
        edited.SetEnabled(counter->IsEnabled());
    *counter = edited;
    // Enabling comes after the assignment, so that the page judges the new equation and not the
    // one that was refused.
    bool ok = true;
    if (enable)
        ok = stats::SetCounterEnabled(*page, row, true);
    else
        page->BuildTruthTable(true);
    if (changed && doc_)
        doc_->SetModifiedFlag(true);
    // Only the name and equation columns can have new texts; the Use column keeps its width.
    grid_->BestFit(CStatisticsEventCounterGrid::kColName, CStatisticsEventCounterGrid::kColEquation,
                   CStatisticsEventCounterGrid::kRows);
    grid_->RedrawAll();
    return ok;
}

void CStatisticsEventCounterCtrlView::SetCounterName(int row, const std::string& name)
{
    CStatisticsEventCounter* page = SelectedPage();
    CStatisticsEventExpression* counter = page ? page->GetCounter(row) : nullptr;
    if (!counter)
        return;
    CStatisticsEventExpression copy(*counter);
    copy.SetName(name);
    *counter = copy;
    if (doc_)
        doc_->SetModifiedFlag(true);
    grid_->RedrawRow(row);
}

// Each tick goes through OnUseChanged, so a counter the page cannot take brings up the question.
// Answering No only skips that counter and the loop goes on with the next.
void CStatisticsEventCounterCtrlView::OnSelectAll()
{
    CStatisticsEventCounter* page = SelectedPage();
    if (!page)
        return;
    for (int j = 0; j < page->GetCounterCount(); ++j)
        if (stats::UseCellOf(page->GetCounter(j)) == stats::UseCell::CheckBox)
            OnUseChanged(j, true);
    grid_->RedrawAll();
}

// Goes straight to the model: switching off needs neither the question nor the editor.
void CStatisticsEventCounterCtrlView::OnSelectNone()
{
    CStatisticsEventCounter* page = SelectedPage();
    if (!page)
        return;
    for (int j = 0; j < page->GetCounterCount(); ++j)
        stats::SetCounterEnabled(*page, j, false);
    grid_->RedrawAll();
}

// point is in this view's coordinates. The area is only remembered for GetLastMenuArea; the menu
// has the same items wherever the click was.
void CStatisticsEventCounterCtrlView::ShowPopupMenu(const QPoint& point, int area)
{
    menuArea_ = area;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupEventCounting"));
    // A chosen item is sent as a command id and so ends in the handlers registered in the
    // constructor.
    const auto run = [this](unsigned id) { OnCmdMsg(res::Id(id)); };
    uikit::AddCommandMenuItems(menu,
                               {
                                   {kCmdSelectAll, "Select &All"},
                                   {kCmdSelectNone, "Select &None"},
                                   {0, nullptr},
                                   {kCmdInsertCounterPage, "&Insert Event Counter Page..."},
                                   {kCmdRenameCounterPage, "&Rename Event Counter Page..."},
                                   {kCmdDeleteCounterPage, "De&lete Event Counter Page"},
                                   {0, nullptr},
                                   {kCmdOptions, "&Options..."},
                                   {kCmdCustomize, "C&ustomize..."},
                               },
                               run);
    // The menu lives on the stack, so a hook must finish with it before returning.
    if (MenuHookRef()) {
        MenuHookRef()(menu);
        return;
    }
    menu.exec(mapToGlobal(point));
}

// ---- printing ----------------------------------------------------------------

std::string CStatisticsEventCounterCtrlView::PrintHeading() const
{
    const std::string name = !doc_ ? std::string() : doc_->GetPathName().empty() ? doc_->GetTitle() : doc_->GetPathName();
    return name + " : Event Counter Expressions";
}

std::string CStatisticsEventCounterCtrlView::PrintFooter(int page) { return plat::Format("- %d -", page); }

// Returns the number of pages that PrintPage reported as done with 0, which can be lower than the
// number PrintInit laid out.
int CStatisticsEventCounterCtrlView::Print(QPagedPaintDevice& device)
{
    grid_->PrintSetOption(uikit::GridPrint::kFrame, 0);
    grid_->PrintSetOption(uikit::GridPrint::kTopHeading, 1);
    grid_->PrintSetOption(uikit::GridPrint::kSideHeading, 1);
    for (int option = uikit::GridPrint::kLeftMargin; option <= uikit::GridPrint::kBottomMargin; ++option)
        grid_->PrintSetOption(option, 7);
    // The last two arguments are the last column and row, not counts, hence the minus one.
    const int pages = grid_->PrintInit(&device, 0, 0, grid_->GetNumberCols() - 1, grid_->GetNumberRows() - 1);
    if (pages <= 0)
        return 0;
    QPainter painter(&device);
    const QRect rect(0, 0, device.width(), device.height());
    const QString heading = QString::fromStdString(PrintHeading());
    int printed = 0;
    for (int page = 1; page <= pages; ++page) {
        // The painter begins on the first page by itself, so three pages need two calls of
        // newPage.
        if (page > 1)
            device.newPage();
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, heading);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, QString::fromStdString(PrintFooter(page)));
        if (grid_->PrintPage(&painter, page) == 0)
            ++printed;
    }
    painter.end();
    return printed;
}

bool CStatisticsEventCounterCtrlView::RunPrintDialog(QPrinter& printer, QWidget* parent)
{
    if (PrintResponderRef())
        return PrintResponderRef()(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void CStatisticsEventCounterCtrlView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    if (RunPrintDialog(printer, window()))
        Print(printer);
}
