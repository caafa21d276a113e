#pragma once
// "DMA Abort": which DMA channels to stop.

#include <QDialog>

class QCheckBox;

class CDMAAbortDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDMAAbortDlg(QWidget* parent = nullptr);
    QCheckBox* Channel1() const { return channel1_; }
    QCheckBox* Channel2() const { return channel2_; }

private:
    QCheckBox* channel1_;
    QCheckBox* channel2_;
};
