/*
 * Builds the dialog, files its pages under group headings and drives them through one opening.
 * Choosing a list item leads to OnItemChanged, which fills a page's widgets on its first showing
 * and brings it to the front. Both ways of closing go through Close, which calls only the pages
 * set up since the opening. An item's user data is its page's index in pages_, which ties the list
 * to the pages.
 */
#include "panes/options/ui/CCustomizeManager.h"

#include "panes/options/ui/CCustomizeBatPage.h"
#include "panes/options/ui/CCustomizeChartPage.h"
#include "panes/options/ui/CCustomizeExerciserPage.h"
#include "panes/options/ui/CCustomizeFileLocationPage.h"
#include "panes/options/ui/CCustomizeMiscPage.h"
#include "panes/options/ui/CCustomizeNotepadPage.h"
#include "panes/options/ui/CCustomizePacketPage.h"
#include "panes/options/ui/CCustomizeSetupPage.h"
#include "panes/options/ui/CCustomizeStatisticsSetupPage.h"
#include "panes/options/ui/CCustomizeTracePage.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CCustomizeManager::CCustomizeManager(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CCustomizeManager"));
    setWindowTitle(tr("Customize"));
    setModal(false);
    list_ = new QTreeWidget(this);
    list_->setHeaderHidden(true);
    list_->setMinimumWidth(160);
    stack_ = new QStackedWidget(this);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    apply_ = buttons->addButton(tr("&Apply"), QDialogButtonBox::ApplyRole);
    auto* body = new QHBoxLayout;
    body->addWidget(list_);
    body->addWidget(stack_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    miscPage_ = new CCustomizeMiscPage(stack_);
    fileLocationPage_ = new CCustomizeFileLocationPage(stack_);
    setupPage_ = new CCustomizeSetupPage(stack_);
    tracePage_ = new CCustomizeTracePage(stack_);
    packetPage_ = new CCustomizePacketPage(stack_);
    statisticsSetupPage_ = new CCustomizeStatisticsSetupPage(stack_);
    chartPage_ = new CCustomizeChartPage(stack_);
    batPage_ = new CCustomizeBatPage(stack_);
    exerciserPage_ = new CCustomizeExerciserPage(stack_);
    notepadPage_ = new CCustomizeNotepadPage(stack_);
    // The list's order: the two User Interface pages, then the views.
    for (CCustomizePage* page : std::initializer_list<CCustomizePage*>{
             miscPage_, fileLocationPage_, setupPage_, tracePage_, packetPage_, statisticsSetupPage_, chartPage_,
             batPage_, exerciserPage_, notepadPage_})
        AddPageToGroup(page);
    // The list shows every title whole.
    list_->expandAll();
    int widest = 0;
    for (const CCustomizePage* page : pages_)
        widest = std::max(widest, list_->fontMetrics().horizontalAdvance(page->Title()));
    // Room for the longest title, two levels of indentation, the frame on both sides and 24 pixels
    // to spare.
    list_->setMinimumWidth(widest + 2 * list_->indentation() + 2 * list_->frameWidth() + 24);
    resize(800, 580);

    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (CCustomizePage* page = ActivePage())
            page->ApplyStep();
    });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(item); });
}

// Finds the heading by its text and makes it when the first page of that group arrives, so
// headings appear in the order in which pages first name them.
void CCustomizeManager::AddPageToGroup(CCustomizePage* page)
{
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->text(0) == page->Group())
            group = list_->topLevelItem(i);
    if (!group) {
        group = new QTreeWidgetItem(list_, QStringList{page->Group()});
        // Enabled but not selectable: a heading is not a page. It also carries no user data, which
        // OnItemChanged uses to tell the two apart.
        group->setFlags(Qt::ItemIsEnabled);
        group->setExpanded(true);
    }
    auto* item = new QTreeWidgetItem(group, QStringList{page->Title()});
    // Taken before the push_back below, so the size is this page's own index: 0 for the first
    // page, 1 for the second.
    item->setData(0, Qt::UserRole, static_cast<int>(pages_.size()));
    if (!page->Tooltip().isEmpty())
        item->setToolTip(0, page->Tooltip());
    stack_->addWidget(page);
    pages_.push_back(page);
}

CCustomizePage* CCustomizeManager::ActivePage() const
{
    return dynamic_cast<CCustomizePage*>(stack_->currentWidget());
}

bool CCustomizeManager::HasWindow(const CCustomizePage* page) const
{
    return std::find(setUp_.begin(), setUp_.end(), page) != setUp_.end();
}

// Selects the list item whose user data matches the page's index; a page that is not in pages_
// gives false and changes nothing.
bool CCustomizeManager::ActivatePage(CCustomizePage* page)
{
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return false;
    const int index = static_cast<int>(it - pages_.begin());
    for (int g = 0; g < list_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = list_->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, Qt::UserRole).toInt() == index) {
                list_->setCurrentItem(group->child(i));
                // Selecting the item that is already current sends no signal, yet after a
                // reopening its page must be set up again, hence the direct call. If the signal
                // did fire, this second run finds the page set up and leaves its widgets alone.
                OnItemChanged(group->child(i));
                return true;
            }
    }
    return false;
}

void CCustomizeManager::OnItemChanged(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return;
    CCustomizePage* page = pages_[static_cast<std::size_t>(index)];
    // Filling happens once per opening, so moving between pages does not overwrite values that
    // were entered but not yet applied.
    if (!HasWindow(page)) {
        // The page's window is made the first time it is shown.
        page->OnPageSetup();
        setUp_.push_back(page);
    }
    stack_->setCurrentWidget(page);
    apply_->setEnabled(page->OffersApply());
}

void CCustomizeManager::ShowDialog()
{
    // An open dialog stays on its page; an opening shows the page it closed on.
    if (!isVisible() && (!remembered_ || !ActivatePage(remembered_)))
        ActivatePage(pages_.front());
    show();
    raise();
    activateWindow();
}

// The dialog opens first because ShowDialog may activate the remembered page; in the other order
// that would replace the page asked for. Index 3, for example, ends on chartPage_.
void CCustomizeManager::ShowPage(int index)
{
    ShowDialog();
    CCustomizePage* pages[8] = {setupPage_, tracePage_,     statisticsSetupPage_, chartPage_,
                                batPage_,   exerciserPage_, nullptr,              notepadPage_};
    if (index >= 0 && index < 8 && pages[index])
        ActivatePage(pages[index]);
}

// Pages that were not set up are skipped, since their widgets do not reflect their settings. With
// OK, a page that refuses its values is brought to the front and the dialog stays open; pages
// earlier in pages_ have by then already handled their OK, and setUp_ is kept so that nothing is
// refilled. With Cancel a page's answer is ignored.
void CCustomizeManager::Close(bool ok)
{
    remembered_ = ActivePage();
    for (CCustomizePage* page : pages_) {
        if (!HasWindow(page))
            continue;
        if (!page->OnClosePage(ok) && ok) {
            ActivatePage(page);
            return;   // stays open with the values entered
        }
    }
    // Emptied so that the next opening fills each shown page from its current settings.
    setUp_.clear();
    if (ok)
        QDialog::accept();
    else
        QDialog::reject();
}

void CCustomizeManager::accept() { Close(true); }
// QDialog also calls this for the Escape key and the window's close button, so those act like
// Cancel.
void CCustomizeManager::reject() { Close(false); }
