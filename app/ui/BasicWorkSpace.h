#pragma once
// The workspace pane until the full workspace (tree of folders, workspace
// files) is in place: the root item with the workspace file name, the open
// windows below it, and the modified flag. It holds no document content.

#include "app/ui/WorkSpaceInterface.h"

#include <QTreeWidget>

#include <cstdint>
#include <map>

class CBasicWorkSpace : public QTreeWidget, public IWorkSpace {
    Q_OBJECT
public:
    explicit CBasicWorkSpace(QWidget* parent = nullptr);

    void SetFileName(const std::string& fileName, bool store) override;
    std::string GetFileName() const override { return fileName_; }
    int LoadWorkspace(bool firstPass, bool connected) override;
    int SaveWorkspace(bool ask) override;
    void CloseWorkspace() override;
    void AddWindow(uikit::MdiChildFrame* child) override;
    void RemoveWindow(uikit::MdiChildFrame* child) override;
    void UpdateItems() override;
    bool IsModified() const override { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // The hardware settings the workspace file keeps: trigger output source
    // (0 analyzer, 1 protocol checker, 2 exerciser, 3 statistics) and
    // polarity (0 active high, 1 active low), which mark it modified, and the
    // LED display mask, which does not.
    int GetTriggerSource() const { return triggerSource_; }
    void SetTriggerSource(int source) { triggerSource_ = source; modified_ = true; }
    int GetTriggerPolarity() const { return triggerPolarity_; }
    void SetTriggerPolarity(int polarity) { triggerPolarity_ = polarity; modified_ = true; }
    std::uint32_t GetLedDisplayType() const { return ledDisplayType_; }
    void SetLedDisplayType(std::uint32_t mask) { ledDisplayType_ = mask; }

    std::string RootText() const;
    int WindowCount() const { return static_cast<int>(windows_.size()); }

private:
    std::string fileName_;
    bool modified_ = false;
    int triggerSource_ = 0, triggerPolarity_ = 0;
    std::uint32_t ledDisplayType_ = 0;
    QTreeWidgetItem* root_;
    std::map<uikit::MdiChildFrame*, QTreeWidgetItem*> windows_;
};
