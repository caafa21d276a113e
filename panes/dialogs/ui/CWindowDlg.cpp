/*
 * Lists the windows of an MDI area and runs commands on the selected ones. Refill rebuilds the
 * list, selects the active window and sets the buttons; the constructor and the save, close and
 * minimise handlers call it. Each row carries an index into windows_, so WindowOfRow and Selected
 * find the right window whatever order the sorting gives the rows. Cascade and both tilings go
 * through Arrange, which leaves list and selection alone, while OnActivate closes the dialog.
 */
#include "panes/dialogs/ui/CWindowDlg.h"

#include "appbase/FrameServices.h"
#include "panes/dialogs/ui/MdiArrange.h"
#include "uikit/Document.h"
#include "uikit/MdiChildFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A document window's entry: its document's folder, then its title.
QString EntryText(QMdiSubWindow* window) {
    // The title alone is used when the window is no MdiChildFrame, has no document or its path
    // holds no slash. Otherwise the folder keeps its closing slash: path "/data/run/a.trc" with
    // title "a.trc" gives "/data/run/a.trc".
    const QString title = window->windowTitle();
    auto* frame = qobject_cast<uikit::MdiChildFrame*>(window);
    if (!frame || !frame->GetDocument()) return title;
    const std::string& path = frame->GetDocument()->GetPathName();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return title;
    return QString::fromStdString(path.substr(0, slash + 1)) + title;
}

// Each control's tooltip, in the order of the buttons, the list last.
constexpr const char* kButtonTips[CWindowDlg::kButtonCount] = {
    "Activates the currently selected file in the Select Window list.",
    "Processes your input and carries out any default action, such as closing the dialog box.",
    "Saves the currently selected files in the Select Window list.",
    "Closes the window and file of each file currently selected in the Select Window list.",
    "Cascade the currently selected file in the Select Window list.",
    "Tile currently selected file in the Select Window list horizontally.",
    "Tile currently selected file in the Select Window list vertically.",
    "Minimize the currently selected file in the Select Window list.",
};
constexpr const char* kListTip =
    "Lists all of the currently open windows. You can activate a window by either double-clicking your selection in "
    "the Select Window box, or by selecting a window and then clicking the Activate button. If you select a single "
    "window, you can choose Activate, Save, Close Window or Minimize. If you select multiple windows, you can choose "
    "Save, Close Window, Tile Vertically, Tile Horizontally or Minimize.";

// A tooltip at most 300 pixels wide: the text wraps inside a box of that width.
QString WrappedTip(const char* text) {
    // The escaping makes Qt show any "&" or "<" of the text as written instead of reading it as
    // markup of the surrounding table.
    return QStringLiteral("<table width=\"300\"><tr><td>%1</td></tr></table>").arg(QString::fromLatin1(text).toHtmlEscaped());
}

} // namespace

CWindowDlg::CWindowDlg(QMdiArea* area, QWidget* parent) : QDialog(parent), area_(area) {
    setWindowTitle(QStringLiteral("Windows"));
    setObjectName(QStringLiteral("WindowDialog"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("Select &window:"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("1003"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting moves rows as they are added, so a row number is no index into windows_; the user
    // data set in FillWindowList makes the link.
    list_->setSortingEnabled(true);
    label->setBuddy(list_);
    left->addWidget(label);
    left->addWidget(list_, 1);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    static constexpr const char* kTexts[kButtonCount] = {"&Activate",   "&Ok",       "&Save",           "&Close Window(s)",
                                                         "Casca&de",    "Tile &Horizontaly", "Tile &Verticaly", "&Minimize"};
    // Captions, object names and kButtonTips are all indexed by Button, so a change to the enum's
    // order must be made in each of them: kSave is 2 and takes "&Save" and "1001".
    static constexpr const char* kIds[kButtonCount] = {"1000", "1", "1001", "1002", "1006", "1004", "1007", "1005"};
    for (int b = 0; b < kButtonCount; ++b) {
        buttons_[b] = new QPushButton(QString::fromLatin1(kTexts[b]), this);
        buttons_[b]->setObjectName(QString::fromLatin1(kIds[b]));
        // Without this a focused button would become the dialog's default in turn; now Enter stays
        // with Activate.
        buttons_[b]->setAutoDefault(false);
        right->addWidget(buttons_[b]);
    }
    buttons_[kActivate]->setDefault(true);
    right->addStretch(1);
    layout->addLayout(right);
    connect(buttons_[kActivate], &QPushButton::clicked, this, [this] { OnActivate(); });
    connect(buttons_[kOk], &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons_[kSave], &QPushButton::clicked, this, [this] { OnSave(); });
    connect(buttons_[kClose], &QPushButton::clicked, this, [this] { OnCloseWindows(); });
    connect(buttons_[kCascade], &QPushButton::clicked, this, [this] { OnCascade(); });
    connect(buttons_[kTileHorizontal], &QPushButton::clicked, this, [this] { OnTileHorizontal(); });
    connect(buttons_[kTileVertical], &QPushButton::clicked, this, [this] { OnTileVertical(); });
    connect(buttons_[kMinimize], &QPushButton::clicked, this, [this] { OnMinimize(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnActivate(); });
    // The setting is read once, here, so a dialog that is already open keeps the tooltips it was
    // built with.
    if (appbase::FrameServices().GetDialogToolTips()) {
        list_->setToolTip(WrappedTip(kListTip));
        for (int b = 0; b < kButtonCount; ++b) buttons_[b]->setToolTip(WrappedTip(kButtonTips[b]));
    }
    Refill();
    resize(480, 300);
}

// Null for a row outside the list, for an index outside windows_ and for a window destroyed since
// the list was filled, since the QPointer then clears itself. Callers must test the result.
QMdiSubWindow* CWindowDlg::WindowOfRow(int row) const {
    QListWidgetItem* item = list_->item(row);
    if (!item) return nullptr;
    const int index = item->data(Qt::UserRole).toInt();
    return index >= 0 && index < static_cast<int>(windows_.size()) ? windows_[static_cast<std::size_t>(index)].data() : nullptr;
}

void CWindowDlg::FillWindowList() {
    // With the list's signals blocked, UpdateButtons does not run on a half-filled list; whoever
    // fills the list has to call it afterwards, as Refill does.
    const QSignalBlocker block(list_);
    list_->clear();
    windows_.clear();
    if (!area_) return;
    for (QMdiSubWindow* window : area_->subWindowList()) {
        auto* item = new QListWidgetItem(EntryText(window));
        // The size before the append is the index the window is about to get: the first window
        // stores 0, the second 1.
        item->setData(Qt::UserRole, static_cast<int>(windows_.size()));
        windows_.emplace_back(window);
        list_->addItem(item);
    }
}

void CWindowDlg::SelectActiveWindow() {
    const QSignalBlocker block(list_);
    list_->clearSelection();
    QMdiSubWindow* active = area_ ? area_->activeSubWindow() : nullptr;
    for (int row = 0; row < list_->count(); ++row)
        if (active && WindowOfRow(row) == active) {
            list_->item(row)->setSelected(true);
            // The flag Current by itself moves the current row, where keyboard navigation starts,
            // without changing the selection made one line above.
            list_->setCurrentRow(row, QItemSelectionModel::Current);
        }
}

// With no selection only Ok stays enabled; one window enables all but cascade and tile, which need
// at least two; two or more disable Activate.
void CWindowDlg::UpdateButtons() {
    const int n = static_cast<int>(list_->selectedItems().size());
    buttons_[kActivate]->setEnabled(n == 1);
    for (Button b : {kSave, kClose, kMinimize}) buttons_[b]->setEnabled(n >= 1);
    for (Button b : {kCascade, kTileHorizontal, kTileVertical}) buttons_[b]->setEnabled(n >= 2);
}

void CWindowDlg::Refill() {
    FillWindowList();
    SelectActiveWindow();
    UpdateButtons();
}

std::vector<QMdiSubWindow*> CWindowDlg::Selected() const {
    std::vector<QMdiSubWindow*> selected;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            if (QMdiSubWindow* w = WindowOfRow(row)) selected.push_back(w);
    return selected;
}

void CWindowDlg::OnActivate() {
    const std::vector<QMdiSubWindow*> selected = Selected();
    // A double click gets here without passing the button's enabled state, so the count is tested
    // again. An empty list, as with a null area_, also ends here, before area_ is used.
    if (selected.size() != 1) return;
    if (selected[0]->isMinimized()) selected[0]->showNormal();
    area_->setActiveSubWindow(selected[0]);
    accept();
}

void CWindowDlg::OnSave() {
    for (QMdiSubWindow* w : Selected()) {
        auto* frame = qobject_cast<uikit::MdiChildFrame*>(w);
        // Documents without changes are passed over, so no save is started for them.
        if (frame && frame->GetDocument() && frame->GetDocument()->IsModified()) frame->GetDocument()->SaveModified();
    }
    // Rebuilding picks up titles and paths changed by the save, and replaces the user's selection
    // with the active window.
    Refill();
}

void CWindowDlg::OnCloseWindows() {
    for (int row = list_->count() - 1; row >= 0; --row) {
        if (!list_->item(row)->isSelected()) continue;
        // Closing may destroy the window, so it is held by a QPointer. The rows and windows_ stay
        // untouched during the loop, which keeps the remaining row numbers valid until Refill.
        QPointer<QMdiSubWindow> w = WindowOfRow(row);
        if (!w) continue;
        w->close();
        // A refused close (a cancelled save prompt) stops here.
        if (w && area_->subWindowList().contains(w.data()) && !w->isHidden()) break;
    }
    Refill();
}

void CWindowDlg::OnMinimize() {
    for (QMdiSubWindow* w : Selected()) w->showMinimized();
    Refill();
}

// Takes 0 for cascade, 1 for horizontal and 2 for vertical tiling. Windows that are not selected
// are minimised first, which keeps them out of the arrangement; painting is off meanwhile so that
// the steps in between do not flicker.
void CWindowDlg::Arrange(int how) {
    area_->setUpdatesEnabled(false);
    for (int row = list_->count() - 1; row >= 0; --row) {
        QMdiSubWindow* w = WindowOfRow(row);
        if (!w) continue;
        if (list_->item(row)->isSelected()) w->showNormal();
        else w->showMinimized();
    }
    if (how == 0) area_->cascadeSubWindows();
    else dialogs::TileSubWindows(area_, how == 1);
    area_->setUpdatesEnabled(true);
}

void CWindowDlg::OnCascade() { Arrange(0); }
void CWindowDlg::OnTileHorizontal() { Arrange(1); }
void CWindowDlg::OnTileVertical() { Arrange(2); }
