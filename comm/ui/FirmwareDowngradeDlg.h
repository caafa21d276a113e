#pragma once
// The answer to a firmware downgrade: Continue (OK), Cancel (disconnect) or
// Upgrade Quorbit (kUpgrade).

#include <QDialog>

class CFirmwareDowngradeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kUpgrade = 2223;

    explicit CFirmwareDowngradeDlg(QWidget* parent = nullptr);
    int DoModal();
};
