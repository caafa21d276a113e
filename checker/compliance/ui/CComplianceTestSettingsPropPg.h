#pragma once
// The compliance sheet's "Settings" page: the report folder, the old-log
// removal and HTML report flags, and what is known of the device under
// test (64-bit data, master and its cycles, where its BARs are placed).

#include "checker/compliance/ComplianceDevice.h"
#include "checker/compliance/ComplianceSetupFile.h"
#include "uikit/PropertyPage.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace compliance {

class CComplianceTestPropSheet;

class CComplianceTestSettingsPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CComplianceTestSettingsPropPg(CComplianceTestPropSheet& sheet);

    void LoadProfile();
    void SaveProfile();
    CompCheckRunSettings FillRunSettings();
    void UpdateForDevice(bool force);
    SettingsPageBlock MakeBlock();
    void ApplyBlock(const SettingsPageBlock& block);
    void OnSetActive() override;

    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* IoEdit() const { return io_; }
    QLineEdit* Mem32Edit() const { return mem32_; }
    QLineEdit* Mem64Edit() const { return mem64_; }
    QLabel* IoLabel() const { return ioLabel_; }
    QLabel* Mem32Label() const { return mem32Label_; }
    QLabel* Mem64Label() const { return mem64Label_; }
    QCheckBox* Iut64Box() const { return iut64_; }
    QCheckBox* MasterBox() const { return master_; }
    QCheckBox* CycleBox(int bit) const { return cycles_[bit]; }
    QCheckBox* ShowHtmlBox() const { return showHtml_; }
    QCheckBox* RemoveLogsBox() const { return removeLogs_; }
    // The 64-bit edit lost its focus: a value below 4 GB becomes 4 GB.
    void OnMem64FocusOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadControls();
    void ShowValues();
    std::string Section() const;

    CComplianceTestPropSheet& sheet_;
    QLineEdit* folder_;
    QPushButton* browse_;
    QCheckBox* removeLogs_;
    QCheckBox* showHtml_;
    QCheckBox* iut64_;
    QCheckBox* master_;
    QLabel* ioLabel_;
    QLabel* mem32Label_;
    QLabel* mem64Label_;
    QLineEdit* io_;
    QLineEdit* mem32_;
    QLineEdit* mem64_;
    QCheckBox* cycles_[5];
    SettingsPageBlock values_;
    int lastDevice_ = -2;
};

} // namespace compliance
