/*
 * Makes column 0 of a grid editable as text, one row per DWORD. Typing a character or
 * double-clicking leads through StartEdit to OnEditStart, which prepares the shared masked edit
 * for that row. Delete and a text drop write the cell directly. OnSetup has to run first, because
 * it creates the edit.
 */
#include "setup/ui/CPayloadGrid.h"

#include "grid/ui/CQbPCMaskedEdit.h"
#include "setup/FieldDialogRules.h"
#include "uikit/GridCell.h"

#include <QMimeData>

CPayloadGrid::CPayloadGrid(QWidget* parent) : uikit::GridCtrl(parent) {}

void CPayloadGrid::OnSetup()
{
    edit_ = new grid::CQbPCMaskedEdit(this);
    edit_->setObjectName(QStringLiteral("Edit%1").arg(kEditId));
    edit_->hide();
    SetEditWidget(edit_);
    SetMultiSelectMode(true);
    SetUniformRowHeight(true);
    setAcceptDrops(true);
}

QString CPayloadGrid::GetRowText(int row) const
{
    uikit::GridCell cell;
    // The cast is needed because GetCell is not const; the cell is only read.
    const_cast<CPayloadGrid*>(this)->GetCell(0, row, &cell);
    return cell.GetText();
}

void CPayloadGrid::OnEditInsert()
{
    if (edit_ && edit_->hasFocus()) {
        edit_->OnCommand(grid::CQbPCMaskedEdit::kInsertCommand);
        // Remembered so that the next cell opens in the same insert or overwrite mode.
        insertMode_ = !edit_->IsOverwrite();
    }
}

void CPayloadGrid::OnKeyDown(int* key, int processed)
{
    if (processed || !key)
        return;
    // Clears the row without opening the edit; the tests exclude the headings at -1.
    if (*key == Qt::Key_Delete && GetCurrentCol() == 0 && GetCurrentRow() >= 0) {
        QuickSetText(0, GetCurrentRow(), QString::fromLatin1(setup::kPayloadClearedText));
        RedrawCell(0, GetCurrentRow());
    }
}

void CPayloadGrid::OnCharDown(QChar* character, int processed)
{
    if (processed || !character || !character->isPrint())
        return;
    // Hands the typed character on to the edit so that the first keystroke is not lost.
    StartEdit(character->unicode());
}

void CPayloadGrid::OnDClicked(int, std::int32_t, const QRect&, const QPoint&, int) { StartEdit(); }

int CPayloadGrid::OnEditStart(int col, std::int32_t row, QLineEdit** edit)
{
    if (col != 0 || row < 0 || row >= GetNumberRows() || !edit_)
        return 0;
    *edit = edit_;
    edit_->SetOverwrite(!insertMode_);
    const QString text = GetRowText(row);
    // The mask is chosen from the row's present text, so it is set afresh at each start.
    edit_->SetMask(setup::PayloadEditMask(text.toStdString()));
    edit_->setText(text);
    return 1;
}

int CPayloadGrid::OnEditFinish(int col, std::int32_t row, QLineEdit*, const QString&, bool)
{
    // Only the cell position is checked; the text itself is interpreted when the dialog parses the
    // rows.
    return col >= 0 && col < GetNumberCols() && row >= 0 && row < GetNumberRows() ? 1 : 0;
}

int CPayloadGrid::OnDragOver(const QMimeData*, int col, std::int32_t row) { return col >= 0 && row >= 0 ? 1 : 0; }

int CPayloadGrid::OnDragDrop(const QMimeData* data, int col, std::int32_t row)
{
    if (col < 0 || row < 0 || row >= GetNumberRows() || !data || !data->hasText())
        return 0;
    // The cut comes before the trim, so leading blanks count: 60 blanks and 10 digits leave 4
    // digits.
    const QString text = data->text().left(64).trimmed();
    // The text goes to column 0 whichever column it was dropped on.
    QuickSetText(0, row, text);
    RedrawCell(0, row);
    return 1;
}
