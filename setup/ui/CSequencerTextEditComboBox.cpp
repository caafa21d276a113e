/*
 * Runs a pop-up choice list inside the text editor's viewport. SetItems fills it and marks a row,
 * and the user then moves the choice with keys or mouse. The list applies nothing itself: it calls
 * CommitList or CancelList on its view, and ChosenText and ChosenIndex report the current row.
 */
#include "setup/ui/CSequencerTextEditComboBox.h"

#include "setup/ui/CSequecerEditView.h"

#include <QKeyEvent>
#include <QMouseEvent>

CSequencerTextEditComboBox::CSequencerTextEditComboBox(CSequecerEditView* view)
    : QListWidget(view->viewport()), view_(view)
{
    setObjectName("SequencerChoiceList");
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    hide();
}

void CSequencerTextEditComboBox::SetItems(const std::vector<std::string>& items, int selected)
{
    clear();
    for (const std::string& item : items)
        addItem(QString::fromStdString(item));
    // An index outside the list, such as -1, makes no row current here.
    if (selected >= 0 && selected < count())
        setCurrentRow(selected);
}

std::string CSequencerTextEditComboBox::ChosenText() const
{
    const QListWidgetItem* item = currentItem();
    return item ? item->text().toStdString() : std::string();
}

int CSequencerTextEditComboBox::ChosenIndex() const
{
    return currentItem() ? currentRow() : -1;
}

// Counts UTF-16 units, not pixels, and gives 0 for an empty list.
int CSequencerTextEditComboBox::WidestItem() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, static_cast<int>(item(i)->text().size()));
    return widest;
}

void CSequencerTextEditComboBox::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc return before the base class sees them, so the view alone handles them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        view_->CommitList();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        view_->CancelList();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CSequencerTextEditComboBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void CSequencerTextEditComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    const bool commit = pressed_ && event->button() == Qt::LeftButton
                        && viewport()->rect().contains(event->position().toPoint())
                        && itemAt(event->position().toPoint()) != nullptr;
    // Cleared before CommitList, so the next release needs a press of its own whatever the view
    // does with the list.
    pressed_ = false;
    if (commit)
        view_->CommitList();
}
