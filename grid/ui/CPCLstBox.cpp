#include "grid/ui/CPCLstBox.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPCDropListType.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPacketCtrl.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace grid {

CPCLstBox::CPCLstBox(CPacketCtrl* ctrl, CPCDropListType* type, QWidget* parent)
    : QListWidget(parent), ctrl_(ctrl), type_(type)
{
    open_ = true;
}

void CPCLstBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    open_ = true;
    choiceMade_ = false;
}

void CPCLstBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    Close();
}

void CPCLstBox::Close()
{
    if (closing_)
        return;
    closing_ = true;
    open_ = false;
    if (!choiceMade_)
        type_->SetListCell(-2, -2);
    choiceMade_ = false;
    hide();
    deleteLater();
    ctrl_->GridWindow()->update();
}

void CPCLstBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentRow() >= 0 && currentItem() && currentItem()->isSelected())
            ChooseEntry();
        else {
            ctrl_->GridWindow()->setFocus(Qt::OtherFocusReason);
            Close();
        }
        return;
    case Qt::Key_Escape:
        ctrl_->GridWindow()->setFocus(Qt::OtherFocusReason);
        Close();
        return;
    default: QListWidget::keyPressEvent(event);
    }
}

void CPCLstBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && currentItem() && currentItem()->isSelected())
        ChooseEntry();
}

void CPCLstBox::ChooseEntry()
{
    if (closing_)
        return;
    choiceMade_ = true;
    const int col = type_->ListColumn();
    const std::int32_t row = type_->ListRow();
    CPCCell cell;
    ctrl_->FetchCell(col, row, &cell);
    if (!cell.GetReadOnly() && currentItem()) {
        const int index = currentRow();
        const QString text = currentItem()->text();
        type_->NotifyGrid(col, row, kNotifyChoiceIndex, index);
        // The grid may have closed the list meanwhile (its answer rebuilt the
        // row): the cell it was opened on is then no longer there to take the text.
        if (type_->NotifyGrid(col, row, kNotifyChoiceText, uikit::CellTypeParam(text)) && type_->List() == this) {
            CPCCell stored;
            ctrl_->FetchSourceCell(col, row, &stored);
            stored.SetText(text.toStdString());
            ctrl_->StoreCell(col, row, &stored);
            type_->NotifyGrid(col, row, kNotifyChosen, uikit::CellTypeParam(text));
            ctrl_->RefreshRow(row);
        }
    }
    open_ = false;
    type_->SetListCell(-1, -1);
    closing_ = true;
    hide();
    deleteLater();
    ctrl_->GridWindow()->setFocus(Qt::OtherFocusReason);
}

} // namespace grid
