#include "grid/ui/CPCDropListType.h"
#include "grid/ui/CPCLstBox.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPCCheckBoxType.h"
#include "grid/ui/CPCEllipsisType.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCSystem.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace grid {

CPCDropListType::~CPCDropListType() { delete list_.data(); }

QStringList CPCDropListType::Choices(const char* choiceText)
{
    QStringList choices;
    if (!choiceText)
        return choices;
    const QString text = QString::fromUtf8(choiceText);
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), start)) {
        choices << text.mid(start, at - start);
        start = at + 1;
    }
    return choices;
}

int CPCDropListType::GetBestWidth(QPainter* painter, CPCCell* cell) { return CPCCellType::GetBestWidth(painter, cell) + ButtonWidth(); }

bool CPCDropListType::GetEditArea(QRect* rect)
{
    rect->setRight(rect->right() - ButtonWidth() - 1);
    return true;
}

void CPCDropListType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current)
{
    if ((cell->GetCellTypeEx() & 0x200) && !current) {
        CPCCellType::OnDraw(painter, rect, col, row, cell, selected, current);
        return;
    }
    const QRect button = ButtonOf(DrawBesideButton(painter, rect, cell, selected, current));
    DrawButtonFace(painter, button, pressed_ && current);
    if (IsPrinting())
        return;
    const QPoint c = button.center();
    const bool readOnly = cell->GetReadOnly() == 1;
    for (int i = 0; i < 3; ++i) {
        if (readOnly) {
            painter->setPen(QColor(255, 255, 255));
            painter->drawLine(c.x() - 2 + i + 1, c.y() - 1 + i + 1, c.x() + 2 - i + 1, c.y() - 1 + i + 1);
        }
        painter->setPen(readOnly ? QColor(128, 128, 128) : QColor(0, 0, 0));
        painter->drawLine(c.x() - 2 + i, c.y() - 1 + i, c.x() + 2 - i, c.y() - 1 + i);
    }
}

void CPCDropListType::CloseList()
{
    // The list may be answering its own click or key right now (a chosen
    // entry that rebuilds the row moves the current cell away): it goes once
    // that is done.
    if (QListWidget* list = list_.data()) {
        list_ = nullptr;
        list->hide();
        list->deleteLater();
    }
    col_ = -1;
    row_ = -1;
}

void CPCDropListType::StartDropList(int col, std::int32_t row)
{
    if (list_)
        return;
    CPCCell cell;
    Grid()->FetchCell(col, row, &cell);
    if (cell.GetReadOnly() == 1)
        return;
    const CPCGridInfo& in = *Grid()->Info();
    col_ = in.currentCol;
    row_ = in.currentRow;
    offered_ = Choices(cell.GetChoiceText());
    if (!NotifyGrid(col, row, kNotifyButton, uikit::CellTypeParam(offered_)))
        return;
    QRect rect;
    if (Grid()->GetCellRect(col, row, &rect) != 0)
        return;
    QWidget* window = Grid()->GridWindow();
    auto* list = new CPCLstBox(Grid(), this, window);
    list->addItems(offered_);
    if (cell.GetFont())
        list->setFont(*static_cast<const QFont*>(cell.GetFont()));
    else if (Grid()->DefaultFont())
        list->setFont(*Grid()->DefaultFont());
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (const QString& choice : offered_)
        widest = std::max(widest, metrics.horizontalAdvance(choice));
    const int shown = std::min<int>(static_cast<int>(offered_.size()), 18);
    int width = std::max(rect.width(), widest + 8);
    const int height = std::max(1, shown) * (metrics.height() + 1) + 2 * list->frameWidth();
    int x = rect.left(), y = rect.bottom() + 1;
    bool clipped = false;
    if (y + height > window->height()) {
        y = std::max(0, window->height() - height);
        clipped = y == 0;
    }
    if (x + width > window->width())
        x = std::max(0, window->width() - width);
    if (offered_.size() > 18 || clipped)
        width += list->verticalScrollBar()->sizeHint().width();
    list->setGeometry(x, y, width, height);
    list_ = list;
    list->show();
    list->setFocus();
    Grid()->RefreshCell(col, row);
}

int CPCDropListType::OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point)
{
    if (Grid()->Info()->multipleSelection && (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return 1;
    const QRect value = CPCCheckBoxType::ValueBand(rect);
    if (down) {
        if (!value.contains(point) || point.x() < CPCEllipsisType::Button(value).left())
            return 0;
        if (list_ && col_ == col && row_ == row) {
            CloseList();
            return 1;
        }
        pressed_ = true;
        Grid()->RefreshCell(col, row);
        StartDropList(col, row);
        return 1;
    }
    if (!pressed_)
        return 0;
    pressed_ = false;
    Grid()->RefreshCell(col, row);
    return 1;
}

int CPCDropListType::OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point)
{
    const QRect value = CPCCheckBoxType::ValueBand(rect);
    if (value.contains(point) && point.x() >= CPCEllipsisType::Button(value).left())
        return OnLClicked(col, row, 1, rect, point);
    return 0;
}

int CPCDropListType::OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers)
{
    if (*key == Qt::Key_Return || *key == Qt::Key_Enter || (*key == Qt::Key_Down && (modifiers & Qt::ControlModifier))) {
        StartDropList(col, row);
        *key = 0;
        return 1;
    }
    return 0;
}

int CPCDropListType::OnCharDown(int col, std::int32_t row, QChar* character)
{
    return *character == QLatin1Char('\r') || *character == QLatin1Char('\n') ? 1 : 0;
}

void CPCDropListType::OnCellKillFocus(int col, std::int32_t row, CPCCell* cell) { CloseList(); }

} // namespace grid
