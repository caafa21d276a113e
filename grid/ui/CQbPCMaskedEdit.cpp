#include "grid/ui/CQbPCMaskedEdit.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPacketCtrl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace grid {

CQbPCMaskedEdit::CQbPCMaskedEdit(QWidget* parent) : CPCMaskedEdit(parent) {}

void CQbPCMaskedEdit::keyPressEvent(QKeyEvent* event)
{
    if (typing_.PrepareKey(event))
        return;
    CPCMaskedEdit::keyPressEvent(event);
}

void CQbPCMaskedEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    typing_.AddToMenu(menu);
    menu->exec(event->globalPos());
    delete menu;
}

void CQbPCMaskedEdit::OnFocusGained()
{
    // The mask first, then the text it applies to.
    CPCMaskedEdit::OnFocusGained();
    if (!ctrl_ || !ctrl_->IsEditing() || RegainingFocus())
        return;
    const CPCGridInfo& in = *ctrl_->Info();
    CPCCell cell;
    ctrl_->FetchCell(in.editCol, in.editRow, &cell);
    if (cell.GetDataType() == CPCCell::kTypeNumber)
        cell.SetPropertyFlags(cell.GetPropertyFlags() | CPCCell::kRawNumber);
    const char* text = cell.GetText();
    setText(QString::fromStdString(text ? text : ""));
    typing_.ApplyMask();
}

} // namespace grid
