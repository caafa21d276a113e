/*
 * Edits the owner's bookmarks directly through a list of their names. FillList puts the names in
 * the list box and their rows in rows_ at the same indexes, and the buttons use those indexes to
 * get back to the rows. OnAdd and OnDelete change the owner, refill the list and then call
 * UpdateControls themselves, because FillList silences the list's signals. The marker mask is read
 * once at construction and written back by adding, deleting and going to a bookmark, not by
 * closing.
 */
#include "panes/dialogs/ui/CBookmarkDlg.h"

#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kPlacementValue = "WindowPlacement";

QPushButton* Button(QWidget* parent, const char* text, QStyle::StandardPixmap icon, int id)
{
    auto* button = new QPushButton(parent->style()->standardIcon(icon), QString::fromLatin1(text), parent);
    button->setProperty("controlId", id);
    return button;
}

} // namespace

CBookmarkDlg::CBookmarkDlg(dialogs::IBookmarkOwner& owner, std::int64_t triggerRow, bool toolTips,
                           plat::SettingsStore* store, std::string key, QWidget* parent)
    : QDialog(parent), owner_(owner), triggerRow_(triggerRow), store_(store), key_(std::move(key))
{
    setWindowTitle(QStringLiteral("Bookmark"));
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Name "), this), 0, 0);
    name_ = new QLineEdit(this);
    name_->setProperty("controlId", 1138);
    grid->addWidget(name_, 0, 1);
    list_ = new QListWidget(this);
    list_->setProperty("controlId", 1137);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(list_, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    auto* side = new QVBoxLayout;
    add_ = Button(this, "&Add", QStyle::SP_FileDialogNewFolder, 1139);
    close_ = Button(this, "&Close", QStyle::SP_DialogCloseButton, 8);
    delete_ = Button(this, "&Delete", QStyle::SP_TrashIcon, 1140);
    goTo_ = Button(this, "&Go to Bookmark", QStyle::SP_ArrowRight, 1141);
    for (QPushButton* b : {add_, close_, delete_, goTo_})
        side->addWidget(b);
    const char* const moves[] = {"Move &X ", "Move &Y ", "Move &Z "};
    for (int m = 0; m < 3; ++m) {
        move_[m] = new QCheckBox(QString::fromLatin1(moves[m]), this);
        move_[m]->setProperty("controlId", 1142 + m);
        side->addWidget(move_[m]);
    }
    side->addStretch(1);
    grid->addLayout(side, 0, 2, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Sample No : "), this));
    sample_ = new QLabel(this);
    sample_->setProperty("controlId", 1145);
    bottom->addWidget(sample_, 1);
    grid->addLayout(bottom, 2, 0, 1, 3);

    if (toolTips) {
        list_->setToolTip(QStringLiteral("Lists names of active bookmarks. Selecting one of the names allows you to "
                                         "either delete or go to that bookmark."));
        name_->setToolTip(QStringLiteral("Provides a space for you to type the name of the bookmark."));
        add_->setToolTip(QStringLiteral("Click to add the bookmark displayed in the Name box to the list of active "
                                        "bookmarks. This button is disabled if the bookmark already exists or if the "
                                        "Name box is empty."));
        delete_->setToolTip(QStringLiteral("Click to delete the selected bookmark from the list of active bookmarks. "
                                           "This button is disabled until you select a bookmark."));
        goTo_->setToolTip(QStringLiteral("Click to go to the selected bookmark. This button is disabled until you "
                                         "select a bookmark."));
        const char* const letters[] = {"X", "Y", "Z"};
        for (int m = 0; m < 3; ++m)
            move_[m]->setToolTip(QStringLiteral("Check tis to move the %1 marker to when you go to a bookmark.")
                                     .arg(QLatin1String(letters[m])));
        sample_->setToolTip(QStringLiteral("Shows the trace line for the selected bookmark."));
        close_->setToolTip(QStringLiteral("Processes your input and carries out any default action, such as "
                                          "closing the dialog box."));
    }

    const int mask = owner_.GetMarkerMask();
    // Box m shows bit m, the same order BoxesMask uses: a mask of 5 checks X and Z and leaves Y
    // clear.
    for (int m = 0; m < 3; ++m)
        move_[m]->setChecked((mask >> m) & 1);
    // Typing a name leaves the sample number alone, since that follows the list selection; only
    // the selection handler asks for a refresh.
    connect(name_, &QLineEdit::textChanged, this, [this] { UpdateControls(false); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(true); });
    connect(add_, &QPushButton::clicked, this, &CBookmarkDlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CBookmarkDlg::OnDelete);
    connect(goTo_, &QPushButton::clicked, this, &CBookmarkDlg::OnGoTo);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    FillList();
    // FillList selects the first entry with the list's signals blocked, so the buttons and the
    // sample number get their first state from this call.
    UpdateControls(true);
    // Restores what done saved with saveGeometry. Without a store or a saved value, the dialog
    // opens at its default size and place.
    if (store_)
        if (auto geometry = store_->GetBinary(key_, kPlacementValue))
            restoreGeometry(QByteArray(reinterpret_cast<const char*>(geometry->data()), static_cast<int>(geometry->size())));
}

int CBookmarkDlg::BoxesMask() const
{
    return dialogs::MarkerMask(move_[0]->isChecked(), move_[1]->isChecked(), move_[2]->isChecked());
}

// Walks the items from the top, so the indexes come out in ascending order and the first one is
// the topmost selected entry. Each index is valid for rows_ as well.
std::vector<int> CBookmarkDlg::SelectedIndexes() const
{
    std::vector<int> selected;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            selected.push_back(i);
    return selected;
}

// Rebuilds the list and rows_ together from the owner. Callers must follow it with UpdateControls,
// or the buttons and the sample number keep the state of the old list.
void CBookmarkDlg::FillList()
{
    // Without the blocker, clearing and selecting could run UpdateControls while the list and
    // rows_ are out of step, and it would look up a row with the wrong index.
    const QSignalBlocker block(list_);
    list_->setUpdatesEnabled(false);
    list_->clear();
    rows_.clear();
    for (const dialogs::ListedBookmark& mark : dialogs::ListBookmarks(owner_)) {
        list_->addItem(QString::fromStdString(mark.name));
        rows_.push_back(mark.row);
    }
    // Preselecting the first entry lets Delete and Go to Bookmark work at once; an empty list
    // leaves nothing selected and both disabled.
    if (list_->count() > 0) {
        list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    }
    list_->setUpdatesEnabled(true);
}

// Derives the state of the buttons and boxes from the name field and the selection. The sample
// number is rewritten only when refreshSample is set.
void CBookmarkDlg::UpdateControls(bool refreshSample)
{
    const bool named = !name_->text().isEmpty();
    const std::vector<int> selected = SelectedIndexes();
    add_->setEnabled(named);
    delete_->setEnabled(!selected.empty());
    // Delete accepts several entries, but going to a bookmark, choosing its markers and showing a
    // sample number make sense for exactly one.
    const bool one = selected.size() == 1;
    goTo_->setEnabled(one);
    for (QCheckBox* box : move_)
        box->setEnabled(one);
    // Enter adds the bookmark once a name is typed and closes the dialog while the field is empty.
    add_->setDefault(named);
    close_->setDefault(!named);
    if (refreshSample) {
        sample_->clear();
        if (one)
            sample_->setText(QString::fromStdString(
                dialogs::SampleText(rows_[static_cast<std::size_t>(selected.front())], triggerRow_)));
    }
}

// Bookmarks the owner's position at the moment of the click, whatever entry is selected in the
// list. The refill then selects the first entry, which need not be the new one.
void CBookmarkDlg::OnAdd()
{
    owner_.SetMarkerMask(BoxesMask());
    owner_.SetBookmark(owner_.GetCurrentPosition(), name_->text().toStdString());
    FillList();
    UpdateControls(true);
}

void CBookmarkDlg::OnDelete()
{
    // The boxes are saved first and the mask is 0 while the bookmarks are toggled, so no marker is
    // chosen to move during the deletion. The user's choice goes back to the owner afterwards.
    const int mask = BoxesMask();
    owner_.SetMarkerMask(0);
    // The indexes are collected once, and rows_ stays unchanged until FillList, so they hold for
    // the whole loop. Toggling a row twice would set its bookmark again; the rows come from map
    // keys, so each occurs once.
    for (int index : SelectedIndexes())
        owner_.ToggleBookmark(rows_[static_cast<std::size_t>(index)]);
    owner_.SetMarkerMask(mask);
    FillList();
    UpdateControls(true);
}

void CBookmarkDlg::OnGoTo()
{
    const std::vector<int> selected = SelectedIndexes();
    // The button is disabled without a selection, but this public method can also be called
    // directly.
    if (selected.empty())
        return;
    // The mask must reach the owner before the jump, because it decides which markers move there.
    owner_.SetMarkerMask(BoxesMask());
    owner_.GoToBookmark(list_->item(selected.front())->text().toStdString());
    accept();
}

// QDialog ends accept, reject and the window's close button here, so the placement is saved
// however the dialog is closed. It is taken before the base call hides the window.
void CBookmarkDlg::done(int result)
{
    if (store_) {
        const QByteArray geometry = saveGeometry();
        store_->SetBinary(key_, kPlacementValue, geometry.constData(), static_cast<std::size_t>(geometry.size()));
    }
    QDialog::done(result);
}
