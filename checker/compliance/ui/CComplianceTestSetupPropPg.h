#pragma once
// The compliance sheet's "Setup" page: the device under test, the PCI
// specification revision, the Repeat flag and the test tree with check
// boxes. Its values live in the profile section of the bus mode, the
// selection and the expanded nodes in the revision's sub-section.

#include "checker/compliance/ComplianceScript.h"
#include "checker/compliance/ComplianceSetupFile.h"
#include "uikit/PropertyPage.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTreeWidgetItem;
namespace grid { class CBATtree; }

namespace compliance {

class CComplianceTestPropSheet;

class CComplianceTestSetupPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CComplianceTestSetupPropPg(CComplianceTestPropSheet& sheet);

    // Rebuilds items and tree from the profile and the scripts; true when
    // the tests loaded.
    bool ReloadTests();
    void ClearTests();
    void SaveProfile();
    bool UpdateSelection();
    std::vector<int> GetSelectedTestIndices();
    std::vector<int> GetAllTestIndices() const;
    int GetRunRevision();
    bool IsTestsLoaded() const { return testsLoaded_; }
    bool GetRepeat() const { return repeat_; }
    const std::vector<CCompTestItem>& Items() const { return items_; }
    // The ".ccs" block: what the page holds, and applying a block read.
    SetupPageBlock MakeBlock();
    void ApplyBlock(const SetupPageBlock& block);
    // The device box entries (after the sheet's device list is set).
    void FillDevices();
    std::string Section() const;

    grid::CBATtree* Tree() const { return tree_; }
    QComboBox* DeviceBox() const { return deviceBox_; }
    QCheckBox* RepeatBox() const { return repeatBox_; }
    QRadioButton* RevisionButton(int revision) const { return revision_[revision]; }
    QPlainTextEdit* Description() const { return description_; }
    QLabel* Note() const { return note_; }
    // The tree node of an item index; none when it has no node.
    QTreeWidgetItem* NodeOf(int itemIndex) const;

private:
    void ShowDevice(int index);
    void OnRevisionClicked();
    void OnTreeSelection();
    std::vector<int> ExpandedItems() const;
    void ShowValues();
    std::string RevisionSection(int revision) const;

    CComplianceTestPropSheet& sheet_;
    QComboBox* deviceBox_;
    QLabel* vendorId_;
    QLabel* vendorName_;
    QLabel* deviceId_;
    QLabel* deviceName_;
    QLabel* function_;
    QCheckBox* repeatBox_;
    QRadioButton* revision_[3];
    QLabel* note_;
    grid::CBATtree* tree_;
    QPlainTextEdit* description_;
    std::vector<CCompTestItem> items_;
    std::vector<QTreeWidgetItem*> nodes_;   // per item, null for none
    bool testsLoaded_ = false;
    bool repeat_ = false;
    int specRevision_ = 0;
    bool filling_ = false;
};

} // namespace compliance
