#pragma once
// The workspace pane until the full workspace (tree of folders, workspace
// files) is in place: the root item with the workspace file name, the open
// windows below it, and the modified flag. It holds no document content.

#include "app/ui/WorkSpaceInterface.h"

#include <QTreeWidget>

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

    std::string RootText() const;
    int WindowCount() const { return static_cast<int>(windows_.size()); }

private:
    std::string fileName_;
    bool modified_ = false;
    QTreeWidgetItem* root_;
    std::map<uikit::MdiChildFrame*, QTreeWidgetItem*> windows_;
};
