#include "app/ui/BatRunWorkspace.h"

#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CWorkSpace.h"

#include <cstdint>

CBatRunWorkspace::CBatRunWorkspace(workspace::CWorkSpace& workSpace) : workSpace_(workSpace)
{
    Install(this);
}

CBatRunWorkspace::~CBatRunWorkspace()
{
    if (Get() == this)
        Install(nullptr);
}

int CBatRunWorkspace::GetBatRunType() const { return workSpace_.GetBatRunType(); }

void CBatRunWorkspace::SetBatRunType(int type) { workSpace_.SetBatRunType(type); }

std::vector<pchk::BatRunSetupItem> CBatRunWorkspace::GetSetupItems() const
{
    std::vector<pchk::BatRunSetupItem> items;
    for (const workspace::WindowItem& window : workSpace_.Items().Folder(workspace::kFolderProtocolChecker).windows)
        items.push_back({window.text, reinterpret_cast<std::uintptr_t>(window.frame), window.image, window.image});
    return items;
}

bool CBatRunWorkspace::SetSetupItemImages(int index, int image, int)
{
    return workSpace_.SetFolderWindowImage(workspace::kFolderProtocolChecker, index, image);
}
