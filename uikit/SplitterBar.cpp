/*
 * Lets the user drag a bar that divides two panes. A press grabs the mouse, moves update only
 * dragRect_, and the release places the bar within lower_ and upper_, resizes both panes through
 * RecalcPanes and then emits dragFinished. All positions are in the parent's coordinates, which
 * the panes must share.
 */
#include "uikit/SplitterBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace uikit {

CSplitterBar::CSplitterBar(QWidget* parent, bool horizontal) : QWidget(parent), horizontal_(horizontal) {
    setCursor(horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    raise();
    const QRect client = parent ? parent->rect() : QRect();
    constexpr int B = kBorder, F = kFrame;
    // Limits taken from the parent hold until SetPanes replaces them with limits taken from the
    // panes.
    lower_ = (horizontal ? client.top() : client.left()) + 8 * F - 16 * B;
    upper_ = (horizontal ? client.y() + client.height() : client.x() + client.width()) + 16 * B - 8 * F;
}

void CSplitterBar::SetPanes(QWidget* first, QWidget* second) {
    first_ = first;
    second_ = second;
    // With either pane missing the bar keeps its place and limits, and RecalcPanes does nothing.
    if (!first || !second) return;
    constexpr int B = kBorder, F = kFrame;
    const QRect a = first->geometry(), b = second->geometry();
    if (horizontal_) {
        setGeometry(a.x(), a.y() + a.height() - F / 2, a.width(), F);
        lower_ = a.top();
        upper_ = b.y() + b.height() + 16 * B - 8 * F;
    } else {
        setGeometry(a.x() + a.width() + B, a.y(), F, a.height());
        lower_ = a.left();
        upper_ = b.x() + b.width() + 16 * B - 8 * F;
    }
    RecalcPanes();
}

void CSplitterBar::RecalcPanes() {
    if (!first_ || !second_) return;
    constexpr int B = kBorder;
    QRect a = first_->geometry(), b = second_->geometry();
    const QRect bar = geometry();
    if (horizontal_) {
        // A horizontal bar overlaps each pane by kBorder. QRect's bottom is inclusive: with the
        // bar's top at 100 and a border of 2, the pane ends at row 101.
        a.setBottom(bar.top() + B - 1);
        b.setTop(bar.y() + bar.height() - B);
    } else {
        // A vertical bar leaves a gap of kBorder on each side instead: with its left at 100 and a
        // border of 2, the pane ends at column 97. The outer edges of both panes stay put.
        a.setRight(bar.left() - B - 1);
        b.setLeft(bar.x() + bar.width() + B);
    }
    first_->setGeometry(a);
    second_->setGeometry(b);
    if (parentWidget()) parentWidget()->update();
}

void CSplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The grab keeps move and release events coming when the pointer leaves the narrow bar.
    grabMouse();
    dragging_ = true;
    dragRect_ = geometry();
}

void CSplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    // Event positions are relative to the bar, while dragRect_ and the limits are in the parent's
    // coordinates.
    const int pos = AxisPos(mapToParent(event->position().toPoint()));
    if (horizontal_) dragRect_.moveTop(pos);
    else dragRect_.moveLeft(pos);
}

void CSplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // std::clamp needs an upper bound not below the lower one. In a small window, with limits 50
    // and 30, the bar goes to 50.
    const int pos = std::clamp(AxisPos(mapToParent(event->position().toPoint())), lower_, std::max(lower_, upper_));
    if (horizontal_) move(x(), pos);
    else move(pos, y());
    update();
    releaseMouse();
    dragging_ = false;
    // The panes are sized from the bar's new geometry, so this follows the move and comes before
    // the signal.
    RecalcPanes();
    emit dragFinished();
}

void CSplitterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.button());
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(pal.light().color());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Dark is drawn after light and so wins where the edges meet; together they make the bar look
    // raised.
    p.setPen(pal.dark().color());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace uikit
