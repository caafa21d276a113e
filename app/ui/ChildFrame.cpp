#include "app/ui/ChildFrame.h"

#include "resources/ResourceIds.h"
#include "uikit/View.h"

#include <QSplitter>

CChildFrame::CChildFrame(uikit::Document* document, uikit::DocTemplate* docTemplate)
    : uikit::MdiChildFrame(document, docTemplate) {
    OnCommand(res::ID_WINDOW_SPLIT, [this] { Split(); });
    OnUpdate(res::ID_WINDOW_SPLIT, [this](uikit::CmdUI& ui) { ui.Enable(RowCount() < kMaxRows); });
}

bool CChildFrame::CreateClient(const uikit::DocTemplate::ViewFactory& makeView) {
    makeView_ = makeView;
    uikit::View* view = makeView_(GetDocument());
    if (!view) return false;
    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setChildrenCollapsible(true);
    view->setMinimumSize(kMinPaneSize, kMinPaneSize);
    splitter_->addWidget(view);
    setWidget(splitter_);
    SetActiveView(view);
    return true;
}

bool CChildFrame::Split() {
    if (!splitter_ || RowCount() >= kMaxRows) return false;
    uikit::View* view = makeView_(GetDocument());
    if (!view) return false;
    view->setMinimumSize(kMinPaneSize, kMinPaneSize);
    splitter_->addWidget(view);
    view->OnInitialUpdate();
    view->show();
    return true;
}

int CChildFrame::RowCount() const { return splitter_ ? splitter_->count() : 0; }
