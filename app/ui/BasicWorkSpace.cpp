#include "app/ui/BasicWorkSpace.h"

#include "app/Profile.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "uikit/Document.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"

CBasicWorkSpace::CBasicWorkSpace(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    root_ = new QTreeWidgetItem(this);
    root_->setExpanded(true);
    UpdateItems();
}

std::string CBasicWorkSpace::RootText() const {
    return fileName_.empty() ? std::string("<Workspace>") : plat::FileNameOf(fileName_);
}

void CBasicWorkSpace::SetFileName(const std::string& fileName, bool store) {
    fileName_ = fileName;
    UpdateItems();
    if (store) app::CProfile().WriteString("WorkSpace", "FileName", fileName_);
}

int CBasicWorkSpace::LoadWorkspace(bool /*firstPass*/, bool /*connected*/) {
    if (fileName_.empty()) return 0;
    if (!plat::FileExists(fileName_)) {
        plat::Log(plat::LogLevel::Info, "Workspace file not found: " + fileName_);
        return 0;
    }
    // Reading workspace files arrives with the workspace pane itself.
    plat::Log(plat::LogLevel::Info, "Workspace file not read by this version: " + fileName_);
    return 0;
}

int CBasicWorkSpace::SaveWorkspace(bool ask) {
    if (!modified_) return 1;
    if (ask) {
        const int answer = uikit::MessageBox(plat::Format("Save changes to %s?", RootText().c_str()), {},
                                             uikit::MB_YESNOCANCEL | uikit::MB_ICONQUESTION);
        if (answer == uikit::IDCANCEL) return 0;
        if (answer == uikit::IDNO) return 1;
    }
    // The pane holds no content of its own that a file would keep.
    modified_ = false;
    return 1;
}

void CBasicWorkSpace::CloseWorkspace() {
    if (!SaveWorkspace(true)) return;
    fileName_.clear();
    UpdateItems();
}

void CBasicWorkSpace::AddWindow(uikit::MdiChildFrame* child) {
    if (!child || windows_.count(child)) return;
    auto* item = new QTreeWidgetItem(root_);
    windows_[child] = item;
    UpdateItems();
}

void CBasicWorkSpace::RemoveWindow(uikit::MdiChildFrame* child) {
    auto it = windows_.find(child);
    if (it == windows_.end()) return;
    delete it->second;
    windows_.erase(it);
}

void CBasicWorkSpace::UpdateItems() {
    root_->setText(0, QString::fromStdString(RootText()));
    for (auto& [child, item] : windows_)
        item->setText(0, child->windowTitle());
}
