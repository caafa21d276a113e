#pragma once
// "Run/Show": which setup a trace run uses (with the tree of open setups
// and "&Select Setup"), and the default trace show choice: dialog 172 for
// the parallel buses, 375 for PCI Express.

#include "setup/ui/SetupDocHost.h"
#include "uikit/PropertyPage.h"

#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTreeWidget;

class CSetupOptionRunShowPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    static constexpr int kParallelDialog = 172;
    static constexpr int kPcieDialog = 375;
    static constexpr int kSelectedImage = 9;
    static constexpr int kOtherImage = 4;

    explicit CSetupOptionRunShowPropPg(int busType, QWidget* parent = nullptr);

    // In and out.
    int runChoice = 0;    // 0 current or last active, 1 ask, 2 selected setup
    int showMode = 0;
    std::vector<SetupRunEntry> setups;

    int GetDialog() const { return dialog_; }
    void Fill();
    void Collect();
    QTreeWidget* Tree() const { return tree_; }
    QGroupBox* ShowGroup() const { return showGroup_; }
    QButtonGroup* ShowButtons() const { return show_; }
    QButtonGroup* RunButtons() const { return run_; }
    // "&Select Setup": the selected entry gets image 9, any other 9 turns back to 4.
    void OnSelectSetup();
    // The image of entry n (kSelectedImage or kOtherImage).
    int EntryImage(int n) const;

private:
    int dialog_;
    bool filled_ = false;
    QTreeWidget* tree_;
    QPushButton* select_;
    QButtonGroup* run_;
    QGroupBox* showGroup_;
    QButtonGroup* show_;
};
