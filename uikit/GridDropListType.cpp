#include "uikit/GridDropListType.h"

#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QStyle>

namespace uikit {

void GridDropListType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current)
{
    const bool button = current || !(cell->GetCellTypeEx() & kButtonOnCurrentOnly);
    const QRect text = button ? rect.adjusted(0, 0, -ButtonWidth(), 0) : rect;
    DrawPlain(painter, rect, cell, selected, text);
    if (!button)
        return;
    const QRect b(rect.right() - ButtonWidth() + 1, rect.top(), ButtonWidth() - 1, rect.height() - 1);
    painter->fillRect(b, QApplication::palette().color(QPalette::Button));
    painter->setPen(QApplication::palette().color(QPalette::Dark));
    painter->drawRect(b.adjusted(0, 0, -1, -1));
    const QPoint c = b.center();
    painter->setPen(Qt::NoPen);
    painter->setBrush(cell->GetReadOnly() ? QColor(128, 128, 128) : QColor(0, 0, 0));
    painter->drawPolygon(QPolygon({QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 3, c.y() - 1), QPoint(c.x(), c.y() + 2)}));
}

QSize GridDropListType::GetBestSize(const QFontMetrics& metrics, GridCell* cell)
{
    QSize size = GridCellType::GetBestSize(metrics, cell);
    size.rwidth() += ButtonWidth();
    return size;
}

void GridDropListType::Open(int col, std::int32_t row, const QRect& rect)
{
    GridCell cell;
    Grid()->GetCell(col, row, &cell);
    if (cell.GetReadOnly())
        return;
    QStringList choices = cell.GetLabelText().split(QLatin1Char('\n'));
    if (!choices.isEmpty() && !cell.GetLabelText().endsWith(QLatin1Char('\n')))
        choices.removeLast(); // a last piece without a newline is not offered
    else if (!choices.isEmpty())
        choices.removeLast();
    if (!NotifyGrid(col, row, kNotifyDropStart))
        return;
    delete list_;
    list_ = new QListWidget(Grid()->viewport());
    list_->addItems(choices);
    const int lines = std::min<int>(static_cast<int>(choices.size()), 10);
    list_->setGeometry(rect.left(), rect.bottom() + 1, rect.width(), std::max(lines, 1) * (list_->fontMetrics().height() + 2) + 4);
    QObject::connect(list_, &QListWidget::itemClicked, list_, [this, col, row](QListWidgetItem* item) {
        GridCell chosen;
        chosen.SetText(item->text());
        Grid()->SetCell(col, row, chosen);
        NotifyGrid(col, row, kNotifySelected, list_->row(item));
        list_->deleteLater();
        list_ = nullptr;
        Grid()->RedrawCell(col, row);
    });
    list_->show();
    list_->setFocus();
}

bool GridDropListType::OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point)
{
    if (!down || point.x() < rect.right() - ButtonWidth())
        return false;
    if (list_) {
        delete list_;
        list_ = nullptr;
        return true;
    }
    Open(col, row, rect);
    return true;
}

bool GridDropListType::OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers)
{
    if (*key == Qt::Key_Return || (*key == Qt::Key_Down && (modifiers & Qt::ControlModifier))) {
        QRect rect;
        Grid()->GetCellRect(col, row, &rect);
        Open(col, row, rect);
        return true;
    }
    return false;
}

} // namespace uikit
