/*
 * Shows an analyzer setup with one page per sub-setup, each a splitter with the events pane above
 * the sequencer pane, and routes commands to the pane that should act. OnInitialUpdate builds the
 * pages and restores the saved position; after that FillPage and Refresh bring the panes in line
 * with the document. GetActiveSequencer is the common way to the current position, and commands
 * that need one do nothing when it fails. Templates carry the field layout between the document
 * and files.
 */
#include "setup/ui/CSetupView.h"

#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "setup/CEventPattern.h"
#include "setup/analyzer/DownloadImage.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSequencerDiagramView.h"
#include "setup/ui/CSequencerView.h"
#include "setup/ui/CSetupOptionPropSheet.h"
#include "setup/ui/EventNameCommands.h"
#include "setup/ui/SetupDocHost.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// Registers the command handlers and their state functions. The lambdas look up the shown page on
// each call, so they can be registered here before any page exists.
CSetupView::CSetupView(uikit::Document* document) : uikit::View(document)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    OnCommand(kCmdLoadDefaultTemplate, [this] { OnLoadDefaultTemplate(); });
    OnCommand(kCmdLoadTemplate, [this] { OnLoadTemplate(); });
    OnCommand(kCmdSaveTemplate, [this] { OnSaveTemplate(); });
    OnCommand(kCmdOptions, [this] { OnOptions(); });
    OnCommand(kCmdInsertEvent, [this] { OnInsertEvent(); });
    OnCommand(kCmdRenameEvent, [this] { OnRenameEvent(); });
    // The OVR indicator shows while the events pane's editor overwrites.
    uikit::CommandTarget::OnUpdate(res::ID_INDICATOR_OVR, [this](uikit::CmdUI& ui) {
        int sub = 0, seq = 0, row = 0;
        CEventView* events = GetActiveSequencer(sub, seq, row) ? GetEventView(sub) : nullptr;
        ui.Enable(events && events->IsCommandEnabled(res::ID_INDICATOR_OVR));
    });
    // The Edit menu's commands act on the sequencer editor that has the
    // focus, else on the event grid or packet editor of the page shown.
    const auto shownEvents = [this]() -> CEventView* {
        int sub = 0, seq = 0, row = 0;
        CEventView* events = GetActiveSequencer(sub, seq, row) ? GetEventView(sub) : nullptr;
        // A pane with neither a grid nor a packet editor counts as no pane, which disables the
        // commands unless a sequencer editor takes them.
        return events && (events->GetGrid() || events->GetPacketEditor()) ? events : nullptr;
    };
    const auto shownSequencers = [this]() -> CSequencerView* {
        int sub = 0, seq = 0, row = 0;
        return GetActiveSequencer(sub, seq, row) ? GetSequencerView(sub) : nullptr;
    };
    for (const res::Id id : {res::ID_EDIT_CUT, res::ID_EDIT_COPY, res::ID_EDIT_PASTE, res::ID_EDIT_CLEAR,
                             res::ID_EDIT_DELETE, res::ID_EDIT_INSERT, res::ID_EDIT_UNDO, res::ID_EDIT_REDO}) {
        OnCommand(id, [shownEvents, shownSequencers, id] {
            if (CSequencerView* s = shownSequencers(); s && s->RouteFocusedCommand(id, true, nullptr))
                return;
            if (CEventView* events = shownEvents())
                events->OnCommand(id);
        });
        // Asks in the same order as the handler, so the menu state is that of the pane that would
        // get the command; here the call only fills in enabled.
        uikit::CommandTarget::OnUpdate(id, [shownEvents, shownSequencers, id](uikit::CmdUI& ui) {
            bool enabled = false;
            if (CSequencerView* s = shownSequencers(); s && s->RouteFocusedCommand(id, false, &enabled)) {
                ui.Enable(enabled);
                return;
            }
            CEventView* events = shownEvents();
            ui.Enable(events && events->IsCommandEnabled(id));
        });
    }
    // The zoom (toolbar, menus): the focused sequencer editor, else the
    // events pane when it has the focus and can zoom, else the diagram of
    // the sequencer shown.
    const auto focusedEvents = [shownEvents](res::Id id) -> CEventView* {
        CEventView* events = shownEvents();
        const QWidget* focus = QApplication::focusWidget();
        // Needs the focus inside the pane as well as a pane that can zoom; failing either, the
        // zoom falls through to the diagram.
        return events && focus && events->isAncestorOf(focus) && events->IsCommandEnabled(id) ? events : nullptr;
    };
    const auto shownDiagram = [shownSequencers]() -> CSequencerDiagramView* {
        CSequencerView* s = shownSequencers();
        return s ? s->GetDiagramView(s->GetActiveIndex()) : nullptr;
    };
    for (const res::Id id : {res::ID_TRACE_ZOOM_IN, res::ID_TRACE_ZOOM_OUT}) {
        OnCommand(id, [shownSequencers, focusedEvents, shownDiagram, id] {
            if (CSequencerView* s = shownSequencers(); s && s->RouteFocusedCommand(id, true, nullptr))
                return;
            if (CEventView* events = focusedEvents(id))
                events->OnCommand(id);
            else if (CSequencerDiagramView* diagram = shownDiagram())
                diagram->OnCommand(id);
        });
        uikit::CommandTarget::OnUpdate(id, [shownSequencers, focusedEvents, shownDiagram, id](uikit::CmdUI& ui) {
            bool enabled = false;
            if (CSequencerView* s = shownSequencers(); s && s->RouteFocusedCommand(id, false, &enabled))
                ui.Enable(enabled);
            else if (focusedEvents(id))
                ui.Enable(true);
            else
                ui.Enable(shownDiagram() && shownDiagram()->IsCommandEnabled(id), "no sequencer diagram is shown");
        });
    }
    // Options: while the sequencer text shown is not being edited.
    uikit::CommandTarget::OnUpdate(kCmdOptions, [shownSequencers](uikit::CmdUI& ui) {
        CSequencerView* s = shownSequencers();
        ui.Enable(s && s->GetPageCount() > 0 && !s->IsEditing(), "the sequencer program is being edited");
    });
}

void CSetupView::ApplyFonts()
{
    for (const Page& p : pages_) {
        if (p.events)
            p.events->ApplyDisplayOptions(true);
        if (p.sequencers)
            p.sequencers->ApplyFonts();
    }
}

CSetupView::~CSetupView() = default;

// Gives 0 without a document or sub-setup, so a row check against it fails for every row.
int CSetupView::EventCount(int sub) const
{
    CSetupDoc* doc = GetSetupDoc();
    CSubSetup* s = doc ? doc->GetSetup().GetSubSetup(sub) : nullptr;
    return s ? static_cast<int>(s->GetEventPatterns()->size()) : 0;
}

CSetupDoc* CSetupView::GetSetupDoc() const { return dynamic_cast<CSetupDoc*>(GetDocument()); }

CSetupView::Page CSetupView::MakePage(int sub)
{
    Page p;
    p.splitter = new QSplitter(Qt::Vertical);
    p.events = new CEventView(GetSetupDoc(), this, sub, p.splitter);
    p.sequencers = new CSequencerView(GetSetupDoc(), this, p.splitter);
    p.sequencers->setObjectName(QStringLiteral("SequencerView"));
    p.sequencers->SetSubSetupIndex(sub);
    p.splitter->addWidget(p.events);
    p.splitter->addWidget(p.sequencers);
    p.splitter->setObjectName(QStringLiteral("SubSetup%1").arg(sub));
    // Dragging a page's handle records the events pane's part of the height for CarrySplit: 300
    // above 100 gives 0.75. The splitter is captured as a pointer because p is a local. setSizes
    // does not emit this signal, so CarrySplit does not feed back into it.
    connect(p.splitter, &QSplitter::splitterMoved, this, [this, splitter = p.splitter] {
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2 && sizes[0] + sizes[1] > 0)
            eventsShare_ = static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]);
    });
    return p;
}

// sub must be a valid page index; it is not checked here. The current row is read before the
// refill and selected again after it, with row 0 standing in when there was none.
void CSetupView::FillPage(int sub)
{
    Page& p = pages_[static_cast<std::size_t>(sub)];
    const int row = p.events->GetCurrentEvent();
    p.events->FillEvents();
    RefreshSequencerPane(sub);
    p.events->GotoEvent(row >= 0 ? row : 0);
}

void CSetupView::RefreshSequencerPane(int sub)
{
    if (sub < 0 || sub >= GetPageCount())
        return;
    CSetupDoc* doc = GetSetupDoc();
    Page& p = pages_[static_cast<std::size_t>(sub)];
    // A setup with other sequencers (a new one received) gets new pages.
    if (doc && p.sequencers->GetPageCount() != doc->GetSequencerTextEditInterface()->GetSequencerCount(sub))
        p.sequencers->Reload();
    else
        p.sequencers->RefreshAll();
}

// Builds the pages, restores the position loaded with the document, and gives a new setup its
// default template. A page has to be filled before its sequencer and event row can be selected.
void CSetupView::OnInitialUpdate()
{
    CSetupDoc* doc = GetSetupDoc();
    if (!doc)
        return;
    saved_ = doc->GetLoadedViewState();
    savedLoaded_ = doc->HasLoadedViewState();
    const int count = doc->GetSetup().GetSubSetupCount();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // One sub-setup needs no tabs; elsewhere a null tabs_ stands for page 0.
    if (count >= 2) {
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QStringLiteral("SubSetups"));
        tabs_->setTabPosition(QTabWidget::South);
        layout->addWidget(tabs_);
    }
    // Even a setup without sub-setups gets one page; tabs_ is null then, so the name lookup below
    // is not reached.
    for (int sub = 0; sub < std::max(count, 1); ++sub) {
        pages_.push_back(MakePage(sub));
        if (tabs_)
            tabs_->addTab(pages_.back().splitter, QString::fromStdString(doc->GetSetup().GetSubSetup(sub)->GetName()));
        else
            layout->addWidget(pages_.back().splitter);
        FillPage(sub);
        const SetupPagePosition pos =
            static_cast<std::size_t>(sub) < saved_.pages.size() ? saved_.pages[static_cast<std::size_t>(sub)]
                                                                  : SetupPagePosition{};
        Page& p = pages_.back();
        // Both stored numbers are checked against what exists now: a sequencer beyond the end
        // leaves the pane's own choice, a row beyond it selects row 0.
        if (pos.sequencer < static_cast<std::uint32_t>(p.sequencers->GetPageCount()))
            p.sequencers->SetActiveIndex(static_cast<int>(pos.sequencer));
        if (pos.eventRow < static_cast<std::uint32_t>(EventCount(sub)))
            p.events->GotoEvent(static_cast<int>(pos.eventRow));
        else
            p.events->GotoEvent(0);
    }
    if (tabs_ && saved_.activeTab < static_cast<std::uint32_t>(tabs_->count()))
        tabs_->setCurrentIndex(static_cast<int>(saved_.activeTab));
    // Connected after the pages are added and the saved tab is set, since both can emit
    // currentChanged and CarrySplit is meant for later changes.
    if (tabs_) {
        shownPage_ = tabs_->currentIndex();
        connect(tabs_, &QTabWidget::currentChanged, this, [this](int shown) { CarrySplit(shown); });
    }

    // A new setup takes the field layout last run on its bus.
    ISetupDocHost* host = ISetupDocHost::Get();
    CModelDefinition* model = doc->GetSetup().GetModelDefinition();
    if (doc->GetPathName().empty() && host && model) {
        const std::string path = DefaultTemplatePath(host->GetTemplatesFolder(), model->GetBusName());
        // A missing template file is no error here: the check avoids LoadTemplate's message box.
        if (plat::FileExists(path) && LoadTemplate(path))
            Refresh();
    }
    // Comes last, so that building the pages and loading the default template do not leave the
    // document marked as modified.
    doc->SetModifiedFlag(false);
}

void CSetupView::CarrySplit(int shown)
{
    const int before = shownPage_;
    // Updated before the checks, so the next change knows its predecessor even when this one
    // carries nothing.
    shownPage_ = shown;
    if (shown < 0 || shown >= GetPageCount() || before < 0 || before >= GetPageCount() || before == shown)
        return;
    const Page& from = pages_[static_cast<std::size_t>(before)];
    const Page& to = pages_[static_cast<std::size_t>(shown)];
    if (eventsShare_ > 0) {
        const QList<int> sizes = to.splitter->sizes();
        const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
        if (total > 0) {
            // Rounded to the nearest pixel, the other pane taking the rest: 0.75 of 401 is 300.75,
            // giving 301 and 100.
            const int events = static_cast<int>(total * eventsShare_ + 0.5);
            to.splitter->setSizes({events, total - events});
        }
    }
    if (from.sequencers && to.sequencers && from.sequencers->GetTextShare() > 0)
        to.sequencers->SetTextShare(from.sequencers->GetTextShare());
}

void CSetupView::Refresh()
{
    // Only pages whose sub-setup the document holds.
    CSetupDoc* doc = GetSetupDoc();
    // With three pages and two sub-setups left in the document, pages 0 and 1 are refilled and
    // page 2 is left alone. No pages are added for extra sub-setups.
    const int count = doc ? std::min(GetPageCount(), doc->GetSetup().GetSubSetupCount()) : 0;
    for (int sub = 0; sub < count; ++sub)
        FillPage(sub);
}

CEventView* CSetupView::GetEventView(int n) const
{
    return n >= 0 && n < GetPageCount() ? pages_[static_cast<std::size_t>(n)].events : nullptr;
}

CSequencerView* CSetupView::GetSequencerView(int n) const
{
    return n >= 0 && n < GetPageCount() ? pages_[static_cast<std::size_t>(n)].sequencers : nullptr;
}

// The arguments count only when this returns true; sub is written even before the page check. A
// pane with a negative active index has no sequencer to offer and gives false.
bool CSetupView::GetActiveSequencer(int& sub, int& sequencer, int& eventRow) const
{
    sub = tabs_ ? tabs_->currentIndex() : 0;
    if (sub < 0 || sub >= GetPageCount())
        return false;
    const Page& p = pages_[static_cast<std::size_t>(sub)];
    if (!p.sequencers)
        return false;
    sequencer = p.sequencers->GetActiveIndex();
    eventRow = p.events ? p.events->GetCurrentEvent() : 1;
    return sequencer >= 0;
}

// A row loaded with the document wins over the row argument: with row 4 saved, a call with row 1
// goes to event 4. If the row wanted is beyond the events, the current one stays and the other is
// not tried. Without tabs the tab argument is ignored and page 0 is used.
void CSetupView::SelectPosition(int tab, int sequencer, int row)
{
    if (!tabs_)
        tab = 0;
    if (tab < 0 || tab >= GetPageCount())
        return;
    if (tabs_)
        tabs_->setCurrentIndex(tab);
    Page& p = pages_[static_cast<std::size_t>(tab)];
    p.sequencers->SetActiveIndex(sequencer);
    const std::size_t t = static_cast<std::size_t>(tab);
    const int wanted = savedLoaded_ && t < saved_.pages.size() ? static_cast<int>(saved_.pages[t].eventRow) : row;
    if (wanted >= 0 && wanted < EventCount(tab))
        p.events->GotoEvent(wanted);
}

CSetupViewState CSetupView::GetViewState() const
{
    CSetupViewState state;
    // max turns an index of -1 into 0, as it would become 4294967295 in the unsigned field.
    // Without tabs the loaded tab number is passed on unchanged.
    state.activeTab = tabs_ ? static_cast<std::uint32_t>(std::max(tabs_->currentIndex(), 0)) : saved_.activeTab;
    for (const Page& p : pages_)
        state.pages.push_back({static_cast<std::uint32_t>(std::max(p.sequencers->GetActiveIndex(), 0)),
                               static_cast<std::uint32_t>(std::max(p.events->GetCurrentEvent(), 0))});
    if (!tabs_)
        state.pages.resize(1);
    return state;
}

bool CSetupView::BuildDownloadImage(std::vector<std::uint8_t>& image, std::string& error) const
{
    // Cleared first, so a call that fails on the next check does not hand back an older image.
    image.clear();
    CSetupDoc* doc = GetSetupDoc();
    int sub = 0, seq = 0, row = 0;
    if (!doc || !GetActiveSequencer(sub, seq, row)) {
        error = "The setup view shows no sequencer.";
        return false;
    }
    ISetupDocHost* host = ISetupDocHost::Get();
    const std::uint32_t clock = host ? host->GetHwInfo().clockPeriodPs : 0;
    return setup::BuildDownloadImage(doc->GetSetup(), sub, seq, clock, image, error);
}

std::string CSetupView::DefaultTemplatePath(const std::string& templatesFolder, const std::string& busName)
{
    // For a bus named PCI the file is $DefaultAnalyzerSetup$PCI.tpl in the templates folder.
    return plat::JoinPath(templatesFolder, "$DefaultAnalyzerSetup$" + busName + ".tpl");
}

bool CSetupView::PromptTemplateFile(std::string& path, bool open) { return PromptTemplateFile(window(), path, open); }

bool CSetupView::PromptTemplateFile(QWidget* parent, std::string& path, bool open)
{
    uikit::FileDialogRequest request;
    request.title = open ? "Load Template" : "Save Template";
    if (ISetupDocHost* host = ISetupDocHost::Get())
        request.folder = host->GetTemplatesFolder();
    request.fileName = path;
    request.filters = {{"Field Template Files (*.tpl)", "*.tpl"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "tpl";
    request.open = open;
    request.fileMustExist = open;
    request.pathMustExist = true;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, parent);
    if (!result.accepted)
        return false;
    path = result.path;
    return true;
}

// Returns true when the template was read or is empty, and refreshes the pages itself after a
// read. It leaves the modified flag alone: OnLoadTemplate sets it, OnInitialUpdate clears it.
bool CSetupView::LoadTemplate(const std::string& path)
{
    CSetupDoc* doc = GetSetupDoc();
    if (!doc)
        return false;
    const std::optional<std::uint64_t> size = plat::FileSize(path);
    if (!size) {
        uikit::MessageBox(plat::Format("Failed to open document %s.", path.c_str()), {}, uikit::MB_ICONERROR, window());
        return false;
    }
    if (*size == 0)
        return true;   // an empty template changes nothing
    bool ok = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Read);
        plat::Archive archive(stream, plat::Archive::Mode::Load);
        ok = doc->SerializeTemplate(archive);
    } catch (const std::exception& e) {
        // Override cursors stack, so each path out restores it once; here before the message box,
        // which would otherwise show the wait cursor.
        QApplication::restoreOverrideCursor();
        uikit::MessageBox(plat::Format("Failed to open document %s.\n%s", path.c_str(), e.what()), {},
                          uikit::MB_ICONERROR, window());
        return false;
    }
    QApplication::restoreOverrideCursor();
    if (ok)
        Refresh();
    return ok;
}

bool CSetupView::SaveTemplate(const std::string& path)
{
    CSetupDoc* doc = GetSetupDoc();
    if (!doc)
        return false;
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Write);
        plat::Archive archive(stream, plat::Archive::Mode::Store);
        doc->SerializeTemplate(archive);
        // Commit reports failure by its result; throwing brings that to the handler that also
        // reports stream errors.
        if (!stream.Commit())
            throw plat::ArchiveError("the file cannot be written");
    } catch (const std::exception& e) {
        uikit::MessageBox(plat::Format("Failed to save document %s.\n%s", path.c_str(), e.what()), {},
                          uikit::MB_ICONERROR, window());
        return false;
    }
    return true;
}

void CSetupView::OnLoadDefaultTemplate()
{
    if (CSetupDoc* doc = GetSetupDoc()) {
        doc->GetSetupInterface()->ResetFieldLayouts();
        doc->SetModifiedFlag(true);
        Refresh();
    }
}

void CSetupView::OnLoadTemplate()
{
    std::string path;
    if (PromptTemplateFile(path, true) && LoadTemplate(path))
        if (CSetupDoc* doc = GetSetupDoc())
            doc->SetModifiedFlag(true);
}

void CSetupView::OnSaveTemplate()
{
    std::string path;
    if (PromptTemplateFile(path, false))
        SaveTemplate(path);
}

// Needs a sequencer on show, because some options belong to it. After OK the views are updated
// even if the result is false, which says just that no option marking the document modified
// changed.
bool CSetupView::OnOptions()
{
    CSetupDoc* doc = GetSetupDoc();
    int sub = 0, seq = 0, row = 0;
    if (!doc || !GetActiveSequencer(sub, seq, row))
        return false;
    ISetupDocHost* host = ISetupDocHost::Get();
    CSetupOptionPropSheet sheet(*doc->GetSetupInterface(), sub, seq, host ? host->GetTraceRunType() : 0,
                                host ? host->GetRunSetups() : std::vector<SetupRunEntry>{}, window());
    if (sheet.DoModal() != uikit::IDOK)
        return false;
    // Has to come before the two getters below, since it collects the page they read.
    const bool changed = sheet.WriteBack();
    // The run choice and tags belong to the host, so they are handed over even when nothing in the
    // setup changed, and do not mark the document.
    if (host) {
        host->SetTraceRunType(sheet.GetTraceRunType());
        host->SetRunSetups(sheet.GetRunSetups());
    }
    if (changed)
        doc->SetModifiedFlag(true);
    doc->UpdateAllViews();
    Refresh();
    return changed;
}

bool CSetupView::OnInsertEvent()
{
    return RunEventCommand([this](CSetupDoc& doc, int sub, int row) {
        return setupui::InsertEvent(window(), *doc.GetEventPatternInterface(), *doc.GetSequencerTextEditInterface(),
                                    sub, row, lastInsertPosition_);
    });
}

bool CSetupView::OnRenameEvent()
{
    return RunEventCommand([this](CSetupDoc& doc, int sub, int row) {
        return setupui::RenameEvent(window(), *doc.GetEventPatternInterface(), *doc.GetSequencerTextEditInterface(),
                                    sub, row);
    });
}

// Common frame of the event commands: finds the position, runs the command, and on a change marks
// the document and refills the page. A command that reports no change leaves flag and page
// untouched.
bool CSetupView::RunEventCommand(
    const std::function<setupui::EventCommandResult(CSetupDoc& doc, int sub, int row)>& command)
{
    CSetupDoc* doc = GetSetupDoc();
    int sub = 0, seq = 0, row = 0;
    if (!doc || !GetActiveSequencer(sub, seq, row))
        return false;
    const setupui::EventCommandResult r = command(*doc, sub, row);
    if (!r.changed)
        return false;
    doc->SetModifiedFlag(true);
    FillPage(sub);
    // Follows FillPage, which goes back to the former row; the row given by the command has to
    // win.
    pages_[static_cast<std::size_t>(sub)].events->GotoEvent(r.row);
    return true;
}
