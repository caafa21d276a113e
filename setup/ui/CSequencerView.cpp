/*
 * Keeps one tab per sequencer of a sub-setup, each a splitter with the text editor on the left and
 * the diagram on the right. Edits in one pane are converted through the document's interfaces and
 * then shown in the other: OnTextChanged carries text to the diagram, OnDiagramChanged the
 * reverse. Tab position and sequencer index must agree, so inserting and deleting change the model
 * first and then renumber the panes. Pages exist only after Initialize or Reload has run.
 */
#include "setup/ui/CSequencerView.h"

#include "platform/Text.h"
#include "setup/analyzer/CSequencerDiagramInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/sequencer/SeqDiagramEditRules.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "setup/ui/CSeqDiagramStateSettingsDlg.h"
#include "setup/ui/CSequecerEditView.h"
#include "setup/ui/CSequencerDiagramView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QSplitter>
#include <QTabWidget>

CSequencerView::CSequencerView(CSetupDoc* doc, CSetupView* setupView, QWidget* parent)
    : QWidget(parent), doc_(doc), setupView_(setupView)
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("Sequencers"));
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setProperty("controlId", 59648);
}

// The pages go while this object's members and event filter still exist; QWidget's destructor
// would delete them only after those are gone.
CSequencerView::~CSequencerView() { RemovePages(); }

void CSequencerView::RemovePages()
{
    // Counts down so that removing a tab does not shift the ones still to come. removeTab does not
    // delete the page widget, hence the delete.
    for (int page = tabs_->count() - 1; page >= 0; --page) {
        QWidget* w = tabs_->widget(page);
        tabs_->removeTab(page);
        delete w;
    }
}

void CSequencerView::Reload()
{
    // With no page the index is -1, which becomes 0. If fewer sequencers remain than before,
    // SetActiveIndex ignores the old index and the tab widget's own choice stands.
    const int active = std::max(GetActiveIndex(), 0);
    RemovePages();
    Initialize(active);
}

void CSequencerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Moves the left and top edges 3 pixels outside the view: a 400 x 300 area gives tabs of 403 x
    // 303 starting at (-3, -3).
    tabs_->setGeometry(rect().adjusted(-3, -3, 0, 0));
}

// Watches the page splitters until each has been sized once. The event is never swallowed here, so
// the splitter still does its own layout.
bool CSequencerView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        if (auto* splitter = qobject_cast<QSplitter*>(watched); splitter && !splitter->property("columnsSized").toBool())
            SizeColumns(splitter);
    return QWidget::eventFilter(watched, event);
}

QSize CSequencerView::sizeHint() const { return tabs_->sizeHint().expandedTo(QSize(480, 260)); }

QSize CSequencerView::minimumSizeHint() const { return QSize(120, 120); }

void CSequencerView::SizeColumns(QSplitter* splitter)
{
    // One third and two thirds of the page's width (or the share the user
    // chose), once the page has a real width: shared out while the window
    // is still being laid out, the text column stayed a few pixels wide.
    const int width = splitter->width();
    // The columnsSized flag stays unset here, so the event filter tries again at the next resize
    // or show.
    if (width < kMinSizingWidth)
        return;
    // The text width is cut to whole pixels and the diagram gets the rest, so both add up to the
    // full width. A share of 0.25 on 800 pixels gives 200 and 600.
    const int text = static_cast<int>(width * (textShare_ > 0 ? textShare_ : 1.0 / 3.0));
    splitter->setSizes({text, width - text});
    splitter->setProperty("columnsSized", true);
}

void CSequencerView::SetTextShare(double share)
{
    // Shares of 0 or 1 would leave one column without width, and 0 also means "none chosen" in
    // SizeColumns.
    if (share <= 0 || share >= 1)
        return;
    textShare_ = share;
    for (int page = 0; page < tabs_->count(); ++page)
        if (QSplitter* splitter = GetPage(page))
            SizeColumns(splitter);   // one not laid out yet is sized when it is
}

// Adds pages without removing existing ones, which is why Reload clears them first. Returns -1
// when there is no text interface, otherwise 0.
int CSequencerView::Initialize(int activePage)
{
    CSequencerTextEditInterface* text = doc_ ? doc_->GetSequencerTextEditInterface() : nullptr;
    if (!text)
        return -1;
    const int count = text->GetSequencerCount(sub_);
    for (int q = 0; q < count; ++q)
        AddSequencerPage(q);
    SetActiveIndex(activePage);
    return 0;
}

bool CSequencerView::AddSequencerPage(int index)
{
    CSequencerTextEditInterface* text = doc_ ? doc_->GetSequencerTextEditInterface() : nullptr;
    CSequencerDiagramInterface* diagram = doc_ ? doc_->GetSequencerDiagramInterface() : nullptr;
    const int pages = tabs_->count();
    // An index equal to the page count appends; a larger one would leave a gap between tab
    // positions and sequencer numbers.
    if (index < 0 || index > pages || !text || !diagram)
        return false;
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("SequencerPage%1").arg(kPageIdBase + pages));
    splitter->setChildrenCollapsible(false);
    auto* editor = new CSequecerEditView(doc_, splitter);
    auto* view = new CSequencerDiagramView(doc_, splitter);
    if (!view->IsCreated()) {
        // The splitter owns both panes, so deleting it frees them too.
        delete splitter;
        return false;
    }
    editor->setObjectName(QStringLiteral("SequencerText"));
    view->setObjectName(QStringLiteral("SequencerDiagram"));
    // The order matters: GetTextEditView expects the editor as widget 0 and GetDiagramView the
    // diagram as widget 1.
    splitter->addWidget(editor);
    splitter->addWidget(view);
    editor->Attach(this, sub_, static_cast<unsigned>(index));
    // A double click on an expression opens the State Parameters dialog.
    CSequecerEditView::SetExpressionDialog(&CSequencerView::EditExpression);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // RefreshText does not pass the index on, so the editor must already know its sequencer from
    // Attach above.
    RefreshText(editor, index);
    view->Attach(this, sub_, index);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->installEventFilter(this);
    // Remembers a dragged split as the share for pages sized later; columns of 200 and 600 pixels
    // give 0.25. The sum check avoids a division by zero.
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2 && sizes[0] + sizes[1] > 0)
            textShare_ = static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]);
    });
    tabs_->insertTab(index, splitter, QString::fromStdString(text->GetSequencerName(sub_, index)));
    return true;
}

// Static, as it is installed as a callback for the editors; it finds its view through the editor's
// host. The text is replaced only on OK, so a false result leaves it as it was.
bool CSequencerView::EditExpression(CSequecerEditView& editor, bool store, std::string& text)
{
    auto* host = dynamic_cast<CSequencerView*>(editor.GetHost());
    CSetupDoc* doc = host ? host->GetDocument() : nullptr;
    if (!doc)
        return false;
    CSeqDiagramStateSettingsDlg dialog(&editor);
    dialog.Setup(store, text, doc->GetSetup().GetModelDefinition(), doc->GetEventPatternInterface(),
                 editor.GetSubSetupIndex());
    if (dialog.DoModal() != uikit::IDOK)
        return false;
    text = dialog.GetExpression();
    return true;
}

int CSequencerView::GetActiveIndex() const { return tabs_->currentIndex(); }

void CSequencerView::SetActiveIndex(int page)
{
    if (page >= 0 && page < tabs_->count())
        tabs_->setCurrentIndex(page);
}

int CSequencerView::GetPageCount() const { return tabs_->count(); }

// Gives null for a page out of range, so callers may pass the -1 that GetActiveIndex returns when
// there are no tabs.
QSplitter* CSequencerView::GetPage(int page) const
{
    return page >= 0 && page < tabs_->count() ? qobject_cast<QSplitter*>(tabs_->widget(page)) : nullptr;
}

CSequecerEditView* CSequencerView::GetTextEditView(int page) const
{
    QSplitter* s = GetPage(page);
    return s ? qobject_cast<CSequecerEditView*>(s->widget(0)) : nullptr;
}

CSequencerDiagramView* CSequencerView::GetDiagramView(int page) const
{
    QSplitter* s = GetPage(page);
    return s ? qobject_cast<CSequencerDiagramView*>(s->widget(1)) : nullptr;
}

bool CSequencerView::IsEditing() const
{
    CSequecerEditView* editor = GetTextEditView(GetActiveIndex());
    return editor && editor->IsEditing() != 0;
}

void CSequencerView::RestoreEditorFocus()
{
    if (CSequecerEditView* editor = GetTextEditView(GetActiveIndex()))
        editor->RestoreFocus();
}

void CSequencerView::OnTextChanged(int change, int line)
{
    const int page = GetActiveIndex();
    if (doc_)
        doc_->GetSequencerDiagramInterface()->TextToDiagram(sub_, page, change, line);
    if (CSequencerDiagramView* view = GetDiagramView(page))
        view->viewport()->update();
}

bool CSequencerView::OnDiagramChanged()
{
    const int page = GetActiveIndex();
    if (!doc_ || page < 0)
        return false;
    CSequencerDiagramInterface* diagram = doc_->GetSequencerDiagramInterface();
    // After a good conversion the diagram is built again from the new text. If DiagramToText
    // fails, the && skips that step and the branch below does the rebuild instead.
    const bool converted = doc_->GetSequencerTextEditInterface()->DiagramToText(sub_, page) != 0;
    // A failed conversion leaves the text as it was; the diagram is made
    // from it again so that the two agree.
    const bool ok = converted && diagram->TextToDiagram(sub_, page, 0, -1) != 0;
    if (!ok)
        diagram->TextToDiagram(sub_, page, 0, -1);
    if (CSequecerEditView* editor = GetTextEditView(page)) {
        RefreshText(editor, page);
        editor->RedrawMarker();
    }
    if (CSequencerDiagramView* view = GetDiagramView(page))
        view->viewport()->update();
    // Only a change that went through both conversions marks the document as modified; the panes
    // are refreshed either way.
    if (ok)
        Modified();
    return ok;
}

bool CSequencerView::SelectLineOfDiagramObject(int state, int transition)
{
    const int page = GetActiveIndex();
    CSequecerEditView* editor = GetTextEditView(page);
    if (!editor || !doc_)
        return false;
    // A negative state means nothing is selected and passes line -1 on without a search.
    const int line = state < 0 ? -1 : doc_->GetSequencerDiagramInterface()->FindLine(sub_, page, state, transition);
    return editor->SelectLine(line) != 0;
}

void CSequencerView::SelectDiagramObject(int state, int transition)
{
    if (CSequencerDiagramView* view = GetDiagramView(GetActiveIndex()))
        view->SelectObject(state, transition);
}

void CSequencerView::ZoomDiagram(int delta)
{
    // A delta of 0 zooms out, as only values above 0 zoom in.
    if (CSequencerDiagramView* view = GetDiagramView(GetActiveIndex()))
        view->OnCommand(delta > 0 ? CSequencerDiagramView::kCmdZoomIn : CSequencerDiagramView::kCmdZoomOut);
}

void CSequencerView::SetTimingFrequency(int index)
{
    const int page = GetActiveIndex();
    CSequencerTextEditInterface* text = doc_ ? doc_->GetSequencerTextEditInterface() : nullptr;
    // An unchanged index ends here, so the setter and the editor refresh run only for a real
    // change.
    if (!text || page < 0 || text->GetTimingFrequency(sub_, page) == index)
        return;
    text->SetTimingFrequency(sub_, page, index);
    if (CSequecerEditView* editor = GetTextEditView(page))
        editor->Refresh();
}

void CSequencerView::SetTriggerPosition(int position)
{
    const int page = GetActiveIndex();
    // The current position is read through the diagram interface, but the new one is written
    // through the text interface.
    if (!doc_ || page < 0 || doc_->GetSequencerDiagramInterface()->GetTriggerPosition(sub_, page) == position)
        return;
    doc_->GetSequencerTextEditInterface()->SetTriggerPosition(sub_, page, position);
    if (CSequecerEditView* editor = GetTextEditView(page))
        editor->Refresh();
}

void CSequencerView::RefreshText(CSequecerEditView* editor, int)
{
    if (editor)
        editor->LoadText();
}

void CSequencerView::RefreshAll()
{
    for (int page = 0; page < tabs_->count(); ++page)
        RefreshPage(page);
}

void CSequencerView::RefreshPage(int page)
{
    RefreshText(GetTextEditView(page), page);
    // A diagram on a hidden page is left out, since Qt paints it when its tab is shown. Its text
    // is loaded all the same.
    if (CSequencerDiagramView* view = GetDiagramView(page); view && view->isVisible())
        view->viewport()->update();
}

void CSequencerView::ApplyFonts()
{
    for (int page = 0; page < tabs_->count(); ++page) {
        if (CSequecerEditView* editor = GetTextEditView(page))
            editor->ApplyFont();
        if (CSequencerDiagramView* view = GetDiagramView(page))
            view->ApplyOptions();
    }
}

// Attaches the panes again with consecutive sequencer numbers in tab order. With four pages and
// page 2 skipped, pages 0 and 1 keep their numbers and page 3 becomes 2; -1 skips none.
void CSequencerView::RenumberPanes(int skippedPage)
{
    int index = 0;
    for (int page = 0; page < tabs_->count(); ++page) {
        if (page == skippedPage)
            continue;
        if (CSequecerEditView* editor = GetTextEditView(page))
            editor->Attach(this, sub_, static_cast<unsigned>(index));
        if (CSequencerDiagramView* view = GetDiagramView(page))
            view->Attach(this, sub_, index);
        ++index;
    }
}

// The result tells whether the focus is in one of the active page's panes, not whether the command
// ran. With execute false it only queries, and enabled is left untouched when the result is false.
bool CSequencerView::RouteFocusedCommand(unsigned id, bool execute, bool* enabled)
{
    const int page = GetActiveIndex();
    CSequecerEditView* text = GetTextEditView(page);
    CSequencerDiagramView* diagram = GetDiagramView(page);
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit in a child of the editor, such as its choice list, so descendants count as
    // well.
    const bool inText = text && focus && (focus == text || text->isAncestorOf(focus));
    const bool inDiagram = diagram && focus && (focus == diagram || diagram->isAncestorOf(focus));
    if (!inText && !inDiagram)
        return false;
    const bool on = inText ? text->IsCommandEnabled(id) : diagram->IsCommandEnabled(id);
    if (enabled)
        *enabled = on;
    if (execute && on) {
        if (inText)
            text->OnCommand(id);
        else
            diagram->OnCommand(id);
    }
    return true;
}

void CSequencerView::Message(const std::string& text) { uikit::MessageBox(text, {}, uikit::MB_OK, this); }

void CSequencerView::Modified()
{
    if (doc_)
        doc_->SetModifiedFlag(true);
}

void CSequencerView::InsertSequencer()
{
    if (!doc_)
        return;
    const int active = std::max(GetActiveIndex(), 0);
    std::string name;
    // Asks again until a name is accepted or the dialog is cancelled. The refused name is offered
    // again, and the position and type choices are kept for the next insertion too.
    for (;;) {
        CInsertSequencerDlg dialog(this);
        dialog.Setup(QStringLiteral("Insert Sequencer"), {}, {}, active == 0, false, insertAfter_, insertDefault_);
        dialog.name = name;
        if (dialog.DoModal() != uikit::IDOK)
            return;
        insertAfter_ = dialog.insertMode == 1;
        insertDefault_ = dialog.insertType == 0;
        name = dialog.name;
        const std::string trimmed = seqrules::TrimName(name);
        if (trimmed.empty()) {
            Message(seqrules::kEmptySequencerName);
            continue;
        }
        // The model must accept the sequencer before a tab is made for it, so a refusal leaves the
        // pages unchanged.
        if (!doc_->GetSetupInterface()->InsertSequencer(sub_, active, trimmed, insertAfter_, insertDefault_)) {
            Message(plat::Format(seqrules::kInsertSequencerExists, trimmed.c_str()));
            continue;
        }
        // With page 2 active, inserting after gives index 3; inserting before gives 2 and pushes
        // the old page to 3.
        const int index = insertAfter_ ? active + 1 : active;
        // Pages behind the new slot keep their old numbers until RenumberPanes, so the page in
        // front of it is made active meanwhile. Page 0 has none in front.
        if (!insertAfter_ && active > 0)
            SetActiveIndex(active - 1);
        AddSequencerPage(index);
        // Numbers follow tab positions, so this has to come after the new tab is in place and
        // before it is activated.
        RenumberPanes(-1);
        SetActiveIndex(index);
        Modified();
        return;
    }
}

void CSequencerView::RenameSequencer()
{
    const int active = GetActiveIndex();
    if (!doc_ || active < 0)
        return;
    if (active == 0) {
        Message(seqrules::kRenameSingleEvent);
        return;
    }
    std::string name = tabs_->tabText(active).toStdString();
    for (;;) {
        CRenameEventDlg dialog(this);
        dialog.SetCaption(QStringLiteral("Rename Sequencer"));
        dialog.eventNameSwitch = 0;
        dialog.sequencerSwitch = 0;
        dialog.name = name;
        if (dialog.DoModal() != uikit::IDOK)
            return;
        name = dialog.name;
        const std::string trimmed = seqrules::TrimName(name);
        if (trimmed.empty()) {
            Message(seqrules::kEmptySequencerName);
            continue;
        }
        // The tab text changes only after the model has taken the name, which keeps the two equal.
        if (!doc_->GetSetupInterface()->RenameSequencer(sub_, active, trimmed)) {
            Message(plat::Format(seqrules::kRenameSequencerExists, trimmed.c_str()));
            continue;
        }
        tabs_->setTabText(active, QString::fromStdString(trimmed));
        tabs_->repaint();
        Modified();
        return;
    }
}

void CSequencerView::DeleteSequencer()
{
    const int active = GetActiveIndex();
    if (!doc_ || active < 0)
        return;
    if (active == 0) {
        Message(seqrules::kDeleteSingleEvent);
        return;
    }
    // The model can refuse; the page then stays and nothing is marked as modified.
    if (!doc_->GetSetupInterface()->DeleteSequencer(sub_, active)) {
        Message(plat::Format(seqrules::kDeleteUsedByStatistics, tabs_->tabText(active).toStdString().c_str()));
        return;
    }
    // Runs before the tab goes, because removeTab makes another page current and that page must
    // already carry its new number. The page to be deleted is skipped.
    RenumberPanes(active);
    QWidget* page = tabs_->widget(active);
    tabs_->removeTab(active);
    delete page;
    tabs_->repaint();
    Modified();
}

void CSequencerView::OpenOptions()
{
    if (setupView_)
        setupView_->OnOptions();
}
