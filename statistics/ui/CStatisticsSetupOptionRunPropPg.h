#pragma once
// "Run" of the statistics setup options: which statistics setup Run
// Statistics takes (the current or last active one, ask, or the selected
// one) and, in a tree of the workspace's statistics setups, which one is
// selected. OK writes both back to the workspace; Cancel leaves it alone.

#include "statistics/ui/StatisticsOptionControls.h"
#include "statistics/ui/StatisticsRunWorkspace.h"
#include "uikit/PropertyPage.h"

#include <QIcon>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CStatisticsSetupOptionRunPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CStatisticsSetupOptionRunPropPg(QWidget* parent = nullptr);

    int runChoice = -1;   // in and out

    // From the workspace (none installed: no setups).
    void Fill();
    void Collect();
    // After OK: the run type and the images to the workspace.
    void Apply();
    // "&Select Setup": marks the tree's selected setup for running.
    void OnSelectSetup();

    const stats_ui::RadioGroup& RunChoices() const { return choices_; }
    QTreeWidget* Tree() const { return tree_; }
    QPushButton* SelectButton() const { return select_; }
    // The image index of a tree item (its normal and its selected one).
    static int ItemImage(const QTreeWidgetItem* item);
    static int ItemSelectedImage(const QTreeWidgetItem* item);
    // The pictures of the image list, drawn for the indexes the page uses.
    static QIcon Image(int index);

private:
    static void SetItemImages(QTreeWidgetItem* item, int image, int selectedImage);

    bool filled_ = false;
    stats_ui::RadioGroup choices_;
    QTreeWidget* tree_;
    QPushButton* select_;
    QTreeWidgetItem* root_ = nullptr;
};
