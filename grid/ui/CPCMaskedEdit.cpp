#include "grid/ui/CPCMaskedEdit.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPacketCtrl.h"

namespace grid {

CPCMaskedEdit::CPCMaskedEdit(QWidget* parent) : CPCEditBase(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { ApplyMask(); });
}

void CPCMaskedEdit::SetMask(const std::string& mask)
{
    mask_.SetMask(mask);
    setMaxLength(mask_.IsActive() ? std::max(1, mask_.Length()) : 32767);
    ApplyMask();
}

bool CPCMaskedEdit::AcceptChar(QChar c)
{
    if (!mask_.IsActive() || !c.isPrint())
        return true;
    return TypeCharacter(c);
}

bool CPCMaskedEdit::TypeCharacter(QChar c)
{
    if (!mask_.IsActive())
        return false;
    if (isReadOnly())
        return true;
    // Typing replaces the selection, as in any edit.
    if (hasSelectedText())
        del();
    std::string text = this->text().toStdString();
    int caret = cursorPosition();
    const char ch = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f';
    const std::string before = text;
    mask_.TypeChar(&text, &caret, ch);
    if (text != before) {
        updating_ = true;
        setText(QString::fromStdString(text));
        setCursorPosition(caret);
        updating_ = false;
    }
    return true;
}

void CPCMaskedEdit::ApplyMask()
{
    if (!mask_.IsActive() || updating_)
        return;
    updating_ = true;
    const int caret = cursorPosition();
    const QString rebuilt = QString::fromStdString(mask_.Apply(text().toStdString()));
    if (rebuilt != text()) {
        setText(rebuilt);
        setCursorPosition(std::min<int>(caret, rebuilt.size()));
    }
    updating_ = false;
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
