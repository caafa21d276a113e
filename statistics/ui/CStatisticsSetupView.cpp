/*
 * Shows a statistics setup as one page per sub-setup, each a splitter with events, counter pages
 * and chart definitions, and puts the pages in tabs when there are two or more. OnInitialUpdate
 * builds the pages from the document once; until then the getters for panes give null. Commands go
 * first to this view, then to the events pane of the tab shown, then to its counter pane. Handlers
 * that edit change the setup through the document, redraw the panes affected and set the modified
 * flag.
 */
#include "statistics/ui/CStatisticsSetupView.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/CEventPattern.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "statistics/ui/CStatisticsSetupOptionSheet.h"
#include "setup/ui/CRenameEventDlg.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/SetupDocHost.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/StatisticsDownload.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include "statistics/ui/CStatisticsControlView.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "statistics/ui/CStatisticsEventView.h"
#include "uikit/CmdUI.h"

#include <QApplication>
#include <QPrinter>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {
// A default template that cannot be read is reported once per program run.
bool& DefaultTemplateFailedRef()
{
    static bool failed = false;
    return failed;
}
} // namespace

bool CStatisticsSetupView::DefaultTemplateFailed() { return DefaultTemplateFailedRef(); }
void CStatisticsSetupView::ResetDefaultTemplateFailed() { DefaultTemplateFailedRef() = false; }

// Registers the handlers that the base class's OnCmdMsg and OnUpdateCmdUI find before the panes
// are asked.
CStatisticsSetupView::CStatisticsSetupView(uikit::Document* document) : uikit::View(document)
{
    OnCommand(kCmdLoadTemplate, [this] { OnLoadTemplate(); });
    OnCommand(kCmdSaveTemplate, [this] { OnSaveTemplate(); });
    OnCommand(kCmdLoadDefaultTemplate, [this] { OnLoadDefaultTemplate(); });
    OnCommand(kCmdOptions, [this] { OnOptions(); });
    OnCommand(kCmdInsertCounterPage, [this] { OnInsertCounterPage(); });
    OnCommand(kCmdRenameCounterPage, [this] { OnRenameCounterPage(); });
    OnCommand(kCmdDeleteCounterPage, [this] { OnDeleteCounterPage(); });
    // The window prints nothing itself: the events page or the chart
    // definitions page of the tab shown prints while it has the focus, else
    // the counter page view prints the page selected.
    OnCommand(res::ID_FILE_PRINT, [this] {
        // Without a focus widget, or with the focus outside the events and chart panes, the
        // counter page prints.
        const QWidget* focus = QApplication::focusWidget();
        int tab = 0, page = 0;
        GetCurrentPage(tab, page);
        CStatisticsControlView* charts = GetControlView(tab);
        if (CStatisticsEventView* events = ShownEventView(); events && focus && events->isAncestorOf(focus)) {
            events->OnFilePrint();
        } else if (charts && focus && charts->isAncestorOf(focus)) {
            // The chart pane prints to a printer it is given, so the print dialog runs here;
            // cancelling it prints nothing.
            QPrinter printer(QPrinter::HighResolution);
            if (CStatisticsEventCounterCtrlView::RunPrintDialog(printer, window()))
                charts->Print(printer);
        } else if (CStatisticsEventCounterCtrlView* view = ShownCounterPageView())
            view->OnFilePrint();
    });
    // Qualified because the view has an OnUpdate of its own, the one OnOptions calls on the other
    // views.
    uikit::CommandTarget::OnUpdate(res::ID_FILE_PRINT,
                                   [this](uikit::CmdUI& ui) { ui.Enable(ShownCounterPageView() != nullptr); });
}

// The tabs go from the last to the first.
CStatisticsSetupView::~CStatisticsSetupView()
{
    // The three panes are Qt children of their splitter and are deleted with it, so the pointers
    // in pages_ are dead until the clear below.
    for (auto p = pages_.rbegin(); p != pages_.rend(); ++p)
        delete p->splitter;
    pages_.clear();
}

CStatisticsSetupDoc* CStatisticsSetupView::GetSetupDoc() const
{
    return dynamic_cast<CStatisticsSetupDoc*>(GetDocument());
}

// Walks up the parent chain, starting with child itself, to the nearest setup view. Gives null for
// a null child or one outside such a view.
CStatisticsSetupView* CStatisticsSetupView::FindFromChild(QWidget* child)
{
    for (QWidget* w = child; w; w = w->parentWidget())
        if (auto* view = dynamic_cast<CStatisticsSetupView*>(w))
            return view;
    return nullptr;
}

// Creates the splitter and its panes for one sub-setup, unfilled. Qt owns them through the parent;
// the returned Page holds plain pointers.
CStatisticsSetupView::Page CStatisticsSetupView::MakePage(int sub, QWidget* parent)
{
    Page p;
    p.splitter = new QSplitter(Qt::Vertical, parent);
    p.splitter->setObjectName(QStringLiteral("SubSetup%1").arg(sub));
    p.splitter->setChildrenCollapsible(false);
    p.events = new CStatisticsEventView(GetSetupDoc(), sub, p.splitter);
    p.counters = new CStatisticsEventCounterCtrlView(GetSetupDoc(), p.splitter);
    p.charts = new CStatisticsControlView(GetSetupDoc(), p.splitter);
    p.charts->SetSubSetupIndex(sub);
    // The order here is the order from top to bottom, and LayOut passes its heights in the same
    // order.
    p.splitter->addWidget(p.events);
    p.splitter->addWidget(p.counters);
    p.splitter->addWidget(p.charts);
    ApplyGridSettings(p);
    return p;
}

void CStatisticsSetupView::ApplyGridSettings(const Page& p)
{
    const QFont font = appbase::ToQFont(appbase::FrameServices().GetStatisticsSetupSettings().font);
    p.charts->ApplyGridSettings(true);
}

void CStatisticsSetupView::ApplyGridSettings()
{
    for (const Page& p : pages_) {
        ApplyGridSettings(p);
        p.events->ApplyGridSettings(true);
        p.counters->ApplyGridSettings(true);
    }
}

// Reloads the events and chart panes from the document. The counter pane is left to the caller,
// because it also needs the page to select. The index is not checked: sub must be below the size
// of pages_.
void CStatisticsSetupView::FillLists(int sub)
{
    Page& p = pages_[static_cast<std::size_t>(sub)];
    p.events->FillPage();
    p.charts->FillGrid();
}

void CStatisticsSetupView::OnInitialUpdate()
{
    CStatisticsSetupDoc* doc = GetSetupDoc();
    // Existing pages mean the view was built before; a second call must not add them again.
    if (!doc || !pages_.empty())
        return;
    // Kept as a member because GetViewState falls back on its tab number when there are no tabs.
    restore_ = doc->GetLoadedViewState();
    const int count = doc->GetSetupInterface()->GetSubSetupCount();
    if (count >= 2) {
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QStringLiteral("SubSetups"));
        tabs_->setTabPosition(QTabWidget::South);
    }
    // At least one page is made, even for a count of 0.
    for (int sub = 0; sub < std::max(count, 1); ++sub) {
        pages_.push_back(MakePage(sub, tabs_ ? static_cast<QWidget*>(tabs_) : this));
        Page& p = pages_.back();
        if (tabs_) {
            tabs_->addTab(p.splitter, QString::fromStdString(doc->GetSetupInterface()->GetSubSetupName(sub)));
            tabs_->setCurrentIndex(sub);
        }
        const std::size_t i = static_cast<std::size_t>(sub);
        FillLists(sub);
        p.charts->OnInitialUpdate();
        // A loaded state with fewer entries than sub-setups leaves the remaining ones on counter
        // page 0.
        p.counters->SetSubSetup(sub, i < restore_.pages.size() ? static_cast<int>(restore_.pages[i]) : 0);
    }
    // Building left the last tab current, so the stored one is chosen now. A stored number beyond
    // the tabs gives the first: 5 with three tabs becomes 0.
    if (tabs_)
        tabs_->setCurrentIndex(restore_.activeTab < static_cast<std::uint32_t>(tabs_->count())
                                   ? static_cast<int>(restore_.activeTab)
                                   : 0);
    LayOut();

    // A new setup takes the field layouts of the setup last run on its bus;
    // without that file it keeps the model's, silently. One that cannot be
    // read is reported the first time only.
    ISetupDocHost* host = ISetupDocHost::Get();
    CModelDefinition* model = doc->GetSetup().GetModelDefinition();
    // A document with a path has been loaded or saved and keeps its own field layouts.
    if (doc->GetPathName().empty() && host && model) {
        const std::string path = stats::DefaultTemplatePath(host->GetTemplatesFolder(), model->GetBusName());
        if (plat::FileExists(path)) {
            // After one failure in this program run later attempts still read the file, but with
            // reporting off. The panes were filled before the load, so a success needs a Refresh.
            if (LoadSetupFile(path, !DefaultTemplateFailedRef()))
                Refresh();
            else
                DefaultTemplateFailedRef() = true;
        }
    }
    // Comes last so that building the pages and taking the default template leave the document
    // unmodified.
    doc->SetModifiedFlag(false);
}

// Fits the tabs or the single splitter to the window, and on the first call with pages and a
// height also divides the panes. Resize events may come before the pages exist; then nothing is
// done and the division is still to come.
void CStatisticsSetupView::LayOut()
{
    const int cx = width(), cy = height();
    QWidget* child = tabs_ ? static_cast<QWidget*>(tabs_) : pages_.empty() ? nullptr : pages_[0].splitter;
    if (!child)
        return;
    // The tab widget reaches 6 pixels past the left, right and bottom edges, where the window
    // clips it.
    if (tabs_)
        tabs_->setGeometry(-6, 0, cx + 12, cy + 6);
    else
        child->setGeometry(0, 0, cx, cy);
    child->show();
    // The three panes share the first height a third each, except that the
    // chart definitions get the height their counting mask needs (up to half
    // of the window) so that its fields and radio buttons show whole.
    if (!sized_ && cy > 0) {
        // Done once, so later resizes do not put the panes back after the user has moved a
        // splitter handle.
        sized_ = true;
        const int tabBar = tabs_ ? tabs_->tabBar()->sizeHint().height() : 0;
        for (Page& p : pages_) {
            const int room = std::max(0, cy - tabBar - 2 * p.splitter->handleWidth());
            // With 630 pixels of room and a size hint of 250, the charts get 250, which lies
            // between a third (210) and half (315). The other two panes get 190 each; the middle
            // one takes the odd pixel if there is one.
            const int charts = std::min(std::max(room / 3, p.charts->sizeHint().height()), room / 2);
            const int h = (room - charts) / 2;
            p.splitter->setSizes({h, room - charts - h, charts});
        }
    }
}

void CStatisticsSetupView::resizeEvent(QResizeEvent* event)
{
    uikit::View::resizeEvent(event);
    LayOut();
}

// Reloads every pane of all sub-setups after the setup was replaced or its field layouts changed,
// passing each counter pane its selected page so that the selection is asked for again.
void CStatisticsSetupView::Refresh()
{
    for (int sub = 0; sub < static_cast<int>(pages_.size()); ++sub) {
        FillLists(sub);
        Page& p = pages_[static_cast<std::size_t>(sub)];
        p.counters->RebuildSheets(p.counters->GetSelectedPage());
    }
}

int CStatisticsSetupView::GetTabCount() const { return tabs_ ? tabs_->count() : 1; }

void CStatisticsSetupView::GetCurrentPage(int& tab, int& page) const
{
    // The tab widget gives -1 when no tab is current; this is read as the first tab. The page
    // number is passed on as the counter pane gives it, so callers that edit check for a negative
    // one.
    tab = tabs_ ? std::max(tabs_->currentIndex(), 0) : 0;
    page = tab < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(tab)].counters->GetSelectedPage() : 0;
}

CStatisticsEventCounterCtrlView* CStatisticsSetupView::ShownCounterPageView() const
{
    int tab = 0, page = 0;
    GetCurrentPage(tab, page);
    return GetCounterPageView(tab);
}

// Rebuilds the counter sheets of the tab shown with the given page selected; other tabs are not
// touched. The result is 1 even when there is no pane.
int CStatisticsSetupView::ShowCounterPage(int page)
{
    if (CStatisticsEventCounterCtrlView* view = ShownCounterPageView())
        view->RebuildSheets(page);
    return 1;
}

namespace {
// The commands the events page of the tab shown answers: the edit
// commands, the event and field commands of its context menu, its zoom and
// wrap.
bool IsEventPageCommand(res::Id id)
{
    switch (id) {
    case res::ID_EDIT_CUT:
    case res::ID_EDIT_COPY:
    case res::ID_EDIT_PASTE:
    case res::ID_EDIT_CLEAR:
    case res::ID_EDIT_DELETE:
    case res::ID_EDIT_INSERT:
    case CEventView::kCmdInsertFields:
    case CEventView::kCmdInsertEvent:
    case CEventView::kCmdDeleteFields:
    case CEventView::kCmdDeleteEvents:
    case CEventView::kCmdRenameEvent:
    case CEventView::kCmdFieldProperties:
    case CEventView::kCmdZoomIn:
    case CEventView::kCmdZoomOut:
    case CEventView::kCmdWrap: return true;
    default: return false;
    }
}
} // namespace

CStatisticsEventView* CStatisticsSetupView::ShownEventView() const
{
    int tab = 0, page = 0;
    GetCurrentPage(tab, page);
    return GetEventView(tab);
}

bool CStatisticsSetupView::OnCmdMsg(res::Id id)
{
    if (uikit::View::OnCmdMsg(id))
        return true;
    if (CStatisticsEventView* events = ShownEventView(); events && IsEventPageCommand(id)) {
        // A disabled command is not run but still counts as handled, so it does not go on to the
        // counter pane.
        if (events->IsCommandEnabled(id))
            events->OnCommand(id);
        return true;
    }
    CStatisticsEventCounterCtrlView* view = ShownCounterPageView();
    return view && view->OnCmdMsg(id);
}

// Follows the same order as OnCmdMsg, so the pane that enables a command is also the one that
// would run it.
bool CStatisticsSetupView::OnUpdateCmdUI(uikit::CmdUI& ui)
{
    if (uikit::View::OnUpdateCmdUI(ui))
        return true;
    if (CStatisticsEventView* events = ShownEventView(); events && IsEventPageCommand(ui.id)) {
        ui.Enable(events->IsCommandEnabled(ui.id));
        // Wrap is the one command of this group that shows a check mark.
        if (ui.id == CEventView::kCmdWrap)
            ui.SetCheck(events->IsCommandChecked(ui.id));
        return true;
    }
    CStatisticsEventCounterCtrlView* view = ShownCounterPageView();
    return view && view->OnUpdateCmdUI(ui);
}

// Gives null for a tab out of range, which includes tab 0 before the pages are built; the getters
// below do the same.
CStatisticsEventView* CStatisticsSetupView::GetEventView(int tab) const
{
    return tab >= 0 && tab < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(tab)].events : nullptr;
}
CStatisticsControlView* CStatisticsSetupView::GetControlView(int tab) const
{
    return tab >= 0 && tab < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(tab)].charts : nullptr;
}

CStatisticsEventCounterCtrlView* CStatisticsSetupView::GetCounterPageView(int tab) const
{
    return tab >= 0 && tab < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(tab)].counters : nullptr;
}

QSplitter* CStatisticsSetupView::GetSplitter(int tab) const
{
    return tab >= 0 && tab < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(tab)].splitter : nullptr;
}

// Collects the tab and counter page numbers to be restored later by OnInitialUpdate. Negative
// selections become 0, because the state holds unsigned numbers.
CStatisticsViewState CStatisticsSetupView::GetViewState() const
{
    CStatisticsViewState state;
    state.activeTab = tabs_ ? static_cast<std::uint32_t>(std::max(tabs_->currentIndex(), 0)) : restore_.activeTab;
    state.pages.clear();
    for (const Page& p : pages_)
        state.pages.push_back(static_cast<std::uint32_t>(std::max(p.counters->GetSelectedPage(), 0)));
    // Without tabs the state has exactly one entry, which is 0 if no page was built yet.
    state.pages.resize(tabs_ ? pages_.size() : 1);
    return state;
}

// Builds the event block and the download header for the tab and counter page shown. Both vectors
// are cleared first, and on false both are empty, since the header is built only once the block
// has content.
bool CStatisticsSetupView::CollectUsedEvents(std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& header) const
{
    block.clear();
    header.clear();
    CStatisticsSetupDoc* doc = GetSetupDoc();
    if (!doc)
        return false;
    int tab = 0, page = 0;
    GetCurrentPage(tab, page);
    ISetupDocHost* host = ISetupDocHost::Get();
    // Without a host the header is built with a clock period of 0.
    const std::uint32_t clock = host ? host->GetHwInfo().clockPeriodPs : 0;
    block = stats::BuildEventBlock(doc->GetSetup(), tab, page);
    if (block.empty())
        return false;
    header = stats::HeaderBytes(stats::BuildDownloadHeader(doc->GetSetup(), tab, clock));
    return true;
}

// Writes the setup as a template to path. Gives 1 on success, or 0 without a document or after an
// error has been shown.
int CStatisticsSetupView::SaveSetupFile(const std::string& path)
{
    CStatisticsSetupDoc* doc = GetSetupDoc();
    if (!doc)
        return 0;
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Write);
        plat::Archive archive(stream, plat::Archive::Mode::Store);
        doc->SerializeTemplate(archive);
        // Thrown so that a failed commit is reported in the same way as an error while writing.
        if (!stream.Commit())
            throw plat::ArchiveError("the file cannot be written");
    } catch (const std::exception& e) {
        uikit::MessageBox(plat::Format("Failed to save document %s.\n%s", path.c_str(), e.what()), {},
                          uikit::MB_ICONERROR, window());
        return 0;
    }
    return 1;
}

// Reads a template into the document and gives 1 on success, 0 on failure. It neither refreshes
// the panes nor sets the modified flag; the callers do that. With report false, message boxes are
// answered with OK unseen until the function returns.
int CStatisticsSetupView::LoadSetupFile(const std::string& path, bool report)
{
    // Unreported: the document's own refusals are answered unseen.
    uikit::MessageBoxResponder previous;
    if (!report)
        previous = uikit::SetMessageBoxResponder([](const uikit::MessageBoxRequest&) { return uikit::IDOK; });
    // Puts the former responder back on each way out, including the early returns. It refers to
    // previous, which is declared earlier and therefore outlives it.
    struct Restore {
        bool active;
        uikit::MessageBoxResponder& previous;
        ~Restore() { if (active) uikit::SetMessageBoxResponder(std::move(previous)); }
    } restore{!report, previous};
    CStatisticsSetupDoc* doc = GetSetupDoc();
    if (!doc)
        return 0;
    bool ok = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Read);
        if (stream.Remaining() == 0) {
            // This return skips the restore at the end, and each override needs one restore or the
            // wait cursor would stay.
            QApplication::restoreOverrideCursor();
            return 1;   // an empty template changes nothing
        }
        plat::Archive archive(stream, plat::Archive::Mode::Load);
        ok = doc->SerializeTemplate(archive);
    } catch (const std::exception& e) {
        // The normal cursor comes back before the box waits for the user.
        QApplication::restoreOverrideCursor();
        uikit::MessageBox(plat::Format("Failed to open document %s.\n%s", path.c_str(), e.what()), {},
                          uikit::MB_ICONERROR, window());
        return 0;
    }
    QApplication::restoreOverrideCursor();
    // The document can refuse the template without an exception; then no message is added here.
    return ok ? 1 : 0;
}

void CStatisticsSetupView::OnLoadTemplate()
{
    std::string path;
    // A cancelled prompt or a failed load leaves the panes and the modified flag alone.
    if (CSetupView::PromptTemplateFile(window(), path, true) && LoadSetupFile(path)) {
        Refresh();
        if (CStatisticsSetupDoc* doc = GetSetupDoc())
            doc->SetModifiedFlag(true);
    }
}

void CStatisticsSetupView::OnSaveTemplate()
{
    std::string path;
    if (CSetupView::PromptTemplateFile(window(), path, false))
        SaveSetupFile(path);
}

// Reads no file, unlike the default template step in OnInitialUpdate: the setup interface applies
// its field layouts, and the panes are then reloaded.
void CStatisticsSetupView::OnLoadDefaultTemplate()
{
    if (CStatisticsSetupDoc* doc = GetSetupDoc()) {
        doc->GetSetupInterface()->ApplyFieldLayouts();
        doc->SetModifiedFlag(true);
        Refresh();
    }
}

// Deletes the counter page shown, after refusing page 0, and gives true only when a page was
// removed.
bool CStatisticsSetupView::OnDeleteCounterPage()
{
    CStatisticsSetupDoc* doc = GetSetupDoc();
    int tab = 0, page = 0;
    GetCurrentPage(tab, page);
    if (!doc || page < 0)
        return false;
    if (page == 0) {
        uikit::MessageBox("Not allowed to delete the \"One to One\" counter page", {}, uikit::MB_OK, window());
        return false;
    }
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    const CStatisticsEventCounter* counterPage = setup->GetEventCounter(tab, page);
    // Copied before the removal, because the message below needs the name after the call.
    const std::string name = counterPage ? counterPage->GetName() : std::string();
    if (!setup->RemoveEventCounter(tab, page)) {
        uikit::MessageBox(plat::Format("Cannot delete counter page\n\n%s\n\nsince it is used by the statistics!", name.c_str()),
                          {}, uikit::MB_OK, window());
        return false;
    }
    ShowCounterPage(page);
    doc->SetModifiedFlag(true);
    return true;
}

// Renames the counter page shown and asks again until a name is accepted or the dialog is
// cancelled. Page 0 cannot be renamed.
bool CStatisticsSetupView::OnRenameCounterPage()
{
    CStatisticsSetupDoc* doc = GetSetupDoc();
    int tab = 0, page = 0;
    GetCurrentPage(tab, page);
    if (!doc || page < 0)
        return false;
    if (page == 0) {
        uikit::MessageBox("Not allowed to rename the \"One to One\" counter page", {}, uikit::MB_OK, window());
        return false;
    }
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    const CStatisticsEventCounter* counterPage = setup->GetEventCounter(tab, page);
    if (!counterPage)
        return false;
    CRenameEventDlg dialog(window());
    dialog.SetCaption(QStringLiteral("Rename Counter Page"));
    dialog.name = counterPage->GetName();
    dialog.eventNameSwitch = 0;
    dialog.sequencerSwitch = 0;
    // Each continue runs the same dialog object again, so a refused name leads back to the
    // question and Cancel ends the loop with false.
    while (uikit::RunModal(dialog) == QDialog::Accepted) {
        // Spaces around the name are cut first, so a name of blanks alone counts as empty.
        const std::string name(plat::Trim(dialog.name));
        if (name.empty()) {
            uikit::MessageBox("A counter page name must at least contain one character", {}, uikit::MB_OK, window());
            continue;
        }
        if (!setup->RenameEventCounter(tab, page, name)) {
            uikit::MessageBox(plat::Format("Cannot rename counter page to\n\n%s,\n\nsince a  counter page with the same name exists",
                                           name.c_str()),
                              {}, uikit::MB_OK, window());
            continue;
        }
        ShowCounterPage(page);
        doc->SetModifiedFlag(true);
        return true;
    }
    return false;
}

// Inserts a counter page before or after the one shown, as a copy of page 0 or of the current
// page, and asks again until the name is accepted or the dialog is cancelled.
bool CStatisticsSetupView::OnInsertCounterPage()
{
    CStatisticsSetupDoc* doc = GetSetupDoc();
    int tab = 0, page = 0;
    GetCurrentPage(tab, page);
    if (!doc || page < 0)
        return false;
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    CInsertSequencerDlg dialog(window());
    dialog.Setup(QStringLiteral("Insert Counter Page"), QStringLiteral("Default Counter Page"),
                 QStringLiteral("Copy of Current Counter Page"), page == 0, false, insertAfter_, insertDefault_);
    while (uikit::RunModal(dialog) == QDialog::Accepted) {
        // Remembered for the next time the dialog opens, even if the name is then refused; Cancel
        // leaves the earlier choices.
        insertAfter_ = dialog.insertMode == 1;
        insertDefault_ = dialog.insertType == 0;
        const std::string name(plat::Trim(dialog.name));
        if (name.empty()) {
            uikit::MessageBox("A counter page name must at least contain one character", {}, uikit::MB_OK, window());
            continue;
        }
        // With page 2 shown, inserting after gives position 3 and inserting before gives 2, which
        // moves the shown page up. The default page is a copy of page 0.
        const int position = insertAfter_ ? page + 1 : page;
        if (!setup->InsertEventCounterCopy(tab, position, name, insertDefault_ ? 0 : page)) {
            uikit::MessageBox(plat::Format("Cannot insert a new counter page named\n\n%s,\n\nbecause a counter page with "
                                           "the same name exists",
                                           name.c_str()),
                              {}, uikit::MB_OK, window());
            continue;
        }
        ShowCounterPage(position);
        doc->SetModifiedFlag(true);
        return true;
    }
    return false;
}

// Runs the option sheet for the tab shown. Cancel returns before WriteBack, so the setup stays as
// it was.
bool CStatisticsSetupView::OnOptions()
{
    CStatisticsSetupDoc* doc = GetSetupDoc();
    if (!doc)
        return false;
    int tab = 0, page = 0;
    GetCurrentPage(tab, page);
    ISetupDocHost* host = ISetupDocHost::Get();
    // Without a host the board kind is 0, which keeps the GNTB# choices hidden.
    CStatisticsSetupOptionSheet sheet(*doc->GetSetupInterface(), tab, host ? host->GetHwInfo().productType : 0,
                                      window());
    if (uikit::RunModal(sheet) != QDialog::Accepted)
        return false;
    if (sheet.WriteBack())
        doc->SetModifiedFlag(true);
    // The other views are updated even if WriteBack gives false, since that result covers only the
    // changes that mark the document as modified.
    for (uikit::View* view : doc->Views())
        if (view != this)
            view->OnUpdate();
    return true;
}
