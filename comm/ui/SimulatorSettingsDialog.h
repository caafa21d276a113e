#pragma once
// The bus type of a simulated instrument, or New Connection to go back to
// the connect sheet. The choice is kept in the settings between runs.

#include <QDialog>

#include <array>

class QRadioButton;

class CSimulatorSettingsDialog : public QDialog {
    Q_OBJECT
public:
    enum BusChoice { kPci = 0, kPciX = 1, kVme = 2, kPcie = 3 };
    static constexpr const char* kSettingsSection = "SimulatorSettingsDlg";

    // Reads the stored choice ("BusType", default PCIe).
    explicit CSimulatorSettingsDialog(QWidget* parent = nullptr);
    // Writes the choice back, whatever the result.
    ~CSimulatorSettingsDialog() override;

    // Which simulator libraries are loaded; corrects a stored choice that
    // the loaded ones cannot simulate.
    void SetAvailability(bool parallelLoaded, bool pcieLoaded, bool hideUnavailable);
    int DoModal();
    QRadioButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
    void accept() override;

    int busType = kPcie;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QRadioButton*, 4> buttons_{};
    bool parallelLoaded_ = true;
    bool pcieLoaded_ = true;
    bool hide_ = false;
};
