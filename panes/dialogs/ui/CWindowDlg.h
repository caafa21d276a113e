#pragma once
// "Windows": every open document window of the frame's MDI area, sorted, to
// activate, save, close, minimise, cascade or tile a selection of them.

#include <QDialog>
#include <QPointer>

#include <vector>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

class CWindowDlg : public QDialog {
    Q_OBJECT
public:
    CWindowDlg(QMdiArea* area, QWidget* parent = nullptr);

    enum Button { kActivate, kOk, kSave, kClose, kCascade, kTileHorizontal, kTileVertical, kMinimize, kButtonCount };
    QPushButton* GetButton(Button b) const { return buttons_[b]; }
    QListWidget* List() const { return list_; }
    // The window of a list row.
    QMdiSubWindow* WindowOfRow(int row) const;

    void FillWindowList();
    void SelectActiveWindow();
    void UpdateButtons();
    void OnActivate();
    void OnSave();
    void OnCloseWindows();
    void OnMinimize();
    void OnCascade();
    void OnTileHorizontal();
    void OnTileVertical();

private:
    std::vector<QMdiSubWindow*> Selected() const;
    void Arrange(int how);
    void Refill();

    QMdiArea* area_;
    QListWidget* list_;
    QPushButton* buttons_[kButtonCount] = {};
    std::vector<QPointer<QMdiSubWindow>> windows_;
};
