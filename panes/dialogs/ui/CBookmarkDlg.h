#pragma once
// "Bookmark": names, lists, deletes and goes to the bookmarks of a trace
// window's control (its bus-cycle grid or its packet grid), which keeps
// them; the dialog edits them there directly. The Move boxes choose which
// markers move to a bookmark the user goes to.

#include "panes/dialogs/BookmarkList.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace plat { class SettingsStore; }

class CBookmarkDlg : public QDialog {
    Q_OBJECT
public:
    // Sample numbers are rows less triggerRow. With toolTips the controls
    // explain themselves. With a store, the dialog's size and place are kept
    // under key.
    CBookmarkDlg(dialogs::IBookmarkOwner& owner, std::int64_t triggerRow, bool toolTips,
                 plat::SettingsStore* store = nullptr, std::string key = {}, QWidget* parent = nullptr);

    void OnAdd();
    void OnDelete();
    void OnGoTo();

    QLineEdit* NameEdit() const { return name_; }
    QListWidget* List() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* CloseButton() const { return close_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* GoToButton() const { return goTo_; }
    QCheckBox* MoveBox(int marker) const { return move_[marker]; }   // 0 X, 1 Y, 2 Z
    QLabel* SampleLabel() const { return sample_; }
    // The row of each list entry, in list order.
    const std::vector<std::int32_t>& Rows() const { return rows_; }

    void done(int result) override;

private:
    void FillList();
    void UpdateControls(bool refreshSample);
    int BoxesMask() const;
    std::vector<int> SelectedIndexes() const;

    dialogs::IBookmarkOwner& owner_;
    std::int64_t triggerRow_;
    plat::SettingsStore* store_;
    std::string key_;
    std::vector<std::int32_t> rows_;
    QLineEdit* name_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* close_;
    QPushButton* delete_;
    QPushButton* goTo_;
    QCheckBox* move_[3];
    QLabel* sample_;
};
