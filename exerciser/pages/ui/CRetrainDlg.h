#pragma once
// "Retrain Link": the host exerciser's bus, device and function numbers and
// the extended sync flag for the retrain line.

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace exer::pages {

class CRetrainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRetrainDlg(QWidget* parent = nullptr);

    void SetValues(const QString& bus, const QString& device, const QString& function, bool extendedSync);
    QString Bus() const;
    QString Device() const;
    QString Function() const;
    bool ExtendedSync() const;
    QLineEdit* BusEdit() const { return bus_; }
    QLineEdit* DeviceEdit() const { return device_; }
    QLineEdit* FunctionEdit() const { return function_; }
    QCheckBox* ExtendedSyncBox() const { return sync_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* bus_;
    QLineEdit* device_;
    QLineEdit* function_;
    QCheckBox* sync_;
};

} // namespace exer::pages
