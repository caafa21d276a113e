#pragma once
// "Exerciser Target" of the host exerciser: the memory window's enable and
// size; the size list is enabled exactly while the window is.

#include <QDialog>

class QCheckBox;
class QComboBox;

class CTargetHostExerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTargetHostExerDlg(QWidget* parent = nullptr);

    QCheckBox* MemoryEnable() const { return enable_; }
    QComboBox* SizeList() const { return size_; }
    void SetData(bool enabled, int sizeIndex);
    void OnEnableClicked();

private:
    QCheckBox* enable_;
    QComboBox* size_;
};
