#pragma once
// "Run Control" of the protocol checker options: which protocol checker
// setup Run Protocol Checker takes (the current or last active one, ask, or
// the selected one) and, in a tree of the workspace's protocol checker
// setups under "Anomalies", which one is selected. OK writes both back to
// the workspace; Cancel leaves it alone.

#include "uikit/PropertyPage.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pchk {

class CBATOptionsControlPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CBATOptionsControlPropPg(QWidget* parent = nullptr);

    // The run type (-1 until read) and the setups, from the workspace.
    void Fill();
    // After OK: the run type and the images back to the workspace.
    void Apply();
    // "&Select Protocol Checker Setup": the current setup becomes the one
    // selected for running.
    void OnSelect();

    int RunMode() const;
    QRadioButton* RunModeButton(int mode) const;
    QTreeWidget* SetupTree() const { return tree_; }
    QTreeWidgetItem* RootItem() const { return root_; }
    QPushButton* SelectButton() const { return select_; }
    // A tree item's image index (its normal and its selected one).
    static int ItemImage(const QTreeWidgetItem* item);
    static int ItemSelectedImage(const QTreeWidgetItem* item);

private:
    static void SetItemImages(QTreeWidgetItem* item, int image, int selectedImage);

    QButtonGroup* modes_;
    QTreeWidget* tree_;
    QTreeWidgetItem* root_ = nullptr;
    QPushButton* select_;
};

} // namespace pchk
