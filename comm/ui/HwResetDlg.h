#pragma once
// The kind of hardware reset; which choices exist depends on the board.

#include "comm/HwInfo.h"

#include <QDialog>

#include <array>

class QRadioButton;

class CHwResetDlg : public QDialog {
    Q_OBJECT
public:
    enum Choice { kResetAll = 0, kResetExerciser = 1, kResetKeepConfigSpace = 2, kAssertBusReset = 3 };

    explicit CHwResetDlg(const HwInfo_T& board, QWidget* parent = nullptr);

    int DoModal();
    QRadioButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
    void accept() override;

    int resetChoice = -1;   // template order; -1 until set

protected:
    void showEvent(QShowEvent* event) override;

private:
    HwInfo_T board_;
    std::array<QRadioButton*, 4> buttons_{};
};
