#pragma once
// The workspace bar as the statistics options' Run page sees it: its
// statistics run type and the windows of its "Statistics Setup" folder,
// whose images mark the setup selected for running.

#include "statistics/ui/StatisticsRunWorkspace.h"

namespace workspace { class CWorkSpace; }

class CStatisticsRunWorkspace : public stats_ui::IStatisticsRunWorkspace {
public:
    // Installs itself for the Run page; removed again when it goes.
    explicit CStatisticsRunWorkspace(workspace::CWorkSpace& workSpace);
    ~CStatisticsRunWorkspace() override;

    int GetStatisticsRunType() const override;
    void SetStatisticsRunType(int type) override;
    std::vector<stats_ui::RunSetupItem> GetFolderItems(const std::string& folder) const override;
    bool SetFolderItemImages(const std::string& folder, int index, int image, int selectedImage) override;

private:
    workspace::CWorkSpace& workSpace_;
};
