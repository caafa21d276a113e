#include "setup/ui/CSequecerEditView.h"

#include "setup/ui/CSequencerTextEditComboBox.h"
#include "setup/ui/CSetupDoc.h"

CSequecerEditView::CSequecerEditView(CSetupDoc* doc, QWidget* parent) : QPlainTextEdit(parent), doc_(doc)
{
    list_ = new CSequencerTextEditComboBox(this);
}

CSequecerEditView::~CSequecerEditView() = default;

void CSequecerEditView::Attach(ISequencerEditHost* host, int sub, unsigned sequencer)
{
    host_ = host;
    sub_ = sub;
    seq_ = sequencer;
}

int CSequecerEditView::IsEditing() const { return 0; }
void CSequecerEditView::LoadText() {}
void CSequecerEditView::Refresh() {}
int CSequecerEditView::SelectLine(int) { return 0; }
void CSequecerEditView::RedrawMarker() {}
void CSequecerEditView::ApplyFont() {}
void CSequecerEditView::ApplyFont(const QFont&) {}
void CSequecerEditView::RestoreFocus() {}
void CSequecerEditView::OnCommand(unsigned) {}
bool CSequecerEditView::IsCommandEnabled(unsigned) const { return false; }
int CSequecerEditView::Print(QPagedPaintDevice&) { return 0; }
std::string CSequecerEditView::PrintHeading() const { return {}; }
int CSequecerEditView::LineCount() const { return 0; }
std::string CSequecerEditView::LineText(int) const { return {}; }
int CSequecerEditView::SelectionStart() const { return -1; }
int CSequecerEditView::SelectionEnd() const { return -1; }
std::string CSequecerEditView::SelectedText() const { return {}; }
void CSequecerEditView::CommitList() {}
void CSequecerEditView::CancelList() {}
void CSequecerEditView::keyPressEvent(QKeyEvent*) {}
void CSequecerEditView::mousePressEvent(QMouseEvent*) {}
void CSequecerEditView::mouseDoubleClickEvent(QMouseEvent*) {}
void CSequecerEditView::mouseMoveEvent(QMouseEvent*) {}
void CSequecerEditView::mouseReleaseEvent(QMouseEvent*) {}
void CSequecerEditView::wheelEvent(QWheelEvent*) {}
void CSequecerEditView::contextMenuEvent(QContextMenuEvent*) {}
void CSequecerEditView::timerEvent(QTimerEvent*) {}
void CSequecerEditView::resizeEvent(QResizeEvent* e) { QPlainTextEdit::resizeEvent(e); }
void CSequecerEditView::scrollContentsBy(int dx, int dy) { QPlainTextEdit::scrollContentsBy(dx, dy); }
void CSequecerEditView::focusInEvent(QFocusEvent* e) { QPlainTextEdit::focusInEvent(e); }
void CSequecerEditView::focusOutEvent(QFocusEvent* e) { QPlainTextEdit::focusOutEvent(e); }
void CSequecerEditView::showEvent(QShowEvent* e) { QPlainTextEdit::showEvent(e); }
void CSequecerEditView::insertFromMimeData(const QMimeData*) {}
bool CSequecerEditView::canInsertFromMimeData(const QMimeData*) const { return false; }
