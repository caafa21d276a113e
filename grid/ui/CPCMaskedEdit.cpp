#include "grid/ui/CPCMaskedEdit.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPacketCtrl.h"

namespace grid {

CPCMaskedEdit::CPCMaskedEdit(QWidget* parent) : CPCEditBase(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { typing_.ApplyMask(); });
}

bool CPCMaskedEdit::AcceptChar(QChar c)
{
    if (!Mask().IsActive() || !c.isPrint())
        return true;
    return TypeCharacter(c);
}

bool CPCMaskedEdit::TypeCharacter(QChar c)
{
    if (!Mask().IsActive())
        return false;
    // A refused character leaves the text as it is; either way it is handled.
    typing_.TypeChar(c);
    return true;
}

void CPCMaskedEdit::OnFocusGained()
{
    if (ctrl_ && ctrl_->IsEditing()) {
        const CPCGridInfo& in = *ctrl_->Info();
        CPCCell cell;
        ctrl_->FetchCell(in.editCol, in.editRow, &cell);
        const char* mask = cell.GetMask();
        SetMask(mask ? mask : "");
    }
}

void CPCMaskedEdit::OnFocusLost() { setMaxLength(32767); }

} // namespace grid
