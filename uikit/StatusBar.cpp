/*
 * Keeps the panes in one vector; each is a frame whose row layout holds an image label, a text
 * label and, on request, a progress bar. AddPane returns the index by which the other methods
 * address a pane, and CommandToIndex finds it from an identifier. An index out of range is
 * tolerated: setters do nothing and getters return null, an empty string, 0 or false. Widths are
 * kept only as fixed widths of the frames.
 */
#include "uikit/StatusBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

namespace uikit {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(true);
    AddPane(res::ID_INDICATOR_MESSAGE, {});   // pane 0: the message pane
}

// The pointer goes into the vector, so it holds only until the next AddPane, which may move the
// panes.
const StatusBar::Pane* StatusBar::At(int index) const {
    return index >= 0 && index < PaneCount() ? &panes_[static_cast<std::size_t>(index)] : nullptr;
}

int StatusBar::AddPane(res::Id id, const QString& tooltip, bool border, const QString& sizeText, int extra) {
    auto* box = new QFrame(this);
    if (border) box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    auto* image = new QLabel(box);
    image->hide();
    auto* text = new QLabel(box);
    layout->addWidget(image);
    layout->addWidget(text, 1);
    box->setToolTip(tooltip);
    const int index = PaneCount();
    // Pane 0 takes the free space on the left; later panes are permanent widgets at the right,
    // which Qt's temporary messages do not cover.
    if (index == 0) addWidget(box, 1);
    else addPermanentWidget(box);
    panes_.push_back({id, box, image, text, nullptr});
    if (!sizeText.isEmpty()) box->setFixedWidth(text->fontMetrics().horizontalAdvance(sizeText) + extra + 8);
    return index;
}

int StatusBar::PaneAt(const QPoint& pos) const {
    for (int i = 0; i < PaneCount(); ++i) {
        const QFrame* box = panes_[static_cast<std::size_t>(i)].box;
        // A hidden box keeps its old geometry, so only visible ones may match.
        if (box->isVisible() && box->geometry().contains(pos)) return i;
    }
    return -1;
}

void StatusBar::mouseDoubleClickEvent(QMouseEvent* event) {
    const int pane = PaneAt(event->position().toPoint());
    if (pane >= 0) emit paneDoubleClicked(PaneId(pane));
    QStatusBar::mouseDoubleClickEvent(event);
}

int StatusBar::CommandToIndex(res::Id id) const {
    for (int i = 0; i < PaneCount(); ++i)
        if (panes_[static_cast<std::size_t>(i)].id == id) return i;
    return -1;
}

res::Id StatusBar::PaneId(int index) const { return At(index) ? At(index)->id : 0; }

void StatusBar::SetPaneText(int index, const QString& text) {
    const Pane* p = At(index);
    if (!p) return;
    p->text->setText(text);
    // A shown pane of fixed width grows to a text longer than the one it was
    // sized by ("2.50GBit/s" in a pane sized for "250 MHz"): a status text
    // is never shown cut off. It does not shrink again.
    const QFrame* box = p->box;
    // isHidden tells an explicit hide, so this also works before the bar is on screen. Equal
    // minimum and maximum mean a fixed width; a stretching pane is left to the layout.
    if (box->isHidden() || box->minimumWidth() != box->maximumWidth() || box->maximumWidth() <= 0) return;
    int needed = p->text->fontMetrics().horizontalAdvance(text) + 8;
    // A 70 pixel text needs 78, and with a 16 pixel image 96, the 2 being the layout's spacing.
    if (!p->image->isHidden()) needed += p->image->sizeHint().width() + 2;
    if (needed > box->maximumWidth()) p->box->setFixedWidth(needed);
}

QString StatusBar::PaneText(int index) const { return At(index) ? At(index)->text->text() : QString(); }

void StatusBar::SetPaneTextColor(int index, const QColor& colour) {
    if (const Pane* p = At(index)) {
        QPalette pal = p->text->palette();
        pal.setColor(QPalette::WindowText, colour);
        p->text->setPalette(pal);
    }
}

void StatusBar::SetPaneTooltip(int index, const QString& tooltip) {
    if (const Pane* p = At(index)) p->box->setToolTip(tooltip);
}

QString StatusBar::PaneTooltip(int index) const { return At(index) ? At(index)->box->toolTip() : QString(); }

void StatusBar::SetPaneWidth(int index, int width) {
    const Pane* p = At(index);
    if (!p) return;
    if (width <= 0) {
        p->box->setFixedWidth(0);
        p->box->hide();
        return;
    }
    p->box->setFixedWidth(width);
    p->box->show();
}

// Counts the text but not the image, and can shrink a pane that SetPaneText widened. A 40 pixel
// text gives 52; an empty one still gives 12, so a hidden pane is shown again.
void StatusBar::FitPaneToText(int index) {
    if (const Pane* p = At(index)) SetPaneWidth(index, p->text->fontMetrics().horizontalAdvance(p->text->text()) + 12);
}

int StatusBar::PaneWidth(int index) const {
    const Pane* p = At(index);
    return p && !p->box->isHidden() ? p->box->maximumWidth() : 0;
}

bool StatusBar::IsPaneVisible(int index) const { return At(index) && !At(index)->box->isHidden(); }

QProgressBar* StatusBar::CreateProgress(int index) {
    Pane* p = index >= 0 && index < PaneCount() ? &panes_[static_cast<std::size_t>(index)] : nullptr;
    if (!p) return nullptr;
    if (!p->progress) {
        p->progress = new QProgressBar(p->box);
        p->progress->setTextVisible(false);
        p->progress->setMaximumHeight(14);
        p->box->layout()->addWidget(p->progress);
        // The label is only hidden, so SetPaneText still stores a text that shows once
        // RemoveProgress is called.
        p->text->hide();
    }
    return p->progress;
}

void StatusBar::RemoveProgress(int index) {
    Pane* p = index >= 0 && index < PaneCount() ? &panes_[static_cast<std::size_t>(index)] : nullptr;
    if (!p || !p->progress) return;
    // Deleting the bar also takes it out of the layout; pointers handed out by CreateProgress or
    // Progress are dead afterwards.
    delete p->progress;
    p->progress = nullptr;
    p->text->show();
}

QProgressBar* StatusBar::Progress(int index) const { return At(index) ? At(index)->progress : nullptr; }

void StatusBar::SetPaneBitmap(int index, const QPixmap& pixmap) {
    const Pane* p = At(index);
    if (!p) return;
    p->image->setPixmap(pixmap);
    p->image->setVisible(!pixmap.isNull());
    p->image->repaint();
}

bool StatusBar::HasPaneBitmap(int index) const { return At(index) && !At(index)->image->isHidden(); }

} // namespace uikit
