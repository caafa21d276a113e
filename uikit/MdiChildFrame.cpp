#include "uikit/MdiChildFrame.h"

#include "uikit/Document.h"
#include "uikit/View.h"

#include <QApplication>
#include <QCloseEvent>

namespace uikit {

MdiChildFrame::MdiChildFrame(Document* document, DocTemplate* docTemplate)
    : document_(document), template_(docTemplate) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());   // the program's, not the toolkit's
}

MdiChildFrame::~MdiChildFrame() = default;

MdiChildFrame* MdiChildFrame::FrameOf(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* f = qobject_cast<MdiChildFrame*>(w)) return f;
    return nullptr;
}

bool MdiChildFrame::CreateClient(const DocTemplate::ViewFactory& makeView) {
    View* view = makeView(GetDocument());
    if (!view) return false;
    setWidget(view);
    activeView_ = view;
    return true;
}

void MdiChildFrame::InitialUpdateFrame() {
    if (Document* document = GetDocument())
        for (View* v : document->Views())
            if (FrameOf(v) == this) v->OnInitialUpdate();
    UpdateTitle();   // after the views' start: a view may name its window
    show();
    if (activeView_) activeView_->setFocus();
}

void MdiChildFrame::UpdateTitle() {
    Document* document = GetDocument();
    if (!document) return;
    const View* view = GetActiveView();
    const std::string own = view ? view->FrameTitle() : std::string();
    setWindowTitle(QString::fromStdString(own.empty() ? document->GetTitle() : own));
}

View* MdiChildFrame::GetActiveView() const {
    if (activeView_) return activeView_;
    return qobject_cast<View*>(widget());
}

void MdiChildFrame::DestroyWithoutAsking() {
    closingQuietly_ = true;
    close();
}

void MdiChildFrame::closeEvent(QCloseEvent* event) {
    if (Document* document = closingQuietly_ ? nullptr : GetDocument()) {
        // The last window of a document closes the document.
        bool last = true;
        for (View* v : document->Views())
            if (FrameOf(v) && FrameOf(v) != this) last = false;
        if (last) {
            if (!document->SaveModified()) {
                event->ignore();
                return;
            }
            // (the question's loop may have closed the document meanwhile)
            Document* doc = GetDocument();
            document_ = DocumentGuard();
            closingQuietly_ = true;
            emit closing();
            QMdiSubWindow::closeEvent(event);
            if (doc) doc->OnCloseDocument();
            return;
        }
    }
    emit closing();
    QMdiSubWindow::closeEvent(event);
}

} // namespace uikit
