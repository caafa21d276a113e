#include "app/ui/StatisticsRunWorkspace.h"

#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "uikit/MdiChildFrame.h"

#include <cstdint>

namespace {

int FolderOf(const std::string& text)
{
    for (int f = 0; f < workspace::kFolderCount; ++f)
        if (workspace::Folders()[static_cast<std::size_t>(f)].text == text) return f;
    return -1;
}

} // namespace

CStatisticsRunWorkspace::CStatisticsRunWorkspace(workspace::CWorkSpace& workSpace) : workSpace_(workSpace)
{
    Install(this);
}

CStatisticsRunWorkspace::~CStatisticsRunWorkspace()
{
    if (Get() == this) Install(nullptr);
}

int CStatisticsRunWorkspace::GetStatisticsRunType() const { return workSpace_.GetStatisticsRunType(); }

void CStatisticsRunWorkspace::SetStatisticsRunType(int type) { workSpace_.SetStatisticsRunType(type); }

std::vector<stats_ui::RunSetupItem> CStatisticsRunWorkspace::GetFolderItems(const std::string& folder) const
{
    std::vector<stats_ui::RunSetupItem> items;
    const int f = FolderOf(folder);
    if (f < 0) return items;
    for (const workspace::WindowItem& window : workSpace_.Items().Folder(f).windows) {
        stats_ui::RunSetupItem item;
        item.text = window.text;
        item.data = reinterpret_cast<std::uintptr_t>(window.frame);
        item.image = item.selectedImage = window.image;
        items.push_back(item);
    }
    return items;
}

bool CStatisticsRunWorkspace::SetFolderItemImages(const std::string& folder, int index, int image, int)
{
    return workSpace_.SetFolderWindowImage(FolderOf(folder), index, image);
}
